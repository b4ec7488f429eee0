#pragma once
// Private to engine/input: the process-wide input state behind Input (what a frame
// reads) and InputSource (what the devices report). Game code includes input.h.
//
// Device events change the live state at once; BeginFrame copies it into the frame's
// view, with the presses and releases that arrived since the previous frame as this
// frame's edges. A frame therefore reads one consistent snapshot, and a key pressed
// and released between two frames still reads as down (and up) for one frame.

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/gamepad_layout.h"
#include "engine/input/input_configuration.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class InputState {
public:
    // --- feeding (live state) ---
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void MouseMotion(Vec2 position, Vec2 delta);
    void MouseWheel(Vec2 steps);
    void ControllerConnected(int id, std::string name);
    void ControllerDisconnected(int id);
    void ControllerButton(int id, int button, bool down);
    void ControllerAxis(int id, int axis, float value);
    bool HasController(int id) const;
    void TouchBegin(int64_t finger, Vec2 position);
    void TouchMove(int64_t finger, Vec2 position);
    void TouchEnd(int64_t finger, Vec2 position);
    void TouchCancel(int64_t finger);
    void SetAcceleration(Vec3 g);

    // --- frame ---
    void BeginFrame(float unscaledDeltaSeconds);
    // Runs at the start of every BeginFrame, before the snapshot; returns an id for RemoveFeeder.
    int AddFeeder(std::function<void(float)> feeder);
    void RemoveFeeder(int id);
    // Back to no devices, no configuration (reloaded on next use) and no reports; feeders stay.
    void Reset();

    // --- configuration ---
    void SetConfiguration(InputConfiguration config);
    const InputConfiguration& Configuration();

    // --- reading (frame view) ---
    float Axis(std::string_view name, bool raw);
    enum class Edge { Held, Down, Up };
    bool Button(std::string_view name, Edge edge);
    bool Key(KeyCode key, Edge edge) const;
    bool AnyKey(Edge edge) const { return edge == Edge::Held ? held_.any() : down_.any(); }
    Vec2 MousePosition() const { return mousePosition_; }
    Vec2 MouseDelta() const { return mouseDelta_; }
    Vec2 MouseScrollDelta() const { return scrollDelta_; }
    const std::vector<std::string>& JoystickNames() const { return joystickNames_; }
    Vec3 Acceleration() const { return acceleration_; }
    const std::vector<Touch>& Touches() const { return touches_; }

private:
    using KeyBits = std::bitset<kKeyCodeCount>;

    struct Controller {
        int id;
        std::string name;
        std::bitset<kJoystickButtonCount> buttons;
        std::array<float, kGamepadAxisCount> axes{};
    };
    struct TouchRecord {
        int64_t platformFinger;
        Touch touch;
        Vec2 livePosition;
        bool fresh = true;  // not yet shown in a frame
        std::optional<TouchPhase> ending;  // Ended or Canceled, shown next frame
        // Shown as Ended or Canceled: its last frame is over.
        bool Finished() const { return !fresh && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled); }
    };

    void Press(KeyCode key);
    void Release(KeyCode key);
    void SetFirstControllerKeys(const Controller& c, bool down);
    Controller* FindController(int id);
    TouchRecord* FindLiveTouch(int64_t finger);
    void LatchTouches();
    void UpdateKeyAxes(float dt);
    float Reading(std::size_t entry, bool raw) const;
    const std::vector<std::size_t>* Entries(std::string_view name, const char* kind);

    // live
    KeyBits liveHeld_, pendingDown_, pendingUp_;
    Vec2 livePosition_{0}, pendingDelta_{0}, pendingScroll_{0};
    Vec3 liveAcceleration_{0};
    std::vector<Controller> controllers_;  // in connection order; the first is the game's
    std::vector<TouchRecord> touchRecords_;
    bool namesChanged_ = false;

    // frame view
    KeyBits held_, down_, up_;
    Vec2 mousePosition_{0}, mouseDelta_{0}, scrollDelta_{0};
    Vec3 acceleration_{0};
    std::array<float, kGamepadAxisCount> controllerAxes_{};
    std::vector<std::string> joystickNames_;
    std::vector<Touch> touches_;

    // configuration
    std::optional<InputConfiguration> config_;
    std::vector<float> values_;  // smoothed value of each key entry
    std::map<std::string, std::vector<std::size_t>, std::less<>> byName_;
    std::set<std::string, std::less<>> reported_;  // names already logged as missing

    std::vector<std::pair<int, std::function<void(float)>>> feeders_;
    int nextFeederId_ = 1;
};

// The one state of the process (input devices are process-wide too).
InputState& TheInputState();

}  // namespace engine

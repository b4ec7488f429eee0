#pragma once
// Plays the part of the devices in tests and scripted runs: direct calls, or a
// timeline of actions applied at the start of the frame they fall due in. What it
// reports is seen from the next Input::BeginFrame on, like real device events.
//
//     ScriptedInput script;
//     script.Hold(KeyCode::UpArrow, 0.0, 2.0);  // full throttle for two seconds
//     script.At(1.0, [](ScriptedInput& s) { s.Press(KeyCode::Escape); });
//     script.AtFrame(3, [](ScriptedInput& s) { s.SetAxis(GamepadAxis::LeftX, -1); });
//     world.AddFrameStartHook(&Input::BeginFrame);
//     world.RunFor(3, 0.02f);
//
// The script's clock starts at 0 when it is made and adds each frame's unscaled time
// before its entries are checked, so it reads what Time::unscaledTime reads during that
// frame in a World started with the script: with 0.02 s frames an entry at 0.1 s applies
// on frame 5. Frames count from 1, the first frame after the script was made. Entries
// due in the same frame apply in the order they were added.
//
// Controller calls (SetAxis, Press of a JoystickButton key) connect the script's own
// controller first if it is not connected. Destroying the script stops its timeline but
// leaves what it reported in place (Input::Reset clears it).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/input/gamepad_layout.h"
#include "engine/input/key_code.h"
#include "engine/math/types.h"

namespace engine {

class ScriptedInput {
public:
    using Action = std::function<void(ScriptedInput&)>;

    static constexpr int kControllerId = 0;  // the id its controller reports under

    ScriptedInput();
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // --- timeline ---
    void At(double seconds, Action action);
    void AtFrame(long frame, Action action);  // frames before 1 apply on frame 1
    // Presses key at fromSeconds and releases it at toSeconds.
    void Hold(KeyCode key, double fromSeconds, double toSeconds);
    double clock() const { return clock_; }  // s
    long frame() const { return frame_; }

    // --- direct calls ---
    // Any key, mouse button or JoystickButton (of the script's controller).
    void Press(KeyCode key);
    void Release(KeyCode key);
    void ConnectController(std::string name = "Scripted Controller");
    void DisconnectController();
    // Sticks -1..1 (y positive down), triggers 0..1.
    void SetAxis(GamepadAxis axis, float value);
    // Moves the pointer by delta pixels (+y up) from where it is (the origin at first).
    void MoveMouse(Vec2 delta);
    void Scroll(float steps);
    void SetAcceleration(Vec3 g);
    // finger: the test's number for the finger, any value.
    void TouchBegin(int finger, Vec2 position);
    void TouchMove(int finger, Vec2 position);
    void TouchEnd(int finger);  // where it last was
    void TouchCancel(int finger);

private:
    struct Entry {
        double seconds;  // when frame is 0
        long frame;      // 0: due by time
        Action action;
    };

    void RunDue(float unscaledDeltaSeconds);
    void EnsureController();

    int feederId_;
    double clock_ = 0;
    long frame_ = 0;
    std::vector<Entry> entries_;
    Vec2 mouse_{0};
    std::map<int, Vec2> fingers_;  // where each finger of the script is down
};

}  // namespace engine

#pragma once
// What game code reads: named axes and buttons of the input configuration
// (content/input.json, see input_configuration.h), keys, the mouse, the first game
// controller, touches and the accelerometer.
//
//     float steer = Input::GetAxis("Horizontal");
//     if (Input::GetKeyDown(KeyCode::Escape)) PauseRace();
//
// Every reading is a snapshot taken by BeginFrame at the start of the frame: it stays
// the same for the whole frame (Update, FixedUpdate and LateUpdate alike), and "Down"
// and "Up" are true for exactly one frame. The World calls BeginFrame through a
// frame-start hook:
//
//     world.AddFrameStartHook(&Input::BeginFrame);
//
// Devices report through InputSource (the SDL event pump, ScriptedInput in tests);
// with neither, every reading is at rest (the headless run). Main thread only.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/input/input_configuration.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/math/types.h"

namespace engine {

class Input {
public:
    // --- frame ---
    // Takes the frame's snapshot of what the devices reported since the last call, and
    // moves the key axes on by the real (unscaled) frame time, so that they keep working
    // while the game is paused.
    static void BeginFrame(float unscaledDeltaSeconds);
    // Forgets every device, press, touch and the configuration; for tests. Attached
    // ScriptedInputs stay attached.
    static void Reset();

    // --- configuration ---
    // Until one is set, content/input.json under the content root is loaded on first use
    // (a broken file is logged as an error and leaves nothing set up).
    // Replaces the configuration when the file loads; on an error nothing changes.
    static Result<> LoadConfiguration(const std::filesystem::path& file);
    static void SetConfiguration(InputConfiguration config);
    static const InputConfiguration& Configuration();

    // --- named axes and buttons ---
    // The value of the named axis: key entries smoothed (-1..1), mouse entries this
    // frame's movement times the sensitivity, joystick entries the shaped stick or trigger.
    // Of several entries with the name, the one with the largest magnitude. A name not in
    // the configuration reads 0 and is logged as an error once.
    static float GetAxis(std::string_view name);
    // As GetAxis, but key entries read -1, 0 or 1 with no smoothing.
    static float GetAxisRaw(std::string_view name);
    // A positive key of a key entry with the name is held / went down this frame / went
    // up this frame. Entries of other types never count as buttons.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // --- keys (keyboard, mouse buttons Mouse0..4, first controller JoystickButton0..19) ---
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Some key or button is held / went down this frame.
    static bool anyKey();
    static bool anyKeyDown();

    // --- mouse (pixels, origin at the bottom-left of the window, +y up) ---
    static Vec2 mousePosition();
    static Vec2 mouseDelta();        // movement this frame, pixels
    static Vec2 mouseScrollDelta();  // wheel steps this frame; +y away from the player

    // --- game controllers ---
    // Names of the connected controllers in connection order; the first is the one the
    // JoystickButton keys and joystick axes read. Empty when none is connected.
    static const std::vector<std::string>& GetJoystickNames();

    // --- mobile ---
    // The device's acceleration in g, in the screen's axes (+x right, +y up, +z out of
    // the screen towards the player), with gravity pointing down: flat on a table, screen
    // up, reads (0, 0, -1); tilting the right edge down makes x positive.
    static Vec3 acceleration();
    static int touchCount();
    // Touches in the order their fingers went down; index 0..touchCount()-1.
    static Touch GetTouch(int index);
};

}  // namespace engine

#pragma once
// What the devices report, one call per event: the platform layer's SDL event pump
// calls these, tests call them through ScriptedInput. Nothing reported here is seen by
// game code before the next Input::BeginFrame. Main thread only.
//
// Conventions the caller converts to:
// - keys are KeyCodes; mouse buttons are Mouse0 (left), Mouse1 (right), Mouse2
//   (middle), Mouse3/Mouse4 (side), reported through KeyDown/KeyUp. A KeyDown for a key
//   already held (auto-repeat) is ignored.
// - positions are pixels with the origin at the bottom-left of the window or screen, +y
//   up (SDL counts y down from the top: y = height - 1 - sdlY).
// - controllers are told apart by an id that stays the same while they are connected
//   (SDL's joystick instance id); buttons and axes use the layout of gamepad_layout.h
//   (GamepadButtonFromSdl, GamepadAxisFromSdl and GamepadAxisValueFromSdl convert).
//   Events of an unknown id are ignored.
// - acceleration is in g with gravity pointing down (see Input::acceleration): SDL's
//   accelerometer reading in m/s², negated and divided by SDL_STANDARD_GRAVITY.

#include <cstdint>
#include <string>

#include "engine/input/key_code.h"
#include "engine/math/types.h"

namespace engine {

class InputSource {
public:
    // A keyboard key or mouse button; never JoystickButton keys (use ControllerButton).
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);

    // The pointer is now at position, having moved by delta (pixels, +y up).
    static void MouseMotion(Vec2 position, Vec2 delta);
    // Wheel steps; +y away from the player.
    static void MouseWheel(Vec2 steps);

    // A controller came or went; a known id only updates its name. Buttons held on a
    // controller that goes away read as released.
    static void ControllerConnected(int id, std::string name);
    static void ControllerDisconnected(int id);
    // button 0..19 of the layout.
    static void ControllerButton(int id, int button, bool down);
    // axis 0..5 of the layout; sticks -1..1 (y positive down), triggers 0..1.
    static void ControllerAxis(int id, int axis, float value);

    // finger is the platform's id for the finger (SDL's finger id); positions in pixels.
    static void TouchBegin(int64_t finger, Vec2 position);
    static void TouchMove(int64_t finger, Vec2 position);
    static void TouchEnd(int64_t finger, Vec2 position);
    static void TouchCancel(int64_t finger);

    static void Acceleration(Vec3 g);
};

}  // namespace engine

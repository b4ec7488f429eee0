#pragma once
// One entry of the input configuration: a named axis (and button) read from keys, the
// mouse or the first game controller. Several entries may share a name; the reading
// with the larger magnitude wins (see Input::GetAxis).

#include <string>

#include "engine/input/key_code.h"

namespace engine {

enum class AxisType {
    Key,            // keys or buttons (keyboard, mouse or controller buttons)
    MouseMovement,  // the mouse's movement this frame
    JoystickAxis,   // an analogue axis of the first game controller
};

struct InputAxis {
    std::string name;  // what game code asks for ("Horizontal")
    AxisType type = AxisType::Key;

    // Key entries: held positive keys push towards +1, negative keys towards -1. Only the
    // positive keys count for GetButton.
    KeyCode positiveButton = KeyCode::None;
    KeyCode negativeButton = KeyCode::None;
    KeyCode altPositiveButton = KeyCode::None;
    KeyCode altNegativeButton = KeyCode::None;

    // Key entries: how fast the value falls back to 0 with no key held, units/s
    // (1000 = at once).
    float gravity = 1000;
    // Key entries: how fast the value moves towards ±1 while a key is held, units/s
    // (3 = full travel in a third of a second; 1000 = at once).
    // Mouse and joystick entries: a factor on the reading (mouse: per pixel or wheel step).
    float sensitivity = 1000;
    // Joystick entries: readings below this magnitude read 0; above it the range is
    // stretched so that the value still starts from 0 and reaches 1 (0..1, typically 0.2).
    float deadZone = 0;
    // Key entries: pressing against the current direction drops the value to 0 first
    // instead of sliding back through it.
    bool snap = false;
    // Negates the value (GetButton is unaffected).
    bool invert = false;
    // Mouse entries: 0 movement X, 1 movement Y, 2 scroll wheel. Joystick entries: the
    // axis of gamepad_layout.h (0..5).
    int axis = 0;
};

// The next value of a key axis after dt seconds with the keys pushing towards target
// (-1, 0 or 1): towards target at `sensitivity`, back to 0 at `gravity`, through 0
// at once when `snap` and target points against value.
float StepKeyAxis(float value, float target, const InputAxis& entry, float dt);

// A joystick reading with the entry's dead zone, sensitivity and invert applied.
float ShapeJoystickValue(float raw, const InputAxis& entry);

}  // namespace engine

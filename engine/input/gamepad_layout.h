#pragma once
// The layout of the first game controller as game code sees it: buttons numbered
// JoystickButton0..19 and axes numbered 0..5, the common layout gamepad games assume.
//
//   button  0 A             1 B              2 X              3 Y
//           4 LB (left shoulder)              5 RB (right shoulder)
//           6 Back          7 Start          8 left stick click   9 right stick click
//          10 d-pad up     11 d-pad down    12 d-pad left       13 d-pad right
//          14 Guide        15 Misc (share / capture / microphone)
//          16..19 paddles 1..4
//   axis    0 left stick X   1 left stick Y   2 right stick X   3 right stick Y   (-1..1)
//           4 left trigger   5 right trigger                                    (0..1)
//
// Stick Y is positive when pushed down, as controllers report it; input.json inverts
// the vertical entries so that up reads positive.
//
// The platform layer receives SDL's game-controller events, whose buttons are numbered
// in another order; the converters below take SDL's numbers (SDL_GameControllerButton,
// SDL_GameControllerAxis) so that the SDL pump needs no table of its own.

#include <cstdint>
#include <optional>

namespace engine {

enum class GamepadButton {
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    LeftShoulder = 4,
    RightShoulder = 5,
    Back = 6,
    Start = 7,
    LeftStick = 8,
    RightStick = 9,
    DPadUp = 10,
    DPadDown = 11,
    DPadLeft = 12,
    DPadRight = 13,
    Guide = 14,
    Misc = 15,
    Paddle1 = 16,
    Paddle2 = 17,
    Paddle3 = 18,
    Paddle4 = 19,
};

enum class GamepadAxis {
    LeftX = 0,
    LeftY = 1,
    RightX = 2,
    RightY = 3,
    LeftTrigger = 4,
    RightTrigger = 5,
};

inline constexpr int kGamepadAxisCount = 6;

// The button (0..19) of an SDL game-controller button; nullopt for buttons outside the
// layout (the touchpad click) and invalid numbers.
std::optional<GamepadButton> GamepadButtonFromSdl(int sdlButton);
// The axis of an SDL game-controller axis; nullopt for invalid numbers (SDL's axis
// order is the layout's).
std::optional<GamepadAxis> GamepadAxisFromSdl(int sdlAxis);
// An SDL axis reading (-32768..32767) as the layout's value: sticks -1..1, triggers 0..1.
float GamepadAxisValueFromSdl(GamepadAxis axis, int16_t raw);

}  // namespace engine

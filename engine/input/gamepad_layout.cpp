#include "engine/input/gamepad_layout.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Indexed by SDL_GameControllerButton: A, B, X, Y, BACK, GUIDE, START, LEFTSTICK,
// RIGHTSTICK, LEFTSHOULDER, RIGHTSHOULDER, DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT,
// MISC1, PADDLE1..4. SDL keeps these numbers stable across SDL 2 releases; the
// touchpad click (20) has no place in the layout.
constexpr std::array<GamepadButton, 20> kFromSdl{
    GamepadButton::A,          GamepadButton::B,            GamepadButton::X,           GamepadButton::Y,
    GamepadButton::Back,       GamepadButton::Guide,        GamepadButton::Start,       GamepadButton::LeftStick,
    GamepadButton::RightStick, GamepadButton::LeftShoulder, GamepadButton::RightShoulder, GamepadButton::DPadUp,
    GamepadButton::DPadDown,   GamepadButton::DPadLeft,     GamepadButton::DPadRight,   GamepadButton::Misc,
    GamepadButton::Paddle1,    GamepadButton::Paddle2,      GamepadButton::Paddle3,     GamepadButton::Paddle4,
};

constexpr float kStickRange = 32767.0f;  // SDL's largest positive axis reading

}  // namespace

std::optional<GamepadButton> GamepadButtonFromSdl(int sdlButton) {
    if (sdlButton < 0 || sdlButton >= static_cast<int>(kFromSdl.size())) return std::nullopt;
    return kFromSdl[static_cast<std::size_t>(sdlButton)];
}

std::optional<GamepadAxis> GamepadAxisFromSdl(int sdlAxis) {
    if (sdlAxis < 0 || sdlAxis >= kGamepadAxisCount) return std::nullopt;
    return static_cast<GamepadAxis>(sdlAxis);
}

float GamepadAxisValueFromSdl(GamepadAxis axis, int16_t raw) {
    // -32768 has no positive twin; clamping keeps full left at exactly -1.
    const float v = std::clamp(static_cast<float>(raw) / kStickRange, -1.0f, 1.0f);
    const bool trigger = axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
    return trigger ? std::max(v, 0.0f) : v;
}

}  // namespace engine

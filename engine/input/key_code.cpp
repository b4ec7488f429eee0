/*
 * Converts key codes to names and back, and button numbers to key codes, by using enum values as
 * indices. The name table expands from the same list as the enum, so slot i names value i. The
 * button helpers add or subtract offsets within the mouse and joystick runs.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cassert>

namespace engine {
namespace {

constexpr std::array<std::string_view, kKeyCodeCount> kNames{
#define VELRUN_KEY_CODE_NAME(name) #name,
    VELRUN_KEY_CODES(VELRUN_KEY_CODE_NAME)
#undef VELRUN_KEY_CODE_NAME
};

constexpr int First(KeyCode key) { return static_cast<int>(key); }

// The index arithmetic below relies on these runs being contiguous.
static_assert(First(KeyCode::Mouse4) - First(KeyCode::Mouse0) == kMouseButtonCount - 1);
static_assert(First(KeyCode::JoystickButton19) - First(KeyCode::JoystickButton0) == kJoystickButtonCount - 1);

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    // A value beyond the table reads as "None" instead of indexing past its end.
    return i < kNames.size() ? kNames[i] : std::string_view("None");
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

KeyCode MouseButtonKey(int button) {
    // The caller must keep the range: 5 would land on JoystickButton0, which follows Mouse4.
    assert(button >= 0 && button < kMouseButtonCount);
    return static_cast<KeyCode>(First(KeyCode::Mouse0) + button);
}

KeyCode JoystickButtonKey(int button) {
    assert(button >= 0 && button < kJoystickButtonCount);
    return static_cast<KeyCode>(First(KeyCode::JoystickButton0) + button);
}

bool IsMouseButton(KeyCode key) { return key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4; }

bool IsJoystickButton(KeyCode key) { return key >= KeyCode::JoystickButton0 && key <= KeyCode::JoystickButton19; }

// JoystickButton7 gives 7; ScriptedInput takes the -1 to mean an ordinary key.
int JoystickButtonIndex(KeyCode key) { return IsJoystickButton(key) ? First(key) - First(KeyCode::JoystickButton0) : -1; }

}  // namespace engine

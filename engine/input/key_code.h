#pragma once
// Key codes: keyboard keys, mouse buttons and the buttons of the first game controller,
// all readable through Input::GetKey. In input.json keys are written by these names
// ("LeftShift", "Alpha1", "JoystickButton7"), case as shown.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// The one list of key codes; the enum and the names both come from it.
#define VELRUN_KEY_CODES(X)                                                                                        \
    X(None)                                                                                                         \
    X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(Insert) X(Home) X(End) X(PageUp) X(PageDown)       \
    X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow)                                                              \
    X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9)             \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M)                                                \
    X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                                \
    X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6) X(Keypad7) X(Keypad8) X(Keypad9)   \
    X(KeypadPeriod) X(KeypadDivide) X(KeypadMultiply) X(KeypadMinus) X(KeypadPlus) X(KeypadEnter)                   \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                                      \
    X(Minus) X(Equals) X(LeftBracket) X(RightBracket) X(Backslash) X(Semicolon) X(Quote) X(BackQuote) X(Comma)      \
    X(Period) X(Slash)                                                                                              \
    X(CapsLock) X(Numlock) X(ScrollLock) X(Print) X(Pause) X(Menu)                                                  \
    X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt) X(LeftCommand) X(RightCommand) \
    X(Mouse0) X(Mouse1) X(Mouse2) X(Mouse3) X(Mouse4)                                                               \
    X(JoystickButton0) X(JoystickButton1) X(JoystickButton2) X(JoystickButton3) X(JoystickButton4)                  \
    X(JoystickButton5) X(JoystickButton6) X(JoystickButton7) X(JoystickButton8) X(JoystickButton9)                  \
    X(JoystickButton10) X(JoystickButton11) X(JoystickButton12) X(JoystickButton13) X(JoystickButton14)             \
    X(JoystickButton15) X(JoystickButton16) X(JoystickButton17) X(JoystickButton18) X(JoystickButton19)

enum class KeyCode : uint16_t {
#define VELRUN_KEY_CODE_ENUMERATOR(name) name,
    VELRUN_KEY_CODES(VELRUN_KEY_CODE_ENUMERATOR)
#undef VELRUN_KEY_CODE_ENUMERATOR
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::JoystickButton19) + 1;
inline constexpr int kMouseButtonCount = 5;      // Mouse0 left, Mouse1 right, Mouse2 middle, Mouse3/4 side
inline constexpr int kJoystickButtonCount = 20;  // JoystickButton0..19, see gamepad_layout.h

// The name as written in input.json ("LeftShift"); "None" for None.
std::string_view KeyCodeName(KeyCode key);
// The key of a name (exact spelling), or nullopt.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

// Mouse0 + button (0..4) and JoystickButton0 + button (0..19).
KeyCode MouseButtonKey(int button);
KeyCode JoystickButtonKey(int button);
bool IsMouseButton(KeyCode key);
bool IsJoystickButton(KeyCode key);
// The button index of a JoystickButton key (0..19); -1 for other keys.
int JoystickButtonIndex(KeyCode key);

}  // namespace engine

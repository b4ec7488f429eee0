/*
 * Translates SDL events into InputSource calls, using the engine's own key codes and pixel
 * positions with y counted up from the bottom. Handle is the entry for every event; it also opens
 * and closes controllers as SDL reports them coming and going. Accelerometers are opened once, in
 * the constructor. The adapter owns the handles in controllers_ and sensors_, and its destructor
 * closes them, so it must be destroyed while SDL is still running.
 */
#include "engine/platform/sdl_input_adapter.h"

#include <algorithm>
#include <utility>

#include <SDL.h>

#include "engine/input/gamepad_layout.h"
#include "engine/input/input_source.h"

namespace engine {
namespace {

// SDL numbers the middle button before the right one, while Mouse1 is right and Mouse2 is middle,
// so the buttons are matched by name and not by arithmetic. Further buttons give nullopt and are
// ignored.
std::optional<KeyCode> MouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
        case SDL_BUTTON_X1: return KeyCode::Mouse3;
        case SDL_BUTTON_X2: return KeyCode::Mouse4;
        default: return std::nullopt;
    }
}

// Keys that do not form a matching run in both lists. KeyFromSdl handles letters, digits and F1 to
// F12 before it searches here, and a key found in neither place produces no input.
constexpr std::pair<SDL_Keycode, KeyCode> kKeys[] = {
    {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab}, {SDLK_RETURN, KeyCode::Return}, {SDLK_ESCAPE, KeyCode::Escape},
    // The phone's back button is the game's escape, as on every Android game.
    {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_SPACE, KeyCode::Space}, {SDLK_DELETE, KeyCode::Delete}, {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home}, {SDLK_END, KeyCode::End}, {SDLK_PAGEUP, KeyCode::PageUp}, {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_UP, KeyCode::UpArrow}, {SDLK_DOWN, KeyCode::DownArrow}, {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_KP_0, KeyCode::Keypad0}, {SDLK_KP_1, KeyCode::Keypad1}, {SDLK_KP_2, KeyCode::Keypad2}, {SDLK_KP_3, KeyCode::Keypad3},
    {SDLK_KP_4, KeyCode::Keypad4}, {SDLK_KP_5, KeyCode::Keypad5}, {SDLK_KP_6, KeyCode::Keypad6}, {SDLK_KP_7, KeyCode::Keypad7},
    {SDLK_KP_8, KeyCode::Keypad8}, {SDLK_KP_9, KeyCode::Keypad9}, {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDLK_KP_DIVIDE, KeyCode::KeypadDivide}, {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus}, {SDLK_KP_ENTER, KeyCode::KeypadEnter}, {SDLK_MINUS, KeyCode::Minus}, {SDLK_EQUALS, KeyCode::Equals},
    {SDLK_LEFTBRACKET, KeyCode::LeftBracket}, {SDLK_RIGHTBRACKET, KeyCode::RightBracket}, {SDLK_BACKSLASH, KeyCode::Backslash},
    {SDLK_SEMICOLON, KeyCode::Semicolon}, {SDLK_QUOTE, KeyCode::Quote}, {SDLK_BACKQUOTE, KeyCode::BackQuote}, {SDLK_COMMA, KeyCode::Comma},
    {SDLK_PERIOD, KeyCode::Period}, {SDLK_SLASH, KeyCode::Slash}, {SDLK_CAPSLOCK, KeyCode::CapsLock}, {SDLK_NUMLOCKCLEAR, KeyCode::Numlock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock}, {SDLK_PRINTSCREEN, KeyCode::Print}, {SDLK_PAUSE, KeyCode::Pause}, {SDLK_APPLICATION, KeyCode::Menu},
    {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RSHIFT, KeyCode::RightShift}, {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RCTRL, KeyCode::RightControl}, {SDLK_LALT, KeyCode::LeftAlt}, {SDLK_RALT, KeyCode::RightAlt}, {SDLK_LGUI, KeyCode::LeftCommand},
    {SDLK_RGUI, KeyCode::RightCommand},
};

}  // namespace

// Each range is mapped by its offset from the first key: SDLK_c is 2 after SDLK_a and so becomes
// KeyCode::A + 2. This relies on KeyCode keeping A to Z, Alpha0 to Alpha9 and F1 to F12
// consecutive; inserting a value inside one of these runs would shift the keys after it.
std::optional<KeyCode> SdlInputAdapter::KeyFromSdl(int sym) {
    // Letters, digits and function keys run in order in both lists.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    for (const auto& [sdl, key] : kKeys)
        if (sdl == sym) return key;
    return std::nullopt;
}

// Only accelerometers are opened, and one that fails to open is skipped. Controllers need no such
// scan, as SDL also sends an added event for those already plugged in at startup.
SdlInputAdapter::SdlInputAdapter() {
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
            if (SDL_Sensor* s = SDL_SensorOpen(i)) sensors_.push_back(s);
}

SdlInputAdapter::~SdlInputAdapter() {
    for (const Controller& c : controllers_) {
        // Input is told of each controller's removal before its handle closes, in the same order
        // as in CloseController.
        InputSource::ControllerDisconnected(c.id);
        SDL_GameControllerClose(c.handle);
    }
    for (SDL_Sensor* s : sensors_) SDL_SensorClose(s);
}

void SdlInputAdapter::OpenController(int deviceIndex) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (gc == nullptr) return;
    // The device index can change as devices come and go. The instance id stays with the
    // controller while it is connected, and later events carry it, so that is the key stored.
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (std::any_of(controllers_.begin(), controllers_.end(), [id](const Controller& c) { return c.id == id; })) {
        SDL_GameControllerClose(gc);  // SDL counts opens; ours is held already
        return;
    }
    controllers_.push_back({id, gc});
    const char* name = SDL_GameControllerName(gc);
    // SDL may have no name for a device and return null.
    InputSource::ControllerConnected(id, name != nullptr ? name : "Game controller");
}

void SdlInputAdapter::CloseController(int id) {
    const auto it = std::find_if(controllers_.begin(), controllers_.end(), [id](const Controller& c) { return c.id == id; });
    // A removal may concern a controller that was never opened here; it is ignored.
    if (it == controllers_.end()) return;
    InputSource::ControllerDisconnected(id);
    SDL_GameControllerClose(it->handle);
    // Erased last, because the handle is read through the iterator just before.
    controllers_.erase(it);
}

void SdlInputAdapter::Handle(const SDL_Event& e, int drawableWidth, int drawableHeight, float pixelsPerPoint) {
    // For mouse positions, which SDL gives in window points from the top left. With height 1080
    // and 2 pixels per point, y = 10 becomes 1080 - 1 - 20 = 1059; the top row, y = 0, becomes
    // 1079.
    const auto fromPoints = [&](float x, float y) { return Vec2(x * pixelsPerPoint, static_cast<float>(drawableHeight) - 1 - y * pixelsPerPoint); };
    // For touches, which SDL gives as fractions of the window. On 1920 by 1080, (0.5, 0.25)
    // becomes (960, 809).
    const auto fromFraction = [&](float x, float y) {
        return Vec2(x * static_cast<float>(drawableWidth), static_cast<float>(drawableHeight) - 1 - y * static_cast<float>(drawableHeight));
    };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is not filtered, so a held key calls KeyDown again for each repeat.
            if (const auto key = KeyFromSdl(e.key.keysym.sym)) {
                if (e.type == SDL_KEYDOWN) InputSource::KeyDown(*key);
                else InputSource::KeyUp(*key);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as touches; SDL's copies of them as mouse events are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (const auto key = MouseButton(e.button.button)) {
                if (e.type == SDL_MOUSEBUTTONDOWN) InputSource::KeyDown(*key);
                else InputSource::KeyUp(*key);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // The movement is scaled and its y negated like the position, but takes no height
            // offset because it is a difference.
            InputSource::MouseMotion(fromPoints(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                                     Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)) * pixelsPerPoint);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports its values with the opposite sign; multiplying by -1 brings
            // them back to the usual direction.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // The precise values keep the fractions of a step that touchpads and smooth wheels
            // send.
            InputSource::MouseWheel(Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
            break;
        }
        // In an added event, which is a device index; in the removed, button and axis events it is
        // the instance id. The two must not be mixed.
        case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Buttons and axes with no counterpart in the engine's layout are dropped.
            if (const auto button = GamepadButtonFromSdl(e.cbutton.button))
                InputSource::ControllerButton(e.cbutton.which, static_cast<int>(*button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (const auto axis = GamepadAxisFromSdl(e.caxis.axis))
                InputSource::ControllerAxis(e.caxis.which, static_cast<int>(*axis), GamepadAxisValueFromSdl(*axis, e.caxis.value));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // And mouse clicks that SDL copies as touches are dropped too.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const Vec2 at = fromFraction(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) InputSource::TouchBegin(e.tfinger.fingerId, at);
            else if (e.type == SDL_FINGERMOTION) InputSource::TouchMove(e.tfinger.fingerId, at);
            else InputSource::TouchEnd(e.tfinger.fingerId, at);
            break;
        }
        case SDL_SENSORUPDATE: {
            SDL_Sensor* s = SDL_SensorFromInstanceID(e.sensor.which);
            // Accepts readings only from the accelerometers opened here, so another sensor, such
            // as a gyroscope opened elsewhere, is not taken for acceleration.
            if (s == nullptr || std::find(sensors_.begin(), sensors_.end(), s) == sensors_.end()) break;
            // SDL reports m/s², and a device at rest reads about 9.8 upwards. Dividing by standard
            // gravity and negating gives a vector of length 1 pointing down.
            InputSource::Acceleration(-Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]) / SDL_STANDARD_GRAVITY);
            break;
        }
        default: break;
    }
}

}  // namespace engine

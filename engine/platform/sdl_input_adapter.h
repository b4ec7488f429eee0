#pragma once
// SdlInputAdapter: turns SDL's input events into engine/input reports (InputSource):
// keys and mouse buttons, pointer motion and wheel, game controllers through SDL's
// standard mapping (connected and removed while running), touches and the device's
// accelerometer. Positions become pixels of the drawable with the origin at the
// bottom-left. Owns the controllers and sensors it opens.

#include <optional>
#include <vector>

#include "engine/input/key_code.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine {

class SdlInputAdapter {
public:
    // Opens the accelerometers present now (controllers announce themselves by events).
    SdlInputAdapter();
    ~SdlInputAdapter();
    SdlInputAdapter(const SdlInputAdapter&) = delete;
    SdlInputAdapter& operator=(const SdlInputAdapter&) = delete;

    // drawableHeight and pixelsPerPoint convert window points to drawable pixels.
    void Handle(const SDL_Event& event, int drawableWidth, int drawableHeight, float pixelsPerPoint);

    // The engine key of an SDL key symbol; nullopt for keys the engine has no code for.
    static std::optional<KeyCode> KeyFromSdl(int sdlKeycode);

private:
    void OpenController(int deviceIndex);
    void CloseController(int instanceId);

    struct Controller {
        int id;
        _SDL_GameController* handle;
    };
    std::vector<Controller> controllers_;
    std::vector<_SDL_Sensor*> sensors_;
};

}  // namespace engine

/*
 * Empties SDL's event queue once per call, keeping quit, resize and full-screen requests for the
 * window side and passing the rest to the input adapter.
 */
#include "engine/platform/sdl_event_pump.h"

#include <SDL.h>

#include "engine/platform/window.h"

namespace engine {

// A quit event does not cut the loop short, and quit_ is never cleared, so later calls return
// false too.
bool SdlEventPump::Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) Handle(e);
    return !quit_;
}

void SdlEventPump::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.Refresh();
            return;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            const bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT) != 0;
            if (key == SDLK_F11 || altEnter) {
                // Holding the key sends repeats, which would otherwise flip the mode back and
                // forth.
                if (e.key.repeat == 0) window_.ToggleFullScreen();
                // The game never sees the switch's Enter as a press of its own.
                if (altEnter) return;
            }
            break;
        }
        default: break;
    }
    // Sizes are read per event, so input queued after a resize uses the refreshed size.
    input_.Handle(e, window_.width(), window_.height(), window_.pixelsPerPoint());
}

}  // namespace engine

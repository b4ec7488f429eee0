#pragma once
// SdlEventPump: once per frame, takes every waiting SDL event and hands it on: input to
// engine/input (through SdlInputAdapter), size changes to the window, F11 and Alt+Enter
// to the window's full-screen switch, and closing the window to the quit request.

#include "engine/platform/sdl_input_adapter.h"

namespace engine {

class Window;

class SdlEventPump {
public:
    explicit SdlEventPump(Window& window) : window_(window) {}

    // Handles every waiting event; false once quitting was asked for (now or before).
    bool Pump();
    bool quitRequested() const { return quit_; }

private:
    void Handle(const SDL_Event& event);

    Window& window_;
    SdlInputAdapter input_;
    bool quit_ = false;
};

}  // namespace engine

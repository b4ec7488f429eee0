#pragma once
// Window: the game's window and its OpenGL context (current on the thread that opened
// it), through SDL. While it is open it carries out Screen resolution requests and the
// QualitySettings vertical sync setting, and reports its drawable size to Screen.
// Offscreen, it needs no display at all: SDL's offscreen driver gives a GL context
// through EGL on Mesa's software renderer, for screenshots and tests. One window at a
// time.
//
//     std::string error;
//     auto window = Window::Open({.offscreen = true}, error);
//     if (window && Renderer::Initialise("gl")) ...

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
    std::string title = "Velrun";
    // Window size in points: pixels on an ordinary display, more drawable pixels on a
    // high-density one (width() and height() report the drawable).
    int width = 1280;
    int height = 720;
    bool fullScreen = false;  // borderless, at the desktop's resolution
    bool resizable = true;
    // No display: sets SDL_VIDEODRIVER=offscreen for the time the window is open.
    bool offscreen = false;
    // An OpenGL ES 3.0 context instead of OpenGL 3.3 core (what phones have).
    bool openGlEs = false;
};

class Window {
public:
    // Null, with the reason in error, when SDL, the window or the GL context cannot be had.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    // Switches a running GL render back end to null first: its context goes with the window.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const { return width_; }    // drawable, pixels
    int height() const { return height_; }
    bool fullScreen() const { return fullScreen_; }
    bool offscreen() const { return offscreen_; }

    void SetFullScreen(bool fullScreen);
    void ToggleFullScreen() { SetFullScreen(!fullScreen_); }
    // Drawable size in windowed mode, pixels (ignored while full screen).
    void SetSize(int width, int height);
    // 0 off, 1 every refresh, 2 every second refresh.
    void SetVSync(int count);
    // Shows the frame drawn since the last call.
    void Present();
    // Waits until the GL has finished every command given so far (a software renderer
    // draws on threads of its own behind the calls); for measuring whole frames.
    void Finish();

    // The size or the full-screen state changed (the event pump calls this).
    void Refresh();
    // Window points to drawable pixels (they differ on high-density displays).
    float pixelsPerPoint() const { return pixelsPerPoint_; }

private:
    Window() = default;
    void Close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    float pixelsPerPoint_ = 1;
    bool fullScreen_ = false;
    bool offscreen_ = false;
    bool restoreDriver_ = false;
    std::string previousDriver_;  // SDL_VIDEODRIVER before an offscreen window set it
    bool hadDriver_ = false;
};

}  // namespace engine

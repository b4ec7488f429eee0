/*
 * Opening runs in a fixed order: the video driver variable, SDL's subsystems, the GL attributes,
 * the window, the context, then the hooks handed to Screen and QualitySettings. Close() undoes
 * whatever part of that was reached, so failed opens and the destructor share it. Size and
 * full-screen changes end in Refresh(), which reads the real state back from SDL and reports it to
 * Screen. A file-wide flag allows one window at a time.
 */
#include "engine/platform/window.h"

#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/core/log.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// Open() and Close() pass the same mask, so quitting releases exactly the subsystems that were
// started.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
bool g_open = false;

// Mesa's GL drivers keep allocations for the life of the process, held by their own
// globals; when the window closes they unload, and the leak checker of the sanitizer
// build would then report every such block as lost. That build keeps every library
// loaded until exit instead, so the blocks stay reachable.
void KeepDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    // RTLD_NOLOAD loads nothing new: it finds the library already in memory, and RTLD_NODELETE
    // then pins it. Returning 0 lets the walk go on to the next library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // The main program is listed with an empty name and needs no pinning.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // Tested before a Window exists: the destructor of a second one would run Close(), see g_open
    // set and shut SDL down under the first.
    if (g_open) {
        error = "a window is open already; close it before opening another";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window);
    w->offscreen_ = settings.offscreen;
    if (settings.offscreen) {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the change below.
        if (const char* before = std::getenv("SDL_VIDEODRIVER")) {
            w->hadDriver_ = true;
            w->previousDriver_ = before;
        }
        // SDL reads the variable when its video subsystem starts, so this has to precede
        // SDL_InitSubSystem.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        w->restoreDriver_ = true;
    }
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        // The message is taken before Close(), whose own SDL calls could replace it.
        error = std::string("SDL could not start its video, controller and sensor support: ") + SDL_GetError();
        w->Close();
        return nullptr;
    }
    g_open = true;

    // Attributes persist in SDL between windows, so an earlier Open() could leak its choices into
    // this one. They must be set before SDL_CreateWindow, which picks the pixel format from them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, settings.openGlEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, settings.openGlEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullScreen && !settings.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (w->window_ == nullptr) {
        error = std::string("SDL could not open a window: ") + SDL_GetError();
        w->Close();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ == nullptr) {
        error = std::string("no ") + (settings.openGlEs ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError() +
                (settings.offscreen ? " (offscreen rendering needs Mesa's EGL: libegl1 libegl-mesa0 libgl1-mesa-dri libgles2 libopengl0)" : "");
        w->Close();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Runs after the context is created, when the GL drivers are among the loaded libraries.
    KeepDriversLoaded();

    // The raw pointer stays valid in the callbacks because the Window lives on the heap, cannot be
    // copied, and Close() removes both hooks before it goes.
    Window* self = w.get();
    Screen::SetDriver({[self](int width, int height, bool fullScreen) {
                           // Full screen is left first, because SetSize() does nothing while
                           // fullScreen_ is set.
                           self->SetFullScreen(fullScreen);
                           if (!fullScreen) self->SetSize(width, height);
                       },
                       [self] {
                           SDL_DisplayMode mode;
                           const int display = SDL_GetWindowDisplayIndex(self->window_);
                           // Without a desktop mode the drawable's own size stands in, with 0 as
                           // the refresh rate.
                           if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return Screen::Resolution{self->width_, self->height_, 0};
                           return Screen::Resolution{mode.w, mode.h, mode.refresh_rate};
                       }});
    QualitySettings::SetVSyncHandler([self](int count) { self->SetVSync(count); });
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    w->SetVSync(QualitySettings::vSyncCount());
    w->Refresh();
    return w;
}

Window::~Window() { Close(); }

// Each step clears what it released, so a second call, as when a failed Open() destroys its
// Window, does nothing. The order is the reverse of opening.
void Window::Close() {
    if (context_ != nullptr) {
        // The renderer goes first, while the context that holds its GL objects still exists.
        if (Renderer::BackendName() == "gl") Renderer::Shutdown();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        Screen::ClearDriver();
        QualitySettings::SetVSyncHandler(nullptr);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (g_open) {
        SDL_QuitSubSystem(kSubsystems);
        g_open = false;
    }
    if (restoreDriver_) {
        // hadDriver_ tells a variable that was set but empty from one that was not set at all.
        if (hadDriver_) SDL_setenv("SDL_VIDEODRIVER", previousDriver_.c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
        restoreDriver_ = false;
    }
}

void Window::SetFullScreen(bool fullScreen) {
    // An offscreen window ignores the request, so fullScreen_ stays false and SetSize() keeps
    // working there.
    if (fullScreen == fullScreen_ || offscreen_) return;
    if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("the window could not ") + (fullScreen ? "go full screen" : "leave full screen") + ": " + SDL_GetError());
        return;
    }
    Refresh();
}

void Window::SetSize(int width, int height) {
    if (fullScreen_) return;
    // The window is sized in points; the drawable may have more pixels than points.
    SDL_SetWindowSize(window_, static_cast<int>(static_cast<float>(width) / pixelsPerPoint_), static_cast<int>(static_cast<float>(height) / pixelsPerPoint_));
    Refresh();
}

void Window::SetVSync(int count) {
    // Only a failure to turn sync on is worth a warning; a refused 0 passes silently.
    if (SDL_GL_SetSwapInterval(count) != 0 && count != 0)
        Log::Warning(std::string("vertical sync ") + std::to_string(count) + " is not available here: " + SDL_GetError());
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

void Window::Finish() { glFinish(); }

// At 1280 points and 2560 drawable pixels the scale is 2, and SetSize(1920, 1080) then asks SDL
// for 960 by 540 points. A width of 0 points gives a scale of 1 instead of a division by zero.
void Window::Refresh() {
    int points = 0, pointsHigh = 0;
    SDL_GetWindowSize(window_, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    pixelsPerPoint_ = points > 0 ? static_cast<float>(width_) / static_cast<float>(points) : 1.0f;
    fullScreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    Screen::ReportSize(width_, height_, fullScreen_);
}

}  // namespace engine

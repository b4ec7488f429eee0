#pragma once
// Screen: the size of what cameras without a target texture draw into (the window's
// drawable area), in pixels. The platform window reports its size here and carries out
// resolution requests; without a window (headless runs) a request simply sets the
// size. Main thread only.

#include <functional>

namespace engine {

class Screen {
public:
    struct Resolution {
        int width = 0;
        int height = 0;
        int refreshRate = 0;  // Hz; 0 when unknown
    };

    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width() { return width_; }
    static int height() { return height_; }
    static bool fullScreen() { return fullScreen_; }

    // Asks for a drawable size (and full-screen or windowed); the window may not honour
    // it exactly, and width() and height() say what it got.
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetFullScreen(bool fullScreen);
    // The display's own mode (its native resolution); the screen size when there is no display.
    static Resolution currentResolution();

    // --- for the platform window ---
    struct Driver {
        std::function<void(int width, int height, bool fullScreen)> setResolution;
        std::function<Resolution()> displayMode;
    };
    static void SetDriver(Driver driver);
    static void ClearDriver();
    // The window's drawable size changed (or it went full screen or back).
    static void ReportSize(int width, int height, bool fullScreen);

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
    static inline bool fullScreen_ = false;
};

}  // namespace engine

/*
 * Passes resolution requests to the window's driver when there is one, and otherwise takes them as
 * the new size at once. With a driver the stored size stays as it was until ReportSize is called.
 */
#include "engine/render/screen.h"

#include <algorithm>

namespace engine {
namespace {
Screen::Driver& TheDriver() {
    static auto* driver = new Screen::Driver;
    return *driver;
}
}  // namespace

void Screen::SetResolution(int width, int height, bool fullScreen) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (TheDriver().setResolution) TheDriver().setResolution(width, height, fullScreen);
    else ReportSize(width, height, fullScreen);
}

// Asks again for the current size, so that only the mode differs.
void Screen::SetFullScreen(bool fullScreen) { SetResolution(width_, height_, fullScreen); }

Screen::Resolution Screen::currentResolution() {
    if (TheDriver().displayMode) return TheDriver().displayMode();
    return {width_, height_, 0};
}

void Screen::SetDriver(Driver driver) { TheDriver() = std::move(driver); }

void Screen::ClearDriver() { TheDriver() = Driver{}; }

void Screen::ReportSize(int width, int height, bool fullScreen) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    fullScreen_ = fullScreen;
}

}  // namespace engine

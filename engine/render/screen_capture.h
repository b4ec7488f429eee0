#pragma once
// ScreenCapture: the pixels of what has been drawn, for screenshots and tests. Read the
// screen after Renderer::RenderFrame and before the window shows the frame (the frame
// loop's afterRender). The null back end has no pixels: the calls return false.

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "engine/render/render_texture.h"

namespace engine {

class ScreenCapture {
public:
    // The whole screen, bottom row first (Pixel(x, y) takes screen coordinates).
    static bool ReadPixels(Image& out);
    static bool ReadPixels(const RenderTexture& texture, Image& out);
    // False, with the reason in error, when there is nothing to read or the file cannot be written.
    static bool SaveScreenshotPNG(const std::filesystem::path& file, std::string& error);
};

}  // namespace engine

/*
 * Reads pixels through whichever back end is current, a null source meaning the screen, and for a
 * screenshot writes them as a PNG, with an error text that names the file and back end when there
 * is nothing to read.
 */
#include "engine/render/screen_capture.h"

#include "engine/render/renderer.h"

namespace engine {

bool ScreenCapture::ReadPixels(Image& out) { return Renderer::Backend().ReadPixels(nullptr, out); }

bool ScreenCapture::ReadPixels(const RenderTexture& texture, Image& out) { return Renderer::Backend().ReadPixels(&texture, out); }

bool ScreenCapture::SaveScreenshotPNG(const std::filesystem::path& file, std::string& error) {
    Image image;
    if (!ReadPixels(image)) {
        error = "no screenshot of " + file.string() + ": the " + std::string(Renderer::BackendName()) +
                " render back end has no pixels (start the game with a window, or offscreen)";
        return false;
    }
    return image.WritePNG(file, error);
}

}  // namespace engine

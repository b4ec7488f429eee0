/*
 * Keeps a texture's pixels in one array that reads and writes share. Writes change only this
 * memory; the version that makes back ends upload again moves in Apply. Load decodes through Image
 * and the image constructor, and the shared white and black textures are built on first use.
 */
#include "engine/render/texture2d.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

// The base clamps first, so pixels_ is sized from width_ and height_, not the arguments: 0 by 5
// gives 5 pixels.
Texture2D::Texture2D(int width, int height, bool mipmaps)
    : Texture(std::max(width, 1), std::max(height, 1)), pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)), mipmaps_(mipmaps) {}

Texture2D::Texture2D(const Image& image, bool mipmaps) : Texture2D(image.width, image.height, mipmaps) {
    // The byte count comes from pixels_, so image.rgba must hold at least that much; an empty
    // image leaves the pixels white.
    if (!image.empty()) std::memcpy(pixels_.data(), image.rgba.data(), pixels_.size() * sizeof(Color32));
}

Color32 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Rows follow each other: with width 4, (1, 2) is index 2 × 4 + 1 = 9.
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    // Unlike GetPixel, which clamps, a write outside is dropped, so it cannot overwrite an edge
    // pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = c;
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != pixels_.size()) {
        Log::Error("texture '" + name + "' is " + std::to_string(width_) + "x" + std::to_string(height_) + " pixels but was given " +
                   std::to_string(pixels.size()) + "; pass exactly width × height pixels");
        return;
    }
    std::copy(pixels.begin(), pixels.end(), pixels_.begin());
}

Result<std::shared_ptr<Texture2D>> Texture2D::Load(const std::filesystem::path& file) {
    Result<Image> image = Image::Load(file);
    if (!image) return *image.error;
    auto texture = std::make_shared<Texture2D>(image.value);
    texture->name = file.stem().string();
    return texture;
}

namespace {
std::shared_ptr<Texture2D> Solid(Color32 c, const char* name) {
    auto t = std::make_shared<Texture2D>(1, 1, false);
    t->SetPixel(0, 0, c);
    t->name = name;
    return t;
}
}  // namespace

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    // Never deleted, so the reference stays valid while other statics are destroyed at exit.
    static const auto* texture = new std::shared_ptr<Texture2D>(Solid({255, 255, 255, 255}, "white"));
    return *texture;
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    static const auto* texture = new std::shared_ptr<Texture2D>(Solid({0, 0, 0, 255}, "black"));
    return *texture;
}

}  // namespace engine

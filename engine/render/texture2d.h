#pragma once
// Texture2D: an RGBA texture of 8-bit channels whose pixels stay readable in memory.
// Pixel (0, 0) is the bottom-left corner, where texture coordinate (0, 0) samples.
// Changes made with SetPixel/SetPixels32 reach the GPU after Apply.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/render/color32.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {

class Texture2D final : public Texture {
public:
    static constexpr std::string_view kAssetType = "Texture2D";

    // All pixels white; width and height at least 1.
    Texture2D(int width, int height, bool mipmaps = true);
    explicit Texture2D(const Image& image, bool mipmaps = true);

    Kind kind() const override { return Kind::Texture2D; }
    bool mipmaps() const { return mipmaps_; }

    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    // Exactly width × height pixels, bottom row first; other sizes are refused with an error logged.
    void SetPixels32(std::span<const Color32> pixels);
    std::span<const Color32> GetPixels32() const { return pixels_; }
    // Sends the changed pixels to the GPU at the next use.
    void Apply() { Touch(); }

    // A PNG or JPEG file; a missing or broken file is an error naming it.
    static Result<std::shared_ptr<Texture2D>> Load(const std::filesystem::path& file);

    // Shared 1×1 textures, the default of unset texture properties.
    static const std::shared_ptr<Texture2D>& whiteTexture();
    static const std::shared_ptr<Texture2D>& blackTexture();

private:
    std::vector<Color32> pixels_;
    bool mipmaps_;
};

}  // namespace engine

#pragma once
// Image: RGBA pixels of 8 bits per channel in memory. Row 0 is the bottom row, so
// Pixel(x, y) takes the same coordinates as screen points (origin at the bottom-left,
// +y up); PNG files, which store the top row first, are flipped on the way in and out.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/render/color32.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4 bytes, bottom row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) must lie inside the image.
    Color32 Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);

    // A PNG or JPEG file; a broken or missing file is an error naming it.
    static Result<Image> Load(const std::filesystem::path& file);
    // False, with the reason in error, when the file cannot be written.
    bool WritePNG(const std::filesystem::path& file, std::string& error) const;
};

}  // namespace engine

/*
 * Converts RGBA images between files and memory with the stb libraries. Load and WritePNG both
 * pass the pixels through FlipRows, since the files and the memory layout order rows oppositely,
 * while Pixel and SetPixel share Offset to find a pixel's four bytes.
 */
#include "engine/render/image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

// PNG rows run top to bottom, ours bottom to top.
void FlipRows(uint8_t* pixels, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> row(stride);
    // Stopping at half the height swaps each pair once; with 5 rows, 0 and 4 then 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels + static_cast<std::size_t>(y) * stride;
        uint8_t* b = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

std::size_t Offset(const Image& image, int x, int y) {
    // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
}

}  // namespace

Color32 Image::Pixel(int x, int y) const {
    const uint8_t* p = rgba.data() + Offset(*this, x, y);
    return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Color32 c) {
    uint8_t* p = rgba.data() + Offset(*this, x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Result<Image> Image::Load(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The final 4 forces four channels whatever the file holds, so the decoded size matches the
    // rgba buffer copied below.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        const char* reason = stbi_failure_reason();
        return LoadError{file.string(), 0, 0, "", std::string("cannot read the image: ") + (reason != nullptr ? reason : "unknown error")};
    }
    Image image(w, h);
    std::memcpy(image.rgba.data(), data, image.rgba.size());
    stbi_image_free(data);
    FlipRows(image.rgba.data(), w, h);
    return image;
}

bool Image::WritePNG(const std::filesystem::path& file, std::string& error) const {
    if (empty()) {
        error = "nothing to write to " + file.string() + ": the image is empty";
        return false;
    }
    // FlipRows works in place, so a copy is flipped and this image stays unchanged.
    std::vector<uint8_t> topFirst(rgba);
    FlipRows(topFirst.data(), width, height);
    if (stbi_write_png(file.string().c_str(), width, height, 4, topFirst.data(), width * 4) == 0) {
        error = "cannot write " + file.string() + " (is the folder there and writable?)";
        return false;
    }
    return true;
}

}  // namespace engine

#pragma once
// Texture: what a material samples; a Texture2D (pixels from a file or from code) or
// a RenderTexture (a camera's target).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/gpu_slot.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture {
public:
    enum class Kind { Texture2D, RenderTexture };

    virtual ~Texture();
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;

    virtual Kind kind() const = 0;
    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t serial() const { return serial_; }
    // Bumped whenever the contents change, so that back ends upload again.
    uint64_t version() const { return version_; }

    std::string name;
    // Read by the back end at every use; changing them needs no Apply.
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    GpuSlot& gpuSlot() const { return slot_; }

protected:
    Texture(int width, int height);
    void Touch() { ++version_; }
    int width_;
    int height_;

private:
    uint64_t serial_;
    uint64_t version_ = 1;
    mutable GpuSlot slot_;
};

}  // namespace engine

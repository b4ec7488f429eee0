#pragma once
// RenderTexture: a colour buffer (RGBA, 8 bits per channel) with an optional depth
// buffer, that a camera renders into (Camera::targetTexture) and that materials then
// sample like any texture.

#include <string_view>

#include "engine/render/texture.h"

namespace engine {

class RenderTexture final : public Texture {
public:
    // depthBits 0 (no depth buffer), 16 or 24; other values are read as 24.
    RenderTexture(int width, int height, int depthBits = 24);

    Kind kind() const override { return Kind::RenderTexture; }
    int depth() const { return depthBits_; }

    // Marks the texture as in use; the back end makes its buffers at the first draw into
    // or from it. Rendering into it creates it too.
    void Create() { created_ = true; }
    // Frees the GPU buffers; the next use makes them again (with undefined contents).
    void Release();
    bool IsCreated() const { return created_; }

private:
    int depthBits_;
    bool created_ = false;
};

}  // namespace engine

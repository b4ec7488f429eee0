/*
 * Keeps a render target at least 1 × 1 pixel, and hands its GPU slot to the current back end when
 * released.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(std::max(width, 1), std::max(height, 1)), depthBits_(depthBits == 0 ? 0 : (depthBits == 16 ? 16 : 24)) {
    wrapMode = TextureWrapMode::Clamp;
}

void RenderTexture::Release() {
    Renderer::Release(gpuSlot());
    created_ = false;
}

}  // namespace engine

#pragma once
// NullRenderBackend: for headless runs. Draws nothing and reads no pixels; the front end
// still culls, sorts and calls OnWillRenderObject, so that game code sees the same
// frame either way.

#include "engine/render/render_backend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
public:
    std::string_view name() const override { return "null"; }
    void BeginPass(const RenderPass&) override {}
    void Draw(const DrawCall&) override {}
    void DrawSkybox(const Material&) override {}
    bool ReadPixels(const RenderTexture*, Image&) override { return false; }
    void Release(GpuSlot& slot) override { slot.epoch = 0; }
};

}  // namespace engine

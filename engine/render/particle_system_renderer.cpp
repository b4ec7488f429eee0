/*
 * Lists the renderer's settings for reflection and builds, on first use, the one material shared
 * by systems that have none of their own.
 */
#include "engine/render/particle_system_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture2d.h"

namespace engine {

void ParticleSystemRenderer::OverLifetime::Reflect(FieldVisitor& v) {
    Field(v, "startColorMultiplier", startColorMultiplier);
    Field(v, "endColorMultiplier", endColorMultiplier);
    Field(v, "startSizeMultiplier", startSizeMultiplier);
    Field(v, "endSizeMultiplier", endSizeMultiplier);
}

void ParticleSystemRenderer::Reflect(FieldVisitor& v) {
    Field(v, "material", material_);
    Field(v, "overLifetime", overLifetime);
}

namespace {
std::shared_ptr<Texture2D> SoftDot() {
    constexpr int kSize = 64;
    auto t = std::make_shared<Texture2D>(kSize, kSize);
    t->name = "ParticleDot";
    t->wrapMode = TextureWrapMode::Clamp;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres map to -1..1: x = 0 gives -0.984 and x = 63 gives 0.984, so the dot is
            // symmetric. The four middle pixels get alpha 244, and squaring the falloff fades it
            // gently to 0 at the border.
            const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            const float falloff = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            t->SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(falloff * falloff * 255.0f))});
        }
    t->Apply();
    return t;
}
}  // namespace

const std::shared_ptr<Material>& ParticleSystemRenderer::DefaultMaterial() {
    static const auto* material = [] {
        // Allocated once and never freed, so the returned reference stays valid even while other
        // statics are destroyed at exit. A change to this material shows in every system that uses
        // it.
        auto* m = new std::shared_ptr<Material>(std::make_shared<Material>(Shader::Find("Particles/Alpha Blended")));
        (*m)->name = "Default-Particle";
        (*m)->SetMainTexture(SoftDot());
        return m;
    }();
    return *material;
}

}  // namespace engine

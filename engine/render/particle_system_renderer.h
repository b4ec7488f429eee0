#pragma once
// ParticleSystemRenderer: how the ParticleSystem on the same object is drawn. Every
// particle system is drawn as camera-facing squares of its particles' size and colour;
// without this component the squares are soft round dots, alpha-blended, that fade out
// over their lifetime. Colour and size are scaled from the start multiplier at birth to
// the end multiplier at death, linearly with age.

#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

class ParticleSystemRenderer final : public Component {
    ENGINE_COMPONENT(ParticleSystemRenderer)
public:
    struct OverLifetime {
        Color startColorMultiplier{1, 1, 1, 1};
        Color endColorMultiplier{1, 1, 1, 0};
        float startSizeMultiplier = 1;
        float endSizeMultiplier = 1;
        void Reflect(FieldVisitor& v);
    };
    OverLifetime overLifetime;

    // Null draws with the default soft dot ("Particles/Alpha Blended").
    const std::shared_ptr<Material>& material() const { return material_.asset; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = {"", std::move(material)}; }

    void Reflect(FieldVisitor& v) override;

    // The material of systems without their own: a soft white dot, alpha-blended.
    static const std::shared_ptr<Material>& DefaultMaterial();

private:
    AssetRef<Material> material_;
};

}  // namespace engine

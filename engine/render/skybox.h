#pragma once
// Skybox: gives the camera on the same object its own sky material instead of
// RenderSettings::skybox (used while its clear flags are Skybox).

#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

class Skybox final : public Component {
    ENGINE_COMPONENT(Skybox)
public:
    const std::shared_ptr<Material>& material() const { return material_.asset; }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = {"", std::move(material)}; }

    void Reflect(FieldVisitor& v) override { Field(v, "material", material_); }

private:
    AssetRef<Material> material_;
};

}  // namespace engine

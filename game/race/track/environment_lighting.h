#pragma once
// EnvironmentLighting: one time of day of a race scene (day, night), on the object that
// holds its sun or moon, a directional Light (shining along the object's +Z). While it is
// enabled the scene-wide ambient light is its ambientLight, its object's light places the
// disc in the sky, and its sky material (when set) is the sky. A scene keeps one object
// per look; LoadLevel, or the scene itself, switches on the one to show, and the last one
// enabled wins.

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/material.h"

namespace Velrun {

class EnvironmentLighting : public engine::Component {
    ENGINE_COMPONENT(EnvironmentLighting)
public:
    engine::Color ambientLight{0.45f, 0.48f, 0.52f, 1};  // added to every lit surface, times its colour
    engine::AssetRef<engine::Material> skybox;           // the sky of this look; unset keeps the scene's sky

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "ambientLight", ambientLight);
        engine::Field(v, "skybox", skybox);
    }

    // Logs a warning when its object has no Light: the look then lights nothing itself.
    void Awake() override;
    void OnEnable() override;
};

}  // namespace Velrun

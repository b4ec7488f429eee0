#pragma once
// EnvironmentLighting: one time of day of a race scene (day, night). It gives its object
// a directional Light (the sun or the moon, shining along the object's +Z) of its light
// colour and intensity, and while it is enabled the scene-wide ambient light is its
// ambientLight, its light places the disc in the sky and its sky material (when set) is
// the sky. A scene keeps one object per look; LoadLevel, or the scene itself, switches on
// the one to show, and the last one enabled wins.
//
// The light is made here rather than listed in the content file because a Light's own
// "type" field cannot be written in a component entry, whose "type" names the component.

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/material.h"

namespace Velrun {

class EnvironmentLighting : public engine::Component {
    ENGINE_COMPONENT(EnvironmentLighting)
public:
    engine::Color lightColor{1, 1, 1, 1};                // of the sun or moon
    float lightIntensity = 1;                            // multiplies lightColor
    engine::Color ambientLight{0.45f, 0.48f, 0.52f, 1};  // added to every lit surface, times its colour
    engine::AssetRef<engine::Material> skybox;           // the sky of this look; unset keeps the scene's sky

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "lightColor", lightColor);
        engine::Field(v, "lightIntensity", lightIntensity);
        engine::Field(v, "ambientLight", ambientLight);
        engine::Field(v, "skybox", skybox);
    }

    void Awake() override;
    void OnEnable() override;
};

}  // namespace Velrun

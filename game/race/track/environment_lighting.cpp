/*
 * Awake sets up the object's directional light, overwriting the type, colour and intensity of one
 * already there. OnEnable writes this look into the shared render settings, where the values stay
 * until something else replaces them.
 */
#include "game/race/track/environment_lighting.h"

#include "engine/core/game_object.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"

namespace Velrun {

void EnvironmentLighting::Awake() {
    engine::Light* light = GetComponent<engine::Light>();
    if (light == nullptr) light = &gameObject().AddComponent<engine::Light>();
    light->type = engine::Light::LightType::Directional;
    light->color = lightColor;
    light->intensity = lightIntensity;
}

void EnvironmentLighting::OnEnable() {
    engine::RenderSettings::ambientLight = ambientLight;
    if (engine::Light* light = GetComponent<engine::Light>()) engine::RenderSettings::sun = light;
    if (skybox) engine::RenderSettings::skybox = skybox.asset;
}

}  // namespace Velrun

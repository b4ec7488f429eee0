#include "game/race/track/environment_lighting.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"

namespace Velrun {

void EnvironmentLighting::Awake() {
    if (GetComponent<engine::Light>() == nullptr)
        engine::Log::Warning("EnvironmentLighting on '" + name() +
                             "': no Light on this object, so this look has no sun or moon; add a directional Light beside it");
}

void EnvironmentLighting::OnEnable() {
    engine::RenderSettings::ambientLight = ambientLight;
    if (engine::Light* light = GetComponent<engine::Light>()) engine::RenderSettings::sun = light;
    if (skybox) engine::RenderSettings::skybox = skybox.asset;
}

}  // namespace Velrun

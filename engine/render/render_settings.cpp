/*
 * Puts the shared look back to the values its fields start with, letting go of the sky material
 * and unsetting the sun.
 */
#include "engine/render/render_settings.h"

#include "engine/render/light.h"
#include "engine/render/material.h"

namespace engine {

void RenderSettings::Reset() {
    ambientLight = kDefaultAmbientLight;
    fog = false;
    fogColor = kDefaultFogColor;
    fogMode = FogMode::ExponentialSquared;
    fogDensity = kDefaultFogDensity;
    fogStartDistance = 0;
    fogEndDistance = kDefaultFogEndDistance;
    skybox.reset();
    sun.Reset();
}

}  // namespace engine

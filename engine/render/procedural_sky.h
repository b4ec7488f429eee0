#pragma once
// The engine's two sky looks, as materials of the "Skybox/Procedural" shader, for
// RenderSettings::skybox (or a camera's Skybox component):
//
//     RenderSettings::skybox = ProceduralSky::Day();
//
// Day: a blue gradient, bright towards the horizon, with a warm sun disc and glow.
// Night: a deep blue-black gradient with a pale moon disc and a field of stars.
// The disc sits in the direction of RenderSettings::sun (or the brightest directional
// light: point it the way the sunlight travels), else in the material's _SunDirection.
// Content names them "builtin/DaySky" and "builtin/NightSky".

#include <memory>

#include "engine/render/material.h"

namespace engine {

class ProceduralSky {
public:
    // A new material each call, free to be changed.
    static std::shared_ptr<Material> Day();
    static std::shared_ptr<Material> Night();
};

}  // namespace engine

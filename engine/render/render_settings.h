#pragma once
// RenderSettings: the look every camera shares: ambient light, fog, the sky and the
// light that places the sun (or moon) in it. Set by the scene's code; Reset puts the
// defaults back (tests, a fresh start). Main thread only.

#include <memory>
#include <string_view>

#include "engine/core/object.h"
#include "engine/math/types.h"

namespace engine {

class Light;
class Material;

class RenderSettings {
public:
    enum class FogMode { Linear, Exponential, ExponentialSquared };

    static constexpr Color kDefaultAmbientLight{0.21f, 0.23f, 0.26f, 1};
    static constexpr Color kDefaultFogColor{0.5f, 0.5f, 0.5f, 1};
    static constexpr float kDefaultFogDensity = 0.01f;
    static constexpr float kDefaultFogEndDistance = 300;

    // Added to every lit surface, times its colour.
    static inline Color ambientLight = kDefaultAmbientLight;

    static inline bool fog = false;
    static inline Color fogColor = kDefaultFogColor;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = kDefaultFogDensity;          // per metre, exponential modes
    static inline float fogStartDistance = 0;                     // m, linear mode: no fog nearer
    static inline float fogEndDistance = kDefaultFogEndDistance;  // m, linear mode: only fog beyond

    // The sky of cameras that clear to Skybox (and have no Skybox component of their
    // own); without one they clear to their background colour. See procedural_sky.h.
    static inline std::shared_ptr<Material> skybox;
    // The directional light whose direction places the sun in the sky; when unset, the
    // brightest directional light, and without one the sky material's own direction.
    static inline Handle<Light> sun;

    static void Reset();
};

}  // namespace engine

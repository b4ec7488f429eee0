#pragma once
// Particle: one live particle of a ParticleSystem, as the renderer reads it.

#include "engine/math/types.h"

namespace engine {

struct Particle {
    Vec3 position{0, 0, 0};  // m, in the system's simulation space
    Vec3 velocity{0, 0, 0};  // m/s, in the system's simulation space
    float remainingLifetime = 0;  // s until it dies
    float startLifetime = 0;      // s it was given at birth (for fading by age)
    float size = 1;               // m across
    Color color;
};

}  // namespace engine

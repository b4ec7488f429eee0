#pragma once
// Engine-internal: how much of a body's mass each wheel carries. The shares sum to the
// body's mass and balance about its centre of mass (for two wheels in line, the lever
// rule); among the shares that do, the most even is chosen. A wheel whose share would
// be negative (centre of mass outside the wheelbase) carries nothing.

#include <span>

#include "engine/math/types.h"

namespace engine::physics_internal {

// points: each wheel's (x, z) in the body's frame relative to its centre of mass, m.
void DistributeSprungMass(float mass, std::span<const Vec2> points, std::span<float> shares);

}  // namespace engine::physics_internal

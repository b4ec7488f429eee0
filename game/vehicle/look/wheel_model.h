#pragma once
// The wheel of every vehicle: a faceted tyre round a metal rim with spokes on both
// faces (so its spin shows), centred on the origin with the axle along +X.

#include <memory>

#include "engine/render/mesh.h"

namespace Velrun {

// radius and width in m.
std::shared_ptr<engine::Mesh> BuildWheelMesh(float radius, float width);

}  // namespace Velrun

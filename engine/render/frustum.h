#pragma once
// Frustum: the six planes of a view-projection matrix in engine clip space (see
// projection.h), for culling renderers by their world bounds.

#include <array>

#include "engine/math/types.h"
#include "engine/render/bounds.h"

namespace engine {

class Frustum {
public:
    // worldToClip = projection × worldToCamera.
    explicit Frustum(const Mat4& worldToClip);

    // False only when the box lies wholly outside one of the planes (a box near a
    // corner may pass though outside: culling is conservative).
    bool Intersects(const Bounds& box) const;

private:
    std::array<Vec4, 6> planes_;  // inside where dot(plane, (p, 1)) >= 0
};

}  // namespace engine

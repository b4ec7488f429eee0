#include "engine/render/frustum.h"

#include <cmath>

#include <glm/gtc/matrix_access.hpp>

namespace engine {

Frustum::Frustum(const Mat4& m) {
    const Vec4 x = glm::row(m, 0), y = glm::row(m, 1), z = glm::row(m, 2), w = glm::row(m, 3);
    // -w <= x <= w, -w <= y <= w, 0 <= z <= w.
    planes_ = {w + x, w - x, w + y, w - y, z, w - z};
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : planes_) {
        // The corner furthest along the plane's normal decides.
        const float reach = std::abs(p.x) * box.extents.x + std::abs(p.y) * box.extents.y + std::abs(p.z) * box.extents.z;
        if (p.x * box.center.x + p.y * box.center.y + p.z * box.center.z + p.w + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace engine

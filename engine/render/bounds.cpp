#include "engine/render/bounds.h"

#include <cmath>

namespace engine {

void Bounds::SetMinMax(Vec3 lo, Vec3 hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

void Bounds::Encapsulate(Vec3 point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }

bool Bounds::Contains(Vec3 point) const {
    const Vec3 d = glm::abs(point - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
    // Each world axis' half-size is the sum of the absolute contributions of the local
    // axes (the box's corners reach furthest along every axis at once).
    Bounds out;
    out.center = Vec3(m * Vec4(center, 1.0f));
    for (int row = 0; row < 3; ++row)
        out.extents[row] = std::abs(m[0][row]) * extents.x + std::abs(m[1][row]) * extents.y + std::abs(m[2][row]) * extents.z;
    return out;
}

}  // namespace engine

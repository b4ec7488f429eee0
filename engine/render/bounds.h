#pragma once
// Bounds: an axis-aligned box given by its centre and half-size (extents), in metres.

#include "engine/math/types.h"

namespace engine {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  // half the size along each axis

    Bounds() = default;
    Bounds(Vec3 centre, Vec3 size) : center(centre), extents(size * 0.5f) {}

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    void SetMinMax(Vec3 lo, Vec3 hi);
    // Grows the box to hold the point.
    void Encapsulate(Vec3 point);
    bool Contains(Vec3 point) const;

    // The axis-aligned box around this box carried through a matrix (a renderer's
    // local-to-world matrix).
    Bounds Transformed(const Mat4& matrix) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine

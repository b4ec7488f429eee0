#include "engine/math/vector_math.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

float Angle(Vec3 a, Vec3 b) {
    // atan2 of the sine and cosine parts keeps small angles accurate, where acos of
    // a dot product would round to zero.
    return std::atan2(Magnitude(Cross(a, b)), Dot(a, b)) * Mathf::Rad2Deg;
}

float SignedAngle(Vec3 a, Vec3 b, Vec3 axis) { return Angle(a, b) * Mathf::Sign(Dot(axis, Cross(a, b))); }

Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }

Vec3 Vec3MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
    const Vec3 delta = target - current;
    const float distance = Magnitude(delta);
    if (distance <= maxDistance || distance == 0.0f) return target;
    return current + delta * (maxDistance / distance);
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    if (maxLength <= 0.0f) return Vec3{0.0f};
    const float sqr = SqrMagnitude(v);
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}

float Heading(Vec3 direction) { return std::atan2(direction.x, direction.z) * Mathf::Rad2Deg; }

}  // namespace engine

#include "engine/math/vector_math.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

namespace {
// Below this length a direction is noise, not a direction.
constexpr float kMinLength = 1e-5f;
}  // namespace

float Magnitude(Vec3 v) { return std::sqrt(SqrMagnitude(v)); }

float SqrMagnitude(Vec3 v) { return Dot(v, v); }

Vec3 Normalized(Vec3 v) {
    const float length = Magnitude(v);
    if (length < kMinLength) return Vec3{0.0f};
    return v / length;
}

float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }

Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

float Distance(Vec3 a, Vec3 b) { return Magnitude(b - a); }

float Angle(Vec3 a, Vec3 b) {
    // atan2 of the sine and cosine parts keeps small angles accurate, where acos of
    // a dot product would round to zero.
    return std::atan2(Magnitude(Cross(a, b)), Dot(a, b)) * Mathf::Rad2Deg;
}

float SignedAngle(Vec3 a, Vec3 b, Vec3 axis) { return Angle(a, b) * Mathf::Sign(Dot(axis, Cross(a, b))); }

Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) { return v - Project(v, normal); }

Vec3 Project(Vec3 v, Vec3 onto) {
    const float sqr = SqrMagnitude(onto);
    if (sqr < kMinLength * kMinLength) return Vec3{0.0f};
    return onto * (Dot(v, onto) / sqr);
}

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

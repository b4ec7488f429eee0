#pragma once
// Vector helpers in world conventions: +X right, +Y up, +Z forward, left-handed;
// angles in degrees. Zero-length inputs give defined results (never NaN).

#include <cmath>

#include "engine/math/types.h"

namespace engine {

// The small helpers are defined here so that the per-step paths of physics and
// game code inline them.

// Below this length a direction is noise, not a direction.
inline constexpr float kMinDirectionLength = 1e-5f;

inline float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
// Cross(right, up) == forward: x × y = z in this left-handed world.
inline Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

inline float SqrMagnitude(Vec3 v) { return Dot(v, v); }
inline float Magnitude(Vec3 v) { return std::sqrt(SqrMagnitude(v)); }
// v scaled to length 1; vectors shorter than 1e-5 (effectively zero) give zero.
inline Vec3 Normalized(Vec3 v) {
    const float length = Magnitude(v);
    if (length < kMinDirectionLength) return Vec3{0.0f};
    return v / length;
}
inline float Distance(Vec3 a, Vec3 b) { return Magnitude(b - a); }

// Unsigned angle between a and b, 0..180; 0 when either is zero.
float Angle(Vec3 a, Vec3 b);
// Angle from a to b, positive when turning a to b is a positive rotation about
// axis (so SignedAngle(forward, right, up) == +90, the sense of a positive yaw).
float SignedAngle(Vec3 a, Vec3 b, Vec3 axis);

// The component of v along onto (zero onto gives zero).
inline Vec3 Project(Vec3 v, Vec3 onto) {
    const float sqr = SqrMagnitude(onto);
    if (sqr < kMinDirectionLength * kMinDirectionLength) return Vec3{0.0f};
    return onto * (Dot(v, onto) / sqr);
}
// v without its component along normal (normal need not be unit; zero keeps v).
inline Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) { return v - Project(v, normal); }

// a + (b - a) * t with t clamped to 0..1.
Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t);
// current moved towards target by at most maxDistance (metres), never past it.
Vec3 Vec3MoveTowards(Vec3 current, Vec3 target, float maxDistance);
// v shortened to at most maxLength (metres), direction kept; maxLength <= 0 gives zero.
Vec3 ClampMagnitude(Vec3 v, float maxLength);

// Compass heading of a direction, atan2(x, z) in degrees within [-180, 180]:
// 0 along +Z, +90 along +X (right), -90 along -X. The Y component is ignored.
float Heading(Vec3 direction);

}  // namespace engine

#pragma once
// Vector helpers in world conventions: +X right, +Y up, +Z forward, left-handed;
// angles in degrees. Zero-length inputs give defined results (never NaN).

#include "engine/math/types.h"

namespace engine {

float Magnitude(Vec3 v);
float SqrMagnitude(Vec3 v);
// v scaled to length 1; vectors shorter than 1e-5 (effectively zero) give zero.
Vec3 Normalized(Vec3 v);

float Dot(Vec3 a, Vec3 b);
// Cross(right, up) == forward: x × y = z in this left-handed world.
Vec3 Cross(Vec3 a, Vec3 b);
float Distance(Vec3 a, Vec3 b);

// Unsigned angle between a and b, 0..180; 0 when either is zero.
float Angle(Vec3 a, Vec3 b);
// Angle from a to b, positive when turning a to b is a positive rotation about
// axis (so SignedAngle(forward, right, up) == +90, the sense of a positive yaw).
float SignedAngle(Vec3 a, Vec3 b, Vec3 axis);

// v without its component along normal (normal need not be unit; zero keeps v).
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);
// The component of v along onto (zero onto gives zero).
Vec3 Project(Vec3 v, Vec3 onto);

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

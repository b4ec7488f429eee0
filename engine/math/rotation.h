#pragma once
// Rotations in world conventions (+X right, +Y up, +Z forward, left-handed), angles
// in degrees.
//
// Rotation sense, the same for every function here: a positive angle about an axis
// turns clockwise as seen from the axis' tip looking back at the origin (the
// left-hand rule: thumb along the axis, fingers curl the positive way). So:
//   yaw   +90 about +Y turns forward (+Z) to right (+X);
//   pitch +90 about +X turns forward (+Z) down (-Y);
//   roll  +90 about +Z turns right (+X) up (+Y).
// This is exactly the sense of glm::angleAxis on our numbers, so GLM quaternions
// compose with these freely.

#include "engine/math/types.h"

namespace engine {

// Euler angles in degrees: x = pitch about X, y = yaw about Y, z = roll about Z.
// Applied as roll first, then pitch, then yaw: Euler(x, y, z) == Euler(0, y, 0) *
// Euler(x, 0, 0) * Euler(0, 0, z).
Quat Euler(Vec3 degrees);
Quat Euler(float pitch, float yaw, float roll);

// Inverse of Euler, each angle wrapped to [0, 360). Exact round trip for pitch in
// (-90, 90); at pitch ±90 (gimbal lock) roll reads 0 and yaw carries the rest.
Vec3 ToEuler(Quat rotation);
// ToEuler(rotation).y alone, for callers that need only the heading.
float EulerYaw(Quat rotation);

// degrees about axis (need not be unit); AngleAxis(a, kVecUp) == Euler(0, a, 0).
// A zero axis gives identity.
Quat AngleAxis(float degrees, Vec3 axis);

// Turns +Z to forward with the rotated +Y as close to up as possible. Zero forward
// gives identity; forward parallel to up still gives a rotation that points +Z at
// forward (up then falls back to the shortest turn from +Z).
Quat LookRotation(Vec3 forward, Vec3 up = kVecUp);

// The shortest rotation taking direction from to direction to; zero vectors give
// identity, opposite vectors a half turn (about up when that is perpendicular).
Quat FromToRotation(Vec3 from, Vec3 to);

// Angle in degrees (0..180) of the rotation taking a to b.
float QuatAngle(Quat a, Quat b);
// Spherical interpolation the short way round, t clamped to 0..1; the result is unit.
Quat Slerp(Quat a, Quat b, float t);
// from turned towards to by at most maxDegrees, never past it.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Quat Inverse(Quat rotation);
Vec3 Rotate(Quat rotation, Vec3 v);

// Local-to-parent matrix: scale, then rotate, then translate (column vectors).
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace engine

#pragma once
// RaycastHit: the result of a ray or line cast.

#include "engine/math/types.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0, 0, 0};   // m, world
    Vec3 normal{0, 0, 0};  // surface normal facing the ray's origin
    float distance = 0;    // m from the ray's origin
    Collider* collider = nullptr;
    int triangleIndex = -1;  // the mesh triangle hit, -1 for other shapes

    Rigidbody* rigidbody() const;  // the hit collider's body, null for static colliders
    // The hit body's Transform, else the collider's; null without a hit.
    Transform* transform() const;
};

}  // namespace engine

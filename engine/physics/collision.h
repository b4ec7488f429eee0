#pragma once
// Collision: what OnCollisionEnter/Stay/Exit report to the behaviours of one side of a
// contact. Every field describes the other side; contacts are seen from this side.

#include <vector>

#include "engine/math/types.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vec3 point{0, 0, 0};     // m, world, midway between the two surfaces
    Vec3 normal{0, 0, 0};    // unit, pointing from the other collider towards this one
    float separation = 0;    // m, negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its rigid body, null when it is static
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;    // the other rigid body's Transform, else the collider's
    // m/s: the other body's velocity minus this body's, taken before the step that
    // found the contact (so an impact reads its full speed).
    Vec3 relativeVelocity{0, 0, 0};
    std::vector<ContactPoint> contacts;  // empty on exit

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

}  // namespace engine

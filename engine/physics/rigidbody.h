#pragma once
// Rigidbody: makes its object (and the colliders on it and on descendants without a
// Rigidbody of their own) move under gravity, forces and contacts. The physics world
// creates the body at its next step after the component goes live and writes the
// body's pose to the Transform after every step; moving the Transform from game code
// teleports the body (its velocity is kept). Bodies never fall asleep.
//
// The tuning fields are read at every physics step. Forces added between steps are
// applied at the next step.

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/physics/force_mode.h"
#include "engine/physics/rigidbody_constraints.h"

namespace engine {

namespace physics_internal {
struct BodyRecord;
class PhysicsWorldImpl;
}  // namespace physics_internal

class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;                 // kg
    float drag = 0.0f;                 // 1/s: velocity shrinks by 1 / (1 + drag × dt) per step
    float angularDrag = 0.05f;         // 1/s, the same for angular velocity
    bool useGravity = true;
    bool isKinematic = false;          // moved only by MovePosition/MoveRotation or the Transform
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    float maxAngularVelocity = 7.0f;   // rad/s

    Vec3 velocity() const;               // m/s, world
    void SetVelocity(Vec3 metresPerSecond);
    Vec3 angularVelocity() const;        // rad/s, world axes
    void SetAngularVelocity(Vec3 radiansPerSecond);

    // Centre of mass in the body's local frame (rotated with it, not scaled), relative
    // to the Transform's origin. Until set it is the volume-weighted centre of the
    // body's colliders.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // The body's pose (the Transform's pose between steps).
    Vec3 position() const;
    Quat rotation() const;
    // Moves the body to the pose during the next step: a kinematic body carries its
    // contacts and triggers along the way; a dynamic one is placed there with its
    // velocity kept.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    // A force at a world point: also turns the body about its centre of mass.
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Velocity of the body's material at a world point, m/s.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    Vec3 GetRelativePointVelocity(Vec3 localPoint) const;

    // Bodies never sleep; these exist for game code written against sleeping bodies.
    void WakeUp() {}
    bool IsSleeping() const { return false; }

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_internal::PhysicsWorldImpl;
    physics_internal::BodyRecord* live() const;

    // Kept while no back-end body exists (before the first step, after disabling).
    RuntimeOnly<Vec3> velocity_;
    RuntimeOnly<Vec3> angularVelocity_;
    Vec3 centerOfMass_{0, 0, 0};
    bool customCenterOfMass_ = false;
    RuntimeOnly<physics_internal::BodyRecord*> record_;
    RuntimeOnly<physics_internal::PhysicsWorldImpl*> world_;
};

}  // namespace engine

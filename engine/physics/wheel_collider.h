#pragma once
// WheelCollider: a ray-cast wheel on a child of a Rigidbody. Each physics step the
// wheel casts one ray down its object's local Y axis, pushes the body up with its
// suspension and drives, brakes and steers it with tyre forces from its friction
// curves. The wheel has no collision shape of its own; its ray ignores its own body
// and every trigger, and hits what the wheel's layer collides with.
//
// Geometry: the wheel centre sits at `center` (object frame) when the suspension is
// fully compressed and hangs suspensionDistance lower when fully extended.
// Inputs (motorTorque, brakeTorque, steerAngle) are read at every step; outputs (rpm,
// isGrounded, GetGroundHit, GetWorldPose) describe the last step.

#include "engine/physics/collider.h"
#include "engine/physics/joint_spring.h"
#include "engine/physics/wheel_friction_curve.h"
#include "engine/physics/wheel_hit.h"

namespace engine {

namespace physics_internal {
struct WheelRecord;
struct WheelState;
class WheelSolver;
}  // namespace physics_internal

class WheelCollider final : public Collider {
    ENGINE_COMPONENT(WheelCollider)
public:
    WheelCollider();
    WheelCollider(const WheelCollider& other);
    ~WheelCollider() override;

    Vec3 center{0, 0, 0};           // m, object frame: wheel centre at full compression
    float radius = 0.5f;            // m
    float mass = 20.0f;             // kg; spin inertia is ½ × mass × radius²
    float wheelDampingRate = 0.25f; // N·m·s: spin damping
    float suspensionDistance = 0.3f; // m of travel
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, ≥ 0
    float steerAngle = 0;   // degrees about the wheel's up axis, positive to the right

    float rpm() const;           // revolutions per minute, positive rolling forward
    bool isGrounded() const;
    float sprungMass() const;    // kg of the body carried by this wheel
    // False in the air, with hit cleared (zero normal, no collider).
    bool GetGroundHit(WheelHit& hit) const;
    // Where the wheel is drawn: suspension travel, steer and spin applied.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void DescribeShape(physics_internal::ShapeDesc& out) const override;
    bool SameShape(const physics_internal::ShapeDesc& desc) const override;

private:
    friend class physics_internal::PhysicsWorldImpl;
    friend class physics_internal::WheelSolver;
    std::unique_ptr<physics_internal::WheelState> state_;
    RuntimeOnly<physics_internal::WheelRecord*> record_;
    RuntimeOnly<physics_internal::PhysicsWorldImpl*> wheelWorld_;
};

}  // namespace engine

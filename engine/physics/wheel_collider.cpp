/*
 * Keeps a wheel's settings in plain fields and its motion in a separate WheelState, which the
 * getters here only read. OnEnable registers the wheel with its scene's physics world and
 * OnDisable takes it out again and clears the state. Until a state says the wheel is grounded, the
 * contact and pose readings describe a wheel hanging in the air.
 */
#include "engine/physics/wheel_collider.h"

#include <numbers>

#include "engine/core/game_object.h"
#include "engine/math/rotation.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/internal/shape_desc.h"
#include "engine/physics/internal/wheel_state.h"
#include "engine/physics/physics_world.h"

namespace engine {

WheelCollider::WheelCollider() : state_(std::make_unique<physics_internal::WheelState>()) {}

// A copy starts at rest: the spin and contact belong to the original's run.
WheelCollider::WheelCollider(const WheelCollider& other)
    : Collider(other),
      center(other.center),
      radius(other.radius),
      mass(other.mass),
      wheelDampingRate(other.wheelDampingRate),
      suspensionDistance(other.suspensionDistance),
      suspensionSpring(other.suspensionSpring),
      forwardFriction(other.forwardFriction),
      sidewaysFriction(other.sidewaysFriction),
      motorTorque(other.motorTorque),
      brakeTorque(other.brakeTorque),
      steerAngle(other.steerAngle),
      state_(std::make_unique<physics_internal::WheelState>()) {}

// Defined here because unique_ptr needs the complete WheelState to delete it, and the header only
// declares that type.
WheelCollider::~WheelCollider() = default;

// omega is in radians per second: 10 rad/s gives 600 / 6.283, about 95.5 rpm.
float WheelCollider::rpm() const { return state_->omega * 60.0f / (2.0f * std::numbers::pi_v<float>); }
bool WheelCollider::isGrounded() const { return state_->grounded; }
float WheelCollider::sprungMass() const { return state_->sprungMass; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!state_->grounded) {
        hit = WheelHit{};
        return false;
    }
    hit = state_->hit;
    // The collider is fetched from ground at each call and replaces whatever the stored hit holds.
    hit.collider = state_->ground.Get();
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    const Quat r = t.rotation();
    // In the air (and before the first step) a wheel hangs at full extension.
    position = t.TransformPoint(center) - (r * kVecUp) * (state_->grounded ? state_->extension : suspensionDistance);
    // Read from right to left: spin about the axle, then steer, then the object's rotation.
    // Swapping steer and spin would make the steering axis turn with the wheel.
    rotation = r * AngleAxis(steerAngle, kVecUp) * AngleAxis(state_->spinAngle, kVecRight);
}

// The torques and steerAngle are not visited here, though the copy constructor does copy them.
void WheelCollider::Reflect(FieldVisitor& v) {
    Field(v, "center", center);
    Field(v, "radius", radius);
    Field(v, "mass", mass);
    Field(v, "wheelDampingRate", wheelDampingRate);
    Field(v, "suspensionDistance", suspensionDistance);
    Field(v, "suspensionSpring", suspensionSpring);
    Field(v, "forwardFriction", forwardFriction);
    Field(v, "sidewaysFriction", sidewaysFriction);
}

void WheelCollider::OnEnable() { PhysicsWorld::Of(gameObject().scene()).impl().Register(*this); }

void WheelCollider::OnDisable() {
    // wheelWorld_ may be null, and then there is nothing to leave.
    if (wheelWorld_.value != nullptr) wheelWorld_.value->Unregister(*this);
    *state_ = physics_internal::WheelState{};
}

void WheelCollider::DescribeShape(physics_internal::ShapeDesc& out) const { out.kind = physics_internal::ShapeKind::None; }
bool WheelCollider::SameShape(const physics_internal::ShapeDesc& desc) const { return desc.kind == physics_internal::ShapeKind::None; }

}  // namespace engine

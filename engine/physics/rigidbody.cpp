/*
 * Answers from the component's own fields or its Transform until the physics world has built a
 * back-end body, and from that body afterwards; live() makes the choice. Velocities reach a live
 * body at once, while forces, torques and moves gather in the BodyRecord for the next step and are
 * dropped when there is no record. A change of the centre of mass only marks the record and the
 * world, which then act on it.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/vector_math.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/physics_world.h"

namespace engine {

using physics_internal::BodyRecord;
using physics_internal::ToBt;
using physics_internal::ToVec;

// A record can exist before its body does, so reads of simulated state come through here, while
// calls that merely queue work test record_ alone.
BodyRecord* Rigidbody::live() const {
    BodyRecord* rec = record_.value;
    return rec != nullptr && rec->body ? rec : nullptr;
}

Vec3 Rigidbody::velocity() const {
    if (const BodyRecord* rec = live()) return ToVec(rec->body->getLinearVelocity());
    return velocity_.value;
}

void Rigidbody::SetVelocity(Vec3 v) {
    // Stored even when a body is live, so that without one the getter returns the value just set.
    velocity_.value = v;
    if (BodyRecord* rec = live()) rec->body->setLinearVelocity(ToBt(v));
}

Vec3 Rigidbody::angularVelocity() const {
    if (const BodyRecord* rec = live()) return ToVec(rec->body->getAngularVelocity());
    return angularVelocity_.value;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angularVelocity_.value = w;
    if (BodyRecord* rec = live()) rec->body->setAngularVelocity(ToBt(w));
}

Vec3 Rigidbody::centerOfMass() const {
    if (const BodyRecord* rec = live()) return rec->com;
    return customCenterOfMass_ ? centerOfMass_ : Vec3(0);
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    // The flag is tested as well because the stored centre starts at zero: setting zero explicitly
    // must still replace the computed centre. Repeating the same centre costs no shape update.
    if (customCenterOfMass_ && centerOfMass_ == local) return;
    centerOfMass_ = local;
    customCenterOfMass_ = true;
    if (BodyRecord* rec = record_.value) {
        rec->shapeChanged = true;
        world_.value->MarkDirty();
    }
}

void Rigidbody::ResetCenterOfMass() {
    if (!customCenterOfMass_) return;
    customCenterOfMass_ = false;
    if (BodyRecord* rec = record_.value) {
        rec->shapeChanged = true;
        world_.value->MarkDirty();
    }
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // Bullet places a body's origin at its centre of mass, so no offset is added here. position()
    // needs TransformPose for the same reason, to get back to the Transform's origin.
    if (const BodyRecord* rec = live()) return ToVec(rec->body->getWorldTransform().getOrigin());
    return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 Rigidbody::position() const {
    if (const BodyRecord* rec = live()) {
        Vec3 p;
        Quat q;
        physics_internal::PhysicsWorldImpl::TransformPose(*rec, p, q);
        return p;
    }
    return transform().position();
}

Quat Rigidbody::rotation() const {
    if (const BodyRecord* rec = live()) return glm::normalize(physics_internal::ToQuat(rec->body->getWorldTransform().getRotation()));
    return transform().rotation();
}

void Rigidbody::MovePosition(Vec3 p) {
    if (BodyRecord* rec = record_.value) {
        // Only the latest target counts: a second call before the step overwrites the first.
        rec->movePosition = true;
        rec->targetPosition = p;
    }
}

void Rigidbody::MoveRotation(Quat q) {
    if (BodyRecord* rec = record_.value) {
        rec->moveRotation = true;
        rec->targetRotation = q;
    }
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    BodyRecord* rec = record_.value;
    if (rec == nullptr) return;
    switch (mode) {
        case ForceMode::Force: rec->force += f; break;
        // Turned into a velocity change at once: 10 m/s² with a 0.02 s step adds 0.2 m/s.
        case ForceMode::Acceleration: rec->velocityChange += f * Time::fixedDeltaTime(); break;
        // Uses the mass at the time of the call: 600 N·s on 1200 kg adds 0.5 m/s. The floor keeps
        // a zero mass from dividing by zero.
        case ForceMode::Impulse: rec->velocityChange += f / std::max(mass, 1e-4f); break;
        case ForceMode::VelocityChange: rec->velocityChange += f; break;
    }
}

void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    BodyRecord* rec = record_.value;
    if (rec == nullptr) return;
    switch (mode) {
        case ForceMode::Force: rec->torque += t; break;
        case ForceMode::Acceleration: rec->angularVelocityChange += t * Time::fixedDeltaTime(); break;
        // Kept apart from the velocity changes, since turning it into one takes the body's
        // inertia, not just its mass.
        case ForceMode::Impulse: rec->angularImpulse += t; break;
        case ForceMode::VelocityChange: rec->angularVelocityChange += t; break;
    }
}

void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode) {
    // The mass-free modes mean the force that would give the whole body that change.
    if (mode == ForceMode::Acceleration) {
        // Converted before both calls below, as AddTorque would otherwise take the cross product
        // for an angular acceleration and ignore the inertia. For example, 2 m/s² on 1000 kg
        // becomes 2000 N.
        f *= mass;
        mode = ForceMode::Force;
    } else if (mode == ForceMode::VelocityChange) {
        f *= mass;
        mode = ForceMode::Impulse;
    }
    AddForce(f, mode);
    // The lever arm starts at the centre of mass, so a force through that point adds no turn.
    AddTorque(Cross(worldPoint - worldCenterOfMass(), f), mode);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    // Linear velocity plus ω × r: turning at (0, 2, 0) rad/s, a point 1 m along +X from the centre
    // gains (0, 0, −2) m/s.
    return velocity() + Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::GetRelativePointVelocity(Vec3 localPoint) const { return GetPointVelocity(transform().TransformPoint(localPoint)); }

void Rigidbody::Reflect(FieldVisitor& v) {
    Field(v, "mass", mass);
    Field(v, "drag", drag);
    Field(v, "angularDrag", angularDrag);
    Field(v, "useGravity", useGravity);
    Field(v, "isKinematic", isKinematic);
    int raw = static_cast<int>(constraints);
    Field(v, "constraints", raw);
    constraints = static_cast<RigidbodyConstraints>(raw);
    Field(v, "maxAngularVelocity", maxAngularVelocity);
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(gameObject().scene()).impl().Register(*this); }

void Rigidbody::OnDisable() {
    if (world_.value != nullptr) world_.value->Unregister(*this);
}

}  // namespace engine

// Motorbike_Controller, the physics step: drive, brake, steer help, traction, reversing,
// boost, then the speed limiter, downforce and the visual lean.

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/wheel_hit.h"
#include "engine/render/renderer.h"
#include "game/replay/ghost_vehicle.h"
#include "game/replay/replay_manager.h"
#include "game/vehicle/drive_effects.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

constexpr float kSteerRangeSpeedFactor = 3;  // the steer range halves at three times the top speed
constexpr float kReverseLimit = 10;          // display unit

bool InTheAir(const engine::WheelCollider& wheel) {
    engine::WheelHit hit;
    wheel.GetGroundHit(hit);
    return hit.normal == engine::Vec3(0);
}

}  // namespace

void Motorbike_Controller::FixedUpdate() {
    if (!*ready_) return;
    Ride();
    SpeedLimiter();
    WheelAllignment(engine::Time::deltaTime());
    ApplyDownforce();
    LeanChassis();
    velocityDir = CalculateVelocityDirection();
}

void Motorbike_Controller::Ride() {
    if (!controllable) return;
    engine::Rigidbody& body = Body();
    if (currentSpeed <= speedLimit) Rear().motorTorque = reversing ? -(engineTorque * brakeInput) : engineTorque * motorInput;

    currentSteerAngle = engine::Mathf::Lerp(maxSteerAngle, maxSteerAngle * 0.5f, currentSpeed / (topSpeed * kSteerRangeSpeedFactor));
    Front().steerAngle = engine::Mathf::Clamp(currentSteerAngle * steerInput, -maxSteerAngle, maxSteerAngle);

    Brake();
    SteerHelper();
    Traction();

    DriveEffects::ReverseAndLimit(*this, kReverseLimit);
    if (speedLimit > currentSpeed && motorInput > 0) body.AddForce(transform().forward() * boost);

    if (enableSlipstream) Slipstream();
    if (enableNitro) Nitro();
}

void Motorbike_Controller::Brake() {
    engine::Rigidbody& body = Body();
    const engine::Vec3 forward = transform().forward();
    if (!reversing && brakeInput > 0) {
        body.AddForce(-forward * brakeForce);
        Rear().brakeTorque = brakeTorque * brakeInput;
        Rear().motorTorque = 0;
    } else {
        Front().brakeTorque = 0;
        Rear().brakeTorque = 0;
    }
    DriveEffects::CoastingDrag(*this, body);
    DriveEffects::BrakeLights(*this);
}

void Motorbike_Controller::SteerHelper() {
    if (InTheAir(Front()) || InTheAir(Rear())) return;
    DriveEffects::FollowYaw(*this, Body(), steerHelper);
}

void Motorbike_Controller::Traction() {
    engine::WheelFrictionCurve curve = Rear().sidewaysFriction;
    curve.stiffness = traction + 1;
    Rear().sidewaysFriction = curve;
}

void Motorbike_Controller::SpeedLimiter() {
    if (DriveEffects::LimitSpeed(*this, Body())) Rear().motorTorque = 0;
}

void Motorbike_Controller::ApplyDownforce() { DriveEffects::ApplyDownforce(*this, Body()); }

void Motorbike_Controller::LeanChassis() {
    engine::GameObject* leaned = chassis.Get();
    if (leaned == nullptr) return;
    // Playback poses the chassis from the recording.
    if (const ReplayManager* replay = ReplayManager::instance.Get(); replay != nullptr && replay->replayState == ReplayManager::ReplayState::Playing)
        return;
    if (const GhostVehicle* ghost = ghost_.Get(gameObject()); ghost != nullptr && ghost->play) return;

    engine::Rigidbody& body = Body();
    engine::Transform& self = transform();
    const engine::Vec3 v = self.InverseTransformDirection(body.velocity());
    const engine::Vec3 w = self.InverseTransformDirection(body.angularVelocity());
    const float side = v.z > 0 ? -1.0f : 1.0f;
    const float target = side * w.y * leanAmount;
    lean = engine::Mathf::Lerp(lean, target, engine::Time::deltaTime() * leanDamping);
    lean = engine::Mathf::Clamp(lean, -maxLeanAngle, maxLeanAngle);

    // The chassis is the drawn body: posing it is for the eye only.
    if (!engine::Renderer::neverDraws()) {
        engine::Transform& drawn = leaned->transform();
        drawn.SetLocalRotation(engine::Euler(0, drawn.localEulerAngles().y, lean));
    }

    // The physical body never rolls. The roll axis is frozen already, so this only
    // catches what the solver lets through; a body that is level is left untouched (a
    // write would teleport it).
    const engine::Vec3 e = self.eulerAngles();
    if (e.z != 0) self.SetRotation(engine::Euler(e.x, e.y, 0));

    const engine::Vec3 scale = self.localScale();
    body.SetCenterOfMass(centerOfMass * scale);
}

}  // namespace Velrun

// Car_Controller, physics step: drive, brakes, steer helper, traction, steering, speed
// limiter and downforce.

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/render/renderer.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/drive_effects.h"

namespace Velrun {
namespace {

constexpr float kHandbrakeEngaged = 0.1f;   // handbrake input from which the foot brake stands aside

}  // namespace

void Car_Controller::Drive() {
    if (!controllable) return;
    if (currentSpeed <= speedLimit) {
        const float torque = reversing ? -engineTorque * brakeInput : engineTorque * motorInput;
        for (engine::WheelCollider* w : DrivenWheels()) w->motorTorque = torque;
    }
    Brake();
    SteerHelper();
    Traction();

    // The steer range halves at twice the top speed.
    currentSteerAngle = engine::Mathf::Lerp(maxSteerAngle, maxSteerAngle * 0.5f, currentSpeed / (2 * topSpeed));
    const float steer = engine::Mathf::Clamp(currentSteerAngle * steerInput, -maxSteerAngle, maxSteerAngle);
    Wheel(0).steerAngle = steer;
    Wheel(1).steerAngle = steer;

    DriveEffects::ReverseAndLimit(*this, maxReverseSpeed);

    // The steering wheel is a drawn part only: a run that never draws leaves it be.
    if (engine::Transform* wheel = steeringWheel.Get(); wheel != nullptr && !engine::Renderer::neverDraws()) {
        const engine::Quat target = transform().rotation() * engine::Euler(10, 0, -2 * Wheel(0).steerAngle);
        wheel->SetRotation(engine::Slerp(wheel->rotation(), target, 5 * engine::Time::deltaTime()));
    }

    if (currentSpeed < speedLimit && motorInput > 0) rigid->AddForce(transform().forward() * boost);
    if (enableSlipstream) DriveEffects::Slipstream(*this, *rigid);
    if (enableNitro) DriveEffects::Nitro(*this, *rigid);
}

void Car_Controller::Brake() {
    const engine::Vec3 forward = transform().forward();
    // Every wheel starts unbraked: the axle that does not drive must not keep a torque
    // the handbrake left on it when the foot brake takes over.
    for (std::size_t i = 0; i < 4; ++i) Wheel(i).brakeTorque = 0;
    if (!reversing && brakeInput > 0 && handbrakeInput < kHandbrakeEngaged) {
        rigid->AddForce(-forward * brakeForce);
        for (engine::WheelCollider* w : DrivenWheels()) {
            w->brakeTorque = brakeTorque * brakeInput;
            w->motorTorque = 0;
        }
    }
    if (handbrakeInput > 0) Wheel(2).brakeTorque = Wheel(3).brakeTorque = handbrakeInput * handbrakeTourque;

    DriveEffects::CoastingDrag(*this, *rigid);
    DriveEffects::BrakeLights(*this);
}

void Car_Controller::SteerHelper() {
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelHit hit;
        Wheel(i).GetGroundHit(hit);
        if (hit.normal == engine::Vec3(0)) return;  // a wheel in the air: nothing to steer against
    }
    // The car turns its velocity with half the helper's share.
    DriveEffects::FollowYaw(*this, *rigid, steerHelper * 0.5f);
}

void Car_Controller::Traction() {
    for (engine::WheelCollider* w : DrivenWheels()) w->sidewaysFriction.stiffness = traction + 1;
}

void Car_Controller::SpeedLimiter() {
    if (!DriveEffects::LimitSpeed(*this, *rigid)) return;
    for (engine::WheelCollider* w : DrivenWheels()) w->motorTorque = 0;
}

void Car_Controller::ApplyDownforce() { DriveEffects::ApplyDownforce(*this, *rigid); }

}  // namespace Velrun

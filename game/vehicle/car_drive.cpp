// Car_Controller, physics step: drive, brakes, steer helper, traction, steering, speed
// limiter and downforce.

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/drive_effects.h"

namespace Velrun {
namespace {

constexpr float kHandbrakeEngaged = 0.1f;   // handbrake input from which the foot brake stands aside
constexpr float kBrakeLightInput = 0.3f;    // brake input that lights the brake lights
constexpr float kMovingForwards = 0.01f;    // m/s of forward speed that still counts as standing
constexpr float kCoastingMinSpeed = 1;      // m/s
constexpr float kSteerHelperMaxYawStep = 10;  // degrees; larger jumps (wraps, teleports) are not followed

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

    if (brakeInput > 0 && velocityDir.z <= kMovingForwards) {
        reversing = true;
        speedLimit = maxReverseSpeed;
    } else {
        reversing = false;
        speedLimit = topSpeed;
    }

    if (engine::Transform* wheel = steeringWheel.Get()) {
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

    if (motorInput == 0 && brakeInput == 0 && engine::Magnitude(rigid->velocity()) > kCoastingMinSpeed)
        rigid->AddForce((velocityDir.z >= kMovingForwards ? -forward : forward) * kCoastingDrag);

    if (engine::GameObject* lights = brakelightGroup.Get()) lights->SetActive(brakeInput > kBrakeLightInput);
}

void Car_Controller::SteerHelper() {
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelHit hit;
        Wheel(i).GetGroundHit(hit);
        if (hit.normal == engine::Vec3(0)) return;  // a wheel in the air: nothing to steer against
    }
    const float yaw = transform().eulerAngles().y;
    if (std::fabs(currentRotation - yaw) < kSteerHelperMaxYawStep) {
        const float turn = (yaw - currentRotation) * steerHelper * 0.5f;
        rigid->SetVelocity(engine::AngleAxis(turn, engine::kVecUp) * rigid->velocity());
    }
    currentRotation = yaw;
}

void Car_Controller::Traction() {
    for (engine::WheelCollider* w : DrivenWheels()) w->sidewaysFriction.stiffness = traction + 1;
}

void Car_Controller::SpeedLimiter() {
    if (currentSpeed <= speedLimit) return;
    rigid->SetVelocity(engine::Normalized(rigid->velocity()) * (speedLimit / SpeedFactor()));
    for (engine::WheelCollider* w : DrivenWheels()) w->motorTorque = 0;
}

void Car_Controller::ApplyDownforce() {
    rigid->AddForce(-transform().up() * downforce * engine::Magnitude(rigid->velocity()));
}

}  // namespace Velrun

/*
 * Drives a four-wheel car from its stored throttle, brake, handbrake and steer inputs. Start
 * checks the parts and sets ready_, without which Update and FixedUpdate do nothing. Each physics
 * step measures the speed first, because the torque, steering range and speed cap that follow all
 * use that reading, and then adds downforce and anti-roll forces. Update measures again and moves
 * the visual wheels onto their colliders.
 */
#include "game/standins/vehicle_physics_car.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"
#include "game/standins/vehicle_physics_settings.h"
#include "game/vehicle/car_controller.h"

namespace Velrun {
namespace {

constexpr float kStanding = 0.5f;  // m/s: below this the brake pedal selects reverse

}  // namespace

// ready_, body_ and forwardSpeed_ are left out because Start and ReadSpeed fill them at run time.
void VehiclePhysicsCar::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "canControl", canControl);
    engine::Field(v, "externalController", externalController);
    engine::Field(v, "speed", speed);
    engine::Field(v, "maxspeed", maxspeed);
    engine::Field(v, "currentGear", currentGear);
    engine::Field(v, "throttleInput", throttleInput);
    engine::Field(v, "brakeInput", brakeInput);
    engine::Field(v, "handbrakeInput", handbrakeInput);
    engine::Field(v, "steerInput", steerInput);
    engine::Field(v, "wheelColliders", wheelColliders);
    engine::Field(v, "wheelModels", wheelModels);
    engine::Field(v, "centerOfMass", centerOfMass);
    engine::Field(v, "engineTorque", engineTorque);
    engine::Field(v, "brakeTorque", brakeTorque);
    engine::Field(v, "handbrakeTorque", handbrakeTorque);
    engine::Field(v, "maxSteerAngle", maxSteerAngle);
    engine::Field(v, "highspeedSteerAngle", highspeedSteerAngle);
    engine::Field(v, "maxReverseSpeed", maxReverseSpeed);
    engine::Field(v, "antiRollStiffness", antiRollStiffness);
    engine::Field(v, "downforce", downforce);
    engine::Field(v, "numberOfGears", numberOfGears);
}

float VehiclePhysicsCar::UnitsPerMetrePerSecond() const {
    return VehiclePhysicsSettings::units == VehiclePhysicsSettings::Units::MPH ? Car_Controller::kMphPerMetrePerSecond
                                                                               : Car_Controller::kKphPerMetrePerSecond;
}

void VehiclePhysicsCar::Start() {
    // Cleared first, so the early return below leaves the car switched off.
    ready_.value = false;
    body_ = GetComponent<engine::Rigidbody>();
    const bool wheelsSet = wheelColliders.size() == 4 &&
                           std::all_of(wheelColliders.begin(), wheelColliders.end(), [](const auto& w) { return static_cast<bool>(w); });
    if (!body_ || !wheelsSet) {
        engine::Log::Error("VehiclePhysicsCar on '" + gameObject().name + "' needs a Rigidbody on its object and four wheelColliders " +
                           "(FL, FR, RL, RR); it has " + (body_ ? "a" : "no") + " Rigidbody and " +
                           std::to_string(wheelColliders.size()) + " wheel entries. The car will not drive");
        return;
    }
    body_->SetCenterOfMass(centerOfMass);
    ready_.value = true;
}

// speed is the length of the whole velocity, sideways and vertical motion included, in display
// units; forwardSpeed_ is signed and stays in m/s.
void VehiclePhysicsCar::ReadSpeed() {
    const engine::Vec3 velocity = body_->velocity();
    forwardSpeed_ = engine::Dot(velocity, transform().forward());
    speed = engine::Magnitude(velocity) * UnitsPerMetrePerSecond();
    // With maxspeed 240 and six gears, a speed of 120 gives 1 + 3 = gear 4, while 240 gives 7 and
    // is clamped to 6. The inner max keeps the clamp's upper bound from falling below its lower
    // one.
    if (forwardSpeed_ < -kStanding) currentGear = -1;
    else if (engine::Magnitude(velocity) <= kStanding) currentGear = 0;
    else currentGear = std::clamp(1 + static_cast<int>(speed / maxspeed * static_cast<float>(numberOfGears)), 1, std::max(numberOfGears, 1));
}

void VehiclePhysicsCar::Update() {
    if (!ready_.value || !body_) return;
    ReadSpeed();
    // The shorter list ends the loop and empty handles are skipped, so a car may have fewer models
    // than wheels.
    for (std::size_t i = 0; i < wheelModels.size() && i < wheelColliders.size(); ++i) {
        engine::Transform* model = wheelModels[i].Get();
        const engine::WheelCollider* wheel = wheelColliders[i].Get();
        if (model == nullptr || wheel == nullptr) continue;
        engine::Vec3 position;
        engine::Quat rotation;
        wheel->GetWorldPose(position, rotation);
        model->SetPositionAndRotation(position, rotation);
    }
}

void VehiclePhysicsCar::FixedUpdate() {
    if (!ready_.value || !body_) return;
    ReadSpeed();
    ApplyInputs();
    LimitSpeed();
    engine::Rigidbody& body = *body_;
    // Pushes along the car's own down axis, not the world's: at 20 m/s a downforce of 30 gives 600
    // N.
    body.AddForce(-transform().up() * downforce * engine::Magnitude(body.velocity()));
    Car_Controller::AntiRollBar(body, *wheelColliders[0], *wheelColliders[1], antiRollStiffness);
    Car_Controller::AntiRollBar(body, *wheelColliders[2], *wheelColliders[3], antiRollStiffness);
}

void VehiclePhysicsCar::ApplyInputs() {
    const bool control = canControl;
    const float throttle = control ? engine::Mathf::Clamp01(throttleInput) : 0.0f;
    const float brake = control ? engine::Mathf::Clamp01(brakeInput) : 0.0f;
    const float handbrake = control ? engine::Mathf::Clamp01(handbrakeInput) : 0.0f;
    const float steer = control ? engine::Mathf::Clamp(steerInput, -1, 1) : 0.0f;

    // The brake pedal brakes while rolling forwards and reverses from a standstill.
    const bool reverse = brake > 0 && forwardSpeed_ <= kStanding;
    // Reverse also holds while the car already rolls backwards, and the pedal then overrides the
    // throttle: brake 0.6 gives -500 * 0.6 = -300 N·m per wheel.
    float torque = reverse ? -engineTorque * brake : engineTorque * throttle;
    const float limit = reverse ? maxReverseSpeed : maxspeed;
    // Only the drive torque is cut at the limit; braking and steering still work.
    if (speed >= limit) torque = 0;
    const float footBrake = reverse ? 0.0f : brakeTorque * brake;
    // At 120 of 240 the range is halfway between 35 and 12 degrees, 23.5, so a steer input of 0.5
    // turns the front wheels 11.75 degrees.
    const float range = engine::Mathf::Lerp(maxSteerAngle, highspeedSteerAngle, speed / maxspeed);
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelCollider& wheel = *wheelColliders[i];
        wheel.motorTorque = torque;
        wheel.brakeTorque = footBrake;
        // The stronger brake wins instead of the two adding up: both fully applied give 5000 N·m
        // at the rear, not 7500.
        if (i >= 2) wheel.brakeTorque = std::max(footBrake, handbrake * handbrakeTorque);
        else wheel.steerAngle = range * steer;
    }
}

// Shortens the velocity to the limit but keeps its direction. The limit is converted back to m/s
// first, and the test for zero speed keeps a standing car from being normalised.
void VehiclePhysicsCar::LimitSpeed() {
    const float limit = forwardSpeed_ < 0 ? maxReverseSpeed : maxspeed;
    if (speed <= limit || speed <= 0) return;
    engine::Rigidbody& body = *body_;
    body.SetVelocity(engine::Normalized(body.velocity()) * (limit / UnitsPerMetrePerSecond()));
}

}  // namespace Velrun

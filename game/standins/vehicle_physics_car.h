#pragma once
// VehiclePhysicsCar: the car controller of the vehicle-physics package, seen from the
// game. The game touches only the members of the first group (control flag, external
// controller flag, speed, maximum speed, gear and the four inputs); the rest is the
// package's own drive, which this stand-in builds from the game's car pieces: all four
// wheels drive and brake, the front ones steer with a range that narrows with speed,
// the rear ones take the handbrake, anti-roll bars keep the body level, and the speed
// is held at maxspeed.
//
// It reads no devices: the player input (while externalController is clear) and the AI
// (which sets it) write the inputs. While canControl is clear the car coasts with no
// torque, brake or steer. Without its Rigidbody or four wheel colliders it logs one
// error at its first frame and leaves every field alone.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace Velrun {

class VehiclePhysicsCar : public engine::Behaviour {
    ENGINE_COMPONENT(VehiclePhysicsCar)
public:
    // --- what the game reads and writes ---
    bool canControl = true;           // the control flag: inputs move the car only while set
    bool externalController = false;  // inputs come from the AI or a playback, not from the player
    float speed = 0;                  // current speed, in the package's units (VehiclePhysicsSettings::units)
    float maxspeed = 240;             // top speed, same units
    int currentGear = 0;              // 1.. forward by speed, -1 reversing, 0 standing
    float throttleInput = 0;  // 0..1
    float brakeInput = 0;     // 0..1
    float handbrakeInput = 0; // 0..1
    float steerInput = 0;     // -1 (left) .. +1 (right)

    // --- the package's own tuning ---
    std::vector<engine::Handle<engine::WheelCollider>> wheelColliders;  // FL, FR, RL, RR
    std::vector<engine::Handle<engine::Transform>> wheelModels;         // visual wheels in the same order; optional
    engine::Vec3 centerOfMass{0, 0, 0};  // m, body frame
    float engineTorque = 500;        // N·m per wheel at full throttle (all four drive)
    float brakeTorque = 2500;        // N·m per wheel at full brake
    float handbrakeTorque = 5000;    // N·m per rear wheel at full handbrake
    float maxSteerAngle = 35;        // degrees at standstill
    float highspeedSteerAngle = 12;  // degrees at maxspeed
    float maxReverseSpeed = 30;      // package units
    float antiRollStiffness = 6000;  // N per unit of travel difference across an axle
    float downforce = 30;            // N per m/s of speed
    int numberOfGears = 6;

    void Reflect(engine::FieldVisitor& v) override;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    float UnitsPerMetrePerSecond() const;
    void ReadSpeed();
    void ApplyInputs();
    void LimitSpeed();

    engine::RuntimeOnly<bool> ready_;
    engine::Handle<engine::Rigidbody> body_;
    float forwardSpeed_ = 0;  // m/s along the body's forward axis
};

}  // namespace Velrun

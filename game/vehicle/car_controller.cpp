// Car_Controller: reflection, set-up, the per-frame pass and the physics-step order.
// Drive and brakes: car_drive.cpp; anti-roll bars: car_anti_roll.cpp.

#include "game/vehicle/car_controller.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/race/drift_point_controller.h"
#include "game/race/race_manager.h"
#include "game/vehicle/drive_effects.h"

namespace Velrun {

// Names are passed exactly as the members are spelled, "handbrakeTourque" included. ready_ is not
// among them, so readiness comes from Start and not from field data.
void Car_Controller::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "_propulsion", _propulsion);
    engine::Field(v, "_speedUnit", _speedUnit);
    engine::Field(v, "FL_Wheel", FL_Wheel);
    engine::Field(v, "FR_Wheel", FR_Wheel);
    engine::Field(v, "RL_Wheel", RL_Wheel);
    engine::Field(v, "RR_Wheel", RR_Wheel);
    engine::Field(v, "wheeltransformList", wheeltransformList);
    engine::Field(v, "FL_WheelCollider", FL_WheelCollider);
    engine::Field(v, "FR_WheelCollider", FR_WheelCollider);
    engine::Field(v, "RL_WheelCollider", RL_WheelCollider);
    engine::Field(v, "RR_WheelCollider", RR_WheelCollider);
    engine::Field(v, "wheelcolliderList", wheelcolliderList);
    engine::Field(v, "wheelsComponent", wheelsComponent);
    engine::Field(v, "engineTorque", engineTorque);
    engine::Field(v, "brakeTorque", brakeTorque);
    engine::Field(v, "handbrakeTourque", handbrakeTourque);
    engine::Field(v, "maxSteerAngle", maxSteerAngle);
    engine::Field(v, "topSpeed", topSpeed);
    engine::Field(v, "boost", boost);
    engine::Field(v, "currentSpeed", currentSpeed);
    engine::Field(v, "maxReverseSpeed", maxReverseSpeed);
    engine::Field(v, "currentSteerAngle", currentSteerAngle);
    engine::Field(v, "brakeForce", brakeForce);
    engine::Field(v, "numberOfGears", numberOfGears);
    engine::Field(v, "currentGear", currentGear);
    engine::Field(v, "gearSpeeds", gearSpeeds);
    engine::Field(v, "rigid", rigid);
    engine::Field(v, "centerOfMass", centerOfMass);
    engine::Field(v, "antiRollAmount", antiRollAmount);
    engine::Field(v, "downforce", downforce);
    engine::Field(v, "steerHelper", steerHelper);
    engine::Field(v, "traction", traction);
    engine::Field(v, "forwardSlipLimit", forwardSlipLimit);
    engine::Field(v, "sidewaySlipLimit", sidewaySlipLimit);
    engine::Field(v, "engineAudioSource", engineAudioSource);
    engine::Field(v, "nitroAudioSource", nitroAudioSource);
    engine::Field(v, "engineSound", engineSound);
    engine::Field(v, "nitroSound", nitroSound);
    engine::Field(v, "crashSounds", crashSounds);
    engine::Field(v, "controllable", controllable);
    engine::Field(v, "reversing", reversing);
    engine::Field(v, "enableSlipstream", enableSlipstream);
    engine::Field(v, "enableNitro", enableNitro);
    engine::Field(v, "usingNitro", usingNitro);
    engine::Field(v, "onPenaltySurface", onPenaltySurface);
    engine::Field(v, "brakelightGroup", brakelightGroup);
    engine::Field(v, "steeringWheel", steeringWheel);
    engine::Field(v, "speedLimit", speedLimit);
    engine::Field(v, "velocityDir", velocityDir);
    engine::Field(v, "currentRotation", currentRotation);
    engine::Field(v, "topspeedCache", topspeedCache);
    engine::Field(v, "slipstreamRayHeight", slipstreamRayHeight);
    engine::Field(v, "slipstreamRayLength", slipstreamRayLength);
    engine::Field(v, "slipstreamStrength", slipstreamStrength);
    engine::Field(v, "nitroStrength", nitroStrength);
    engine::Field(v, "addedNitroSpeed", addedNitroSpeed);
    engine::Field(v, "nitroRegenerationRate", nitroRegenerationRate);
    engine::Field(v, "nitroDepletionRate", nitroDepletionRate);
    engine::Field(v, "nitroCapacity", nitroCapacity);
    engine::Field(v, "nitroAddedSpeed", nitroAddedSpeed);
    engine::Field(v, "nitroTopSpeed", nitroTopSpeed);
    engine::Field(v, "nitroGroup", nitroGroup);
    engine::Field(v, "motorInput", motorInput);
    engine::Field(v, "brakeInput", brakeInput);
    engine::Field(v, "steerInput", steerInput);
    engine::Field(v, "handbrakeInput", handbrakeInput);
}

// Stores the rounded speed as well as returning it, so a call also changes currentSpeed. Halves go
// to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
float Car_Controller::CalculateSpeed() {
    currentSpeed = engine::Mathf::RoundHalfEven(engine::Magnitude(rigid->velocity()) * SpeedFactor());
    return std::fabs(currentSpeed);
}

// Turns the world velocity into the car's own axes, so forward and sideways motion can be told
// apart whatever the heading.
engine::Vec3 Car_Controller::CalculateVelocityDirection() const { return transform().InverseTransformDirection(rigid->velocity()); }

// Finds the body and wheels, applies the race set-up and only then marks the car ready. Either
// early return leaves ready_ false, which keeps Update and FixedUpdate from touching parts that
// were not found.
void Car_Controller::Start() {
    ready_.value = false;
    rigid = GetComponent<engine::Rigidbody>();
    if (!rigid) {
        engine::Log::Error("Car_Controller on '" + gameObject().name + "' needs a Rigidbody on its object; the car will not drive");
        return;
    }
    if (!SetUpWheels()) return;
    rigid->SetCenterOfMass(centerOfMass);
    rigid->drag = 0.01f;
    rigid->angularDrag = 0;
    // Relies on SetUpWheels having filled wheelsComponent with four non-null entries.
    for (const engine::Handle<Wheels>& w : wheelsComponent) w->SetupWheelCollider(kRaceWheelMass, kRaceSpring, kRaceDamper);
    // The race type is read once, here, so RaceManager::instance has to be set before this car
    // starts. Without a race manager, or in another race type, the car keeps its own steering
    // help, traction and propulsion.
    if (RaceManager* race = RaceManager::instance.Get(); race != nullptr && race->_raceType == RaceManager::RaceType::Drift) {
        steerHelper = 0;
        traction = 0;
        // DrivenWheels picks the wheels from this field, so a front-driven car gets its power at
        // the rear in a drift race.
        if (_propulsion == Propulsion::FWD) {
            _propulsion = Propulsion::RWD;
            engine::Log::Info("Setting propulsion to RWD for the drift race");
        }
    }

    DriveEffects::BuildGearTable(*this, "Car_Controller on '" + gameObject().name + "': ");

    DriveEffects::SetUpAudio(*this);
    DriveEffects::SetUpParts(*this);
    // Set last, after the gear table, audio and parts have been set up.
    ready_.value = true;
}

// Rebuilds the three wheel lists in the fixed order FL, FR, RL, RR, so one index means the same
// wheel in each list. The rest of the class counts on this: 0 and 1 form the front axle, 2 and 3
// the rear. Returns false at the first wheel that lacks a collider or a Wheels component.
bool Car_Controller::SetUpWheels() {
    // Pointers to the member handles let one loop serve the four separately named wheels; kFields
    // must keep the same order so that errors name the right field.
    const std::array<engine::Handle<engine::Transform>*, 4> nodes{&FL_Wheel, &FR_Wheel, &RL_Wheel, &RR_Wheel};
    const std::array<engine::Handle<engine::WheelCollider>*, 4> colliders{&FL_WheelCollider, &FR_WheelCollider, &RL_WheelCollider,
                                                                          &RR_WheelCollider};
    static constexpr std::array<std::string_view, 4> kFields{"FL_WheelCollider", "FR_WheelCollider", "RL_WheelCollider",
                                                             "RR_WheelCollider"};
    // The lists are reflected and may already hold entries; without clearing, the new wheels would
    // land behind them and the indices would be off.
    wheeltransformList.clear();
    wheelcolliderList.clear();
    wheelsComponent.clear();
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelCollider* collider = colliders[i]->Get();
        if (collider == nullptr) {
            engine::Log::Error("Car_Controller on '" + gameObject().name + "': " + std::string(kFields[i]) +
                               " is not set; assign the wheel's WheelCollider. The car will not drive");
            return false;
        }
        Wheels* wheels = collider->GetComponent<Wheels>();
        if (wheels == nullptr) {
            engine::Log::Error("Car_Controller on '" + gameObject().name + "': the " + std::string(kFields[i]) + " object '" +
                               collider->gameObject().name + "' has no Wheels component; add one. The car will not drive");
            return false;
        }
        // The drawn node is not checked, as the car can drive without it; WheelAllignment skips
        // empty ones.
        wheeltransformList.push_back(*nodes[i]);
        wheelcolliderList.emplace_back(collider);
        wheelsComponent.emplace_back(wheels);
    }
    return true;
}

// Per-frame pass: gears, engine sound, wheel visuals and slip flags, then the state that other
// code reads.
void Car_Controller::Update() {
    if (!ready_.value || !rigid) return;
    // A car changes up only while its front-left wheel rolls forwards.
    DriveEffects::ShiftGears(*this, Wheel(0).rpm());
    DriveEffects::EngineSound(*this);
    WheelAllignment();
    WheelSpin();
    // Applies only to cars that have the drift component. The rear left wheel alone decides, and
    // the sign of the slip is dropped so that slides to both sides count: with a limit of 0.4, a
    // slip of -0.5 is a drift.
    if (auto* drift = drift_.Get(gameObject())) {
        engine::WheelHit hit;
        Wheel(2).GetGroundHit(hit);
        drift->drifting = std::fabs(hit.sidewaysSlip) > sidewaySlipLimit;
    }
    // The rear right wheel alone decides whether the car counts as being on a penalty surface.
    onPenaltySurface = wheelsComponent[3]->wheelOnPenaltySurface;
    // Refreshed at the end, so the steps above run before this frame's speed is stored.
    // AntiRollBars compares the stored value with its minimum speed for the yaw torque.
    currentSpeed = CalculateSpeed();
}

void Car_Controller::WheelAllignment() {
    // Drawn parts only: a run that never draws has nobody to show them to.
    if (engine::Renderer::neverDraws()) return;
    for (std::size_t i = 0; i < 4; ++i) {
        engine::Transform* node = wheeltransformList[i].Get();
        if (node == nullptr) continue;
        engine::Vec3 position;
        engine::Quat rotation;
        // The collider supplies the pose and the drawn node only follows it, so moving the node
        // has no effect on the wheel physics.
        Wheel(i).GetWorldPose(position, rotation);
        node->SetPositionAndRotation(position, rotation);
    }
}

void Car_Controller::WheelSpin() {
    for (std::size_t i = 0; i < 4; ++i) {
        engine::WheelHit hit;
        Wheel(i).GetGroundHit(hit);
        // Written each frame in both directions, so the flag clears once both slips fall below
        // their limits. Reaching a limit exactly is enough here, whereas the drift test in Update
        // needs more than the limit.
        wheelsComponent[i]->shouldEmit = std::fabs(hit.forwardSlip) >= forwardSlipLimit || std::fabs(hit.sidewaysSlip) >= sidewaySlipLimit;
    }
}

// Runs the drive, speed limit, downforce and anti-roll steps in that order. velocityDir is taken
// afterwards, so it includes any change those steps made directly to the body's velocity.
void Car_Controller::FixedUpdate() {
    if (!ready_.value || !rigid) return;
    Drive();
    SpeedLimiter();
    ApplyDownforce();
    AntiRollBars();
    velocityDir = CalculateVelocityDirection();
}

void Car_Controller::OnCollisionEnter(const engine::Collision& collision) { DriveEffects::PlayCrashSounds(*this, collision); }

// Returns exactly two wheels: 0 and 1 for FWD, 2 and 3 for any other propulsion value. Since the
// field is read on each call, the switch made in Start for drift races takes effect without
// further work.
std::array<engine::WheelCollider*, 2> Car_Controller::DrivenWheels() const {
    return _propulsion == Propulsion::FWD ? std::array{&Wheel(0), &Wheel(1)} : std::array{&Wheel(2), &Wheel(3)};
}

}  // namespace Velrun

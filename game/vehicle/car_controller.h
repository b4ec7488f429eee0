#pragma once
// Car_Controller: the drive component of a four-wheeled racer built on the game's own
// physics. It sits on the racer's root next to the Rigidbody and drives four wheel
// colliders (front left, front right, rear left, rear right), each with a Wheels
// component on its object. It reads no devices: the player input, the AI driver and
// replay/ghost playback write motorInput, brakeInput, steerInput, handbrakeInput and
// usingNitro; the race switches `controllable`.
//
// Lifecycle and where each step lives:
//   Start        set-up: body, wheel lists and suspensions, drift-race set-up, gear
//                table, audio, nitro and brake-light groups (car_controller.cpp)
//   Update       gears and engine sound, wheel visuals, wheel slip flags, drift flag,
//                penalty surface, speed read-out (car_controller.cpp)
//   FixedUpdate  Drive (brake, steer helper, traction, steering, reverse, steering
//                wheel, boost, slipstream, nitro), SpeedLimiter, ApplyDownforce
//                (car_drive.cpp), AntiRollBars (car_anti_roll.cpp), velocityDir
//   OnCollisionEnter  crash sounds
// What the car does exactly as the motorbike (sound and part set-up, gears, reversing
// and the speed limit, coasting drag, the steer helper's turn, the limiter, downforce,
// nitro, slipstream, engine and crash sounds) is written once in drive_effects.h.
//
// Speeds compared with topSpeed are in the display unit of _speedUnit (m/s × 2.237 for
// MPH, × 3.6 for KPH). Without its Rigidbody, a wheel collider or a Wheels component
// the car logs one error at its first frame and then does nothing, leaving its fields
// as they are.

#include <array>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/component_memo.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/vehicle/wheels.h"

namespace Velrun {

class DriftPointController;

class Car_Controller : public engine::Behaviour {
    ENGINE_COMPONENT(Car_Controller)
public:
    enum class Propulsion { RWD = 0, FWD = 1 };  // the driven (and braked) axle
    friend constexpr auto EnumNames(Propulsion) { return std::to_array<std::string_view>({"RWD", "FWD"}); }
    enum class SpeedUnit { MPH = 0, KPH = 1 };
    friend constexpr auto EnumNames(SpeedUnit) { return std::to_array<std::string_view>({"MPH", "KPH"}); }

    static constexpr float kMphPerMetrePerSecond = 2.237f;
    static constexpr float kKphPerMetrePerSecond = 3.6f;
    static constexpr float kRaceWheelMass = 50;        // kg, set on every wheel at set-up
    static constexpr float kRaceSpring = 25000;        // N/m
    static constexpr float kRaceDamper = 2000;         // N·s/m
    static constexpr float kYawTorque = 5000;          // N·m at full steer and full throttle, both rear wheels down
    static constexpr float kYawTorqueMinSpeed = 5;     // display unit

    Propulsion _propulsion = Propulsion::RWD;
    SpeedUnit _speedUnit = SpeedUnit::MPH;
    engine::Handle<engine::Transform> FL_Wheel, FR_Wheel, RL_Wheel, RR_Wheel;  // visual wheels
    std::vector<engine::Handle<engine::Transform>> wheeltransformList;           // FL, FR, RL, RR after set-up
    engine::Handle<engine::WheelCollider> FL_WheelCollider, FR_WheelCollider, RL_WheelCollider, RR_WheelCollider;
    std::vector<engine::Handle<engine::WheelCollider>> wheelcolliderList;  // FL, FR, RL, RR after set-up
    std::vector<engine::Handle<Wheels>> wheelsComponent;                   // the Wheels on each collider's object
    float engineTorque = 800;       // N·m per driven wheel at full throttle
    float brakeTorque = 2000;       // N·m per driven wheel at full brake
    float handbrakeTourque = 6000;  // N·m per rear wheel at full handbrake
    float maxSteerAngle = 30;       // degrees, front wheels
    float topSpeed = 150;           // display unit; raised while nitro burns
    float boost = 100;              // N forward while accelerating below the limit
    float currentSpeed = 0;         // display unit, whole numbers, never negative
    float maxReverseSpeed = 75;     // display unit
    float currentSteerAngle = 0;    // degrees: the speed-dependent steer range
    float brakeForce = 15000;       // N against the travel while braking
    int numberOfGears = 6;
    int currentGear = 0;            // 1 .. numberOfGears - 1 after set-up
    std::vector<float> gearSpeeds;  // display unit; gear g covers entry g-1 .. entry g
    engine::Handle<engine::Rigidbody> rigid;
    engine::Vec3 centerOfMass{0, 0, 0};  // m, body frame
    float antiRollAmount = 8000;    // N per unit of travel difference across an axle
    float downforce = 50;           // N per m/s of speed
    float steerHelper = 0.8f;       // share of each yaw change given to the velocity (halved)
    float traction = 0.5f;          // driven wheels' sideways-friction stiffness minus 1
    float forwardSlipLimit = 0.4f;  // forward slip at which a wheel skids
    float sidewaySlipLimit = 0.35f; // rad of sideways slip at which a wheel skids
    engine::Handle<engine::AudioSource> engineAudioSource, nitroAudioSource;
    engine::AssetRef<engine::AudioClip> engineSound, nitroSound;
    std::vector<engine::AssetRef<engine::AudioClip>> crashSounds;
    bool controllable = false;      // drive, steer and brake act only while set; the race sets it at "GO!"
    bool reversing = false;         // the brake input drives the car backwards
    bool enableSlipstream = false;
    bool enableNitro = false;
    bool usingNitro = false;        // nitro request from the driver
    bool onPenaltySurface = false;  // the rear-right wheel is on a penalty surface (no drift points)
    engine::Handle<engine::GameObject> brakelightGroup;  // optional
    engine::Handle<engine::Transform> steeringWheel;     // optional
    float speedLimit = 0;           // display unit: drive stops and the velocity is clamped above it
    engine::Vec3 velocityDir{0, 0, 0};  // m/s in the body's frame, refreshed every physics step
    float currentRotation = 0;      // degrees: body yaw at the last steer-helper pass
    float topspeedCache = 0;        // the configured top speed, kept while nitro raises topSpeed
    float slipstreamRayHeight = 0;  // m above the body origin
    float slipstreamRayLength = 20; // m
    float slipstreamStrength = 2.5f;  // m/s² while following another racer
    float nitroStrength = 5;        // m/s² while nitro burns
    float addedNitroSpeed = 25;     // reserved
    float nitroRegenerationRate = 0.1f;  // tank per second while not requested
    float nitroDepletionRate = 0.25f;    // tank per second while burning
    float nitroCapacity = 1;        // 0 empty .. 1 full
    float nitroAddedSpeed = 20;     // display unit added to the top speed while burning
    float nitroTopSpeed = 0;        // topSpeed + nitroAddedSpeed, at set-up
    engine::Handle<engine::GameObject> nitroGroup;  // nitro particle systems among its children; optional
    float motorInput = 0;           // throttle 0..1
    float brakeInput = 0;           // 0..1
    float steerInput = 0;           // -1 (left) .. +1 (right)
    float handbrakeInput = 0;       // 0..1

    void Reflect(engine::FieldVisitor& v) override;

    // The speed read-out in the display unit, rounded with halves to even; stored in
    // currentSpeed.
    float CalculateSpeed();
    // The body's velocity in its own frame, m/s.
    engine::Vec3 CalculateVelocityDirection() const;
    // m/s to the display unit.
    static float SpeedFactor(SpeedUnit unit) { return unit == SpeedUnit::KPH ? kKphPerMetrePerSecond : kMphPerMetrePerSecond; }
    float SpeedFactor() const { return SpeedFactor(_speedUnit); }

    // Per frame.
    void WheelAllignment();
    void WheelSpin();
    // Per physics step.
    void Drive();
    void Brake();
    void SteerHelper();
    void Traction();
    void SpeedLimiter();
    void ApplyDownforce();
    void AntiRollBars();

    // One anti-roll bar between two wheels of an axle: pushes the more extended side
    // down and the more compressed side up by stiffness (N) per unit of travel
    // difference. Returns how many of the two wheels are grounded. Shared with the
    // vehicle-physics package's cars.
    static int AntiRollBar(engine::Rigidbody& body, const engine::WheelCollider& left, const engine::WheelCollider& right,
                           float stiffness);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    bool SetUpWheels();
    // The driven axle's two wheels: front for FWD, rear for RWD.
    std::array<engine::WheelCollider*, 2> DrivenWheels() const;
    engine::WheelCollider& Wheel(std::size_t i) const { return *wheelcolliderList[i]; }

    engine::RuntimeOnly<bool> ready_;  // set-up found everything the car needs
    // Asked every frame; outside drift races the answer is none.
    engine::ComponentMemo<DriftPointController> drift_;
};

}  // namespace Velrun

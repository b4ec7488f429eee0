#pragma once
// Motorbike_Controller: the drive component of a two-wheeled racer, on the racer's root
// next to its Rigidbody. It reads no devices: the player input, the AI driver and
// replay/ghost playback write motorInput, brakeInput, steerInput and usingNitro, and the
// race switches `controllable`. The HUD reads currentSpeed, currentGear, nitroCapacity.
//
// Set-up runs on the first frame (Start). Every frame (Update): gears and engine sound,
// wheel-skid flags, wheel visuals, speed read-out. Every physics step (FixedUpdate):
// drive with brake, steer help, traction, reversing, boost, slipstream and nitro; then
// the speed limiter, wheel visuals, downforce and the chassis lean. The physical body
// never rolls (its roll axis is frozen); only the chassis node is drawn leaning.
//
// Required content: the Rigidbody on this object, both wheel colliders and a `Wheels`
// on each collider's object. Without the body or a collider the component logs an
// error naming what is missing and switches itself off.
//
// Implementation: motorbike_controller.cpp (set-up, per frame, speed read-out),
// motorbike_ride.cpp (the physics step); what the car does exactly the same (set-up of
// sounds and parts, gears, reversing, coasting drag, steer helper turn, limiter,
// downforce, nitro, slipstream, engine and crash sounds) is in drive_effects.h.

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
class GhostVehicle;

class Motorbike_Controller : public engine::Behaviour {
    ENGINE_COMPONENT(Motorbike_Controller)
public:
    enum class SpeedUnit { MPH = 0, KPH = 1 };
    friend constexpr auto EnumNames(SpeedUnit) { return std::to_array<std::string_view>({"MPH", "KPH"}); }

    // Display units per m/s (single-precision; 2.237, not 2.23694).
    static float SpeedFactor(SpeedUnit unit) { return unit == SpeedUnit::KPH ? 3.6f : 2.237f; }

    // Wheels
    SpeedUnit _speedUnit = SpeedUnit::MPH;  // unit of every speed in this component
    engine::Handle<engine::Transform> frontWheelTransform;  // visual front wheel
    engine::Handle<engine::Transform> rearWheelTransform;   // visual rear wheel
    std::vector<engine::Handle<engine::Transform>> wheeltransformList;  // set-up: [front, rear]
    engine::Handle<engine::WheelCollider> frontWheelCollider;  // steered wheel
    engine::Handle<engine::WheelCollider> rearWheelCollider;   // driven and braked wheel
    std::vector<engine::Handle<engine::WheelCollider>> wheelcolliderList;  // set-up: [front, rear]
    std::vector<engine::Handle<Wheels>> wheelsComponent;  // set-up: the Wheels on each collider, [front, rear]
    float forwardSlipLimit = 0.4f;   // |forward slip| at or above which a wheel skids
    float sidewaySlipLimit = 0.35f;  // |sideways slip| (rad) at or above which a wheel skids

    // Engine, brakes, steering and gears
    float engineTorque = 1000;   // N·m on the rear wheel at full throttle
    float brakeTorque = 1000;    // N·m on the rear wheel at full brake
    float maxSteerAngle = 30;    // degrees, front wheel limit
    float topSpeed = 150;        // display unit; raised while nitro burns
    float boost = 2000;          // N forward while accelerating below the limit
    float currentSpeed = 0;      // display unit, whole numbers
    float currentSteerAngle = 0; // degrees, the speed-dependent steer range of this step
    float brakeForce = 8000;     // N retarding while braking
    int numberOfGears = 6;
    int currentGear = 0;         // index into gearSpeeds; 1 after set-up
    std::vector<float> gearSpeeds;  // display unit; built at set-up

    // Body and handling
    engine::Handle<engine::Rigidbody> rigid;  // found at set-up
    engine::Vec3 centerOfMass{0, 0, 0};  // m, body frame before scaling
    float downforce = 100;       // N per m/s of speed
    float leanAmount = 60;       // degrees of lean per rad/s of yaw rate
    float maxLeanAngle = 40;     // degrees
    float leanDamping = 2.5f;    // 1/s: how fast the lean follows its target
    float steerHelper = 0.5f;    // share of each yaw change also turned into the velocity
    float traction = 0.5f;       // rear sideways-friction stiffness minus 1
    float lean = 0;              // degrees, current visual lean (negative leans right)

    // Audio
    engine::Handle<engine::AudioSource> engineAudioSource;  // engine loop
    engine::Handle<engine::AudioSource> nitroAudioSource;   // nitro loop
    engine::AssetRef<engine::AudioClip> engineSound;
    engine::AssetRef<engine::AudioClip> nitroSound;
    std::vector<engine::AssetRef<engine::AudioClip>> crashSounds;

    // State flags and parts
    bool controllable = false;      // drive, steer and brake act only while set; the race sets it at "GO!"
    bool reversing = false;         // the brake input drives the bike backwards
    bool enableSlipstream = false;
    bool enableNitro = false;
    bool usingNitro = false;        // nitro request from the driver
    engine::Handle<engine::GameObject> chassis;          // visual body that leans; optional
    engine::Handle<engine::GameObject> handlebars;       // follow the steer angle; optional
    engine::Handle<engine::GameObject> brakelightGroup;  // shown while braking; optional
    float speedLimit = 0;           // display unit: above it drive stops and the velocity is clamped
    engine::Vec3 velocityDir{0, 0, 0};  // m/s, body frame, refreshed every physics step
    float currentRotation = 0;      // degrees, body yaw at the last steer-help pass
    float topspeedCache = 0;        // display unit: the configured top speed while nitro raises topSpeed

    // Slipstream and nitro
    float slipstreamRayHeight = 0;     // m above the body origin
    float slipstreamRayLength = 20;    // m
    float slipstreamStrength = 2.5f;   // m/s² of pull
    float nitroStrength = 5;           // m/s² while burning
    float nitroRegenerationRate = 0.1f;  // tank per second while not requested
    float nitroDepletionRate = 0.25f;    // tank per second while burning
    float nitroCapacity = 1;           // 0 = empty, 1 = full
    float nitroAddedSpeed = 20;        // display unit added to the top speed while burning
    float nitroTopSpeed = 0;           // display unit; topSpeed + nitroAddedSpeed at set-up
    engine::Handle<engine::GameObject> nitroGroup;  // parent of the nitro particle systems; optional

    // Inputs, written by the drivers (never negative throttle or brake)
    float motorInput = 0;   // throttle 0..1
    float brakeInput = 0;   // 0..1
    float steerInput = 0;   // -1 (full left) .. +1 (full right)

    void Reflect(engine::FieldVisitor& v) override;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // The speed read-out: |velocity| × unit factor rounded with halves to even; stored
    // in currentSpeed, and its absolute value returned.
    float CalculateSpeed();
    // The rigid body's velocity in the body's own frame, m/s.
    engine::Vec3 CalculateVelocityDirection() const;

    // The steps of the passes above, in the order they run.
    void ShiftGears();
    void WheelSpin();
    void WheelAllignment(float deltaTime);
    void Ride();
    void Brake();
    void SteerHelper();
    void Traction();
    void SpeedLimiter();
    void ApplyDownforce();
    void LeanChassis();
    void Nitro();
    void Slipstream();
    void EngineSound();

private:
    // Required content present; logs what is missing (once) when it is not.
    bool FindRequiredParts();
    float SpeedFactor() const { return SpeedFactor(_speedUnit); }
    engine::Rigidbody& Body() const { return *rigid.Get(); }
    engine::WheelCollider& Front() const { return *frontWheelCollider.Get(); }
    engine::WheelCollider& Rear() const { return *rearWheelCollider.Get(); }

    engine::RuntimeOnly<bool> ready_;  // set-up found the required parts (a copy sets up again)
    // Asked every frame and every step; outside drift races and time trials the answer is none.
    engine::ComponentMemo<DriftPointController> drift_;
    engine::ComponentMemo<GhostVehicle> ghost_;
};

}  // namespace Velrun

// Motorbike_Controller: set-up, the per-frame pass, the speed read-out and the boost,
// slipstream, engine-sound and crash-sound steps. The physics step is in
// motorbike_ride.cpp.

#include "game/vehicle/motorbike_controller.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/wheel_hit.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/race/drift_point_controller.h"
#include "game/race/race_manager.h"
#include "game/vehicle/drive_effects.h"

namespace Velrun {
namespace {

// Start hands the first three values to the Wheels component of both wheels alike, so front and
// rear get the same mass, spring and damper; the body values below go straight onto the Rigidbody.
constexpr float kWheelMass = 150;           // kg: the bike's wheels are heavy to keep it steady
constexpr float kSuspensionSpring = 60000;  // N/m
constexpr float kSuspensionDamper = 4500;   // N·s/m
constexpr float kBodyDrag = 0.01f;          // 1/s
constexpr float kBodyAngularDrag = 0;
constexpr float kMaxAngularVelocity = 2;    // rad/s: a bike never spins fast on its own
// Lower than the default sidewaySlipLimit of 0.35, so a sideways slip of 0.25 rad already counts
// as drifting while the sideways skid test still fails.
constexpr float kDriftSlip = 0.2f;          // rad of rear sideways slip that counts as drifting

}  // namespace

// Fields are visited under their member names, run-time state such as currentGear and lean
// included. ready_, drift_ and ghost_ are left out, so they have to be worked out afresh on each
// instance.
void Motorbike_Controller::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "_speedUnit", _speedUnit);
    engine::Field(v, "frontWheelTransform", frontWheelTransform);
    engine::Field(v, "rearWheelTransform", rearWheelTransform);
    engine::Field(v, "wheeltransformList", wheeltransformList);
    engine::Field(v, "frontWheelCollider", frontWheelCollider);
    engine::Field(v, "rearWheelCollider", rearWheelCollider);
    engine::Field(v, "wheelcolliderList", wheelcolliderList);
    engine::Field(v, "wheelsComponent", wheelsComponent);
    engine::Field(v, "forwardSlipLimit", forwardSlipLimit);
    engine::Field(v, "sidewaySlipLimit", sidewaySlipLimit);
    engine::Field(v, "engineTorque", engineTorque);
    engine::Field(v, "brakeTorque", brakeTorque);
    engine::Field(v, "maxSteerAngle", maxSteerAngle);
    engine::Field(v, "topSpeed", topSpeed);
    engine::Field(v, "boost", boost);
    engine::Field(v, "currentSpeed", currentSpeed);
    engine::Field(v, "currentSteerAngle", currentSteerAngle);
    engine::Field(v, "brakeForce", brakeForce);
    engine::Field(v, "numberOfGears", numberOfGears);
    engine::Field(v, "currentGear", currentGear);
    engine::Field(v, "gearSpeeds", gearSpeeds);
    engine::Field(v, "rigid", rigid);
    engine::Field(v, "centerOfMass", centerOfMass);
    engine::Field(v, "downforce", downforce);
    engine::Field(v, "leanAmount", leanAmount);
    engine::Field(v, "maxLeanAngle", maxLeanAngle);
    engine::Field(v, "leanDamping", leanDamping);
    engine::Field(v, "steerHelper", steerHelper);
    engine::Field(v, "traction", traction);
    engine::Field(v, "lean", lean);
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
    engine::Field(v, "chassis", chassis);
    engine::Field(v, "handlebars", handlebars);
    engine::Field(v, "brakelightGroup", brakelightGroup);
    engine::Field(v, "speedLimit", speedLimit);
    engine::Field(v, "velocityDir", velocityDir);
    engine::Field(v, "currentRotation", currentRotation);
    engine::Field(v, "topspeedCache", topspeedCache);
    engine::Field(v, "slipstreamRayHeight", slipstreamRayHeight);
    engine::Field(v, "slipstreamRayLength", slipstreamRayLength);
    engine::Field(v, "slipstreamStrength", slipstreamStrength);
    engine::Field(v, "nitroStrength", nitroStrength);
    engine::Field(v, "nitroRegenerationRate", nitroRegenerationRate);
    engine::Field(v, "nitroDepletionRate", nitroDepletionRate);
    engine::Field(v, "nitroCapacity", nitroCapacity);
    engine::Field(v, "nitroAddedSpeed", nitroAddedSpeed);
    engine::Field(v, "nitroTopSpeed", nitroTopSpeed);
    engine::Field(v, "nitroGroup", nitroGroup);
    engine::Field(v, "motorInput", motorInput);
    engine::Field(v, "brakeInput", brakeInput);
    engine::Field(v, "steerInput", steerInput);
}

// ---------------------------------------------------------------- set-up

bool Motorbike_Controller::FindRequiredParts() {
    const std::string who = "Motorbike_Controller on '" + gameObject().name + "': ";
    // Replaces whatever handle content put in rigid: the body used is the one on this same object.
    rigid = GetComponent<engine::Rigidbody>();
    // A flag instead of an early return, so one start reports a missing body, a missing collider
    // and a bad topSpeed together.
    bool complete = true;
    if (!rigid) {
        engine::Log::Error(who + "no Rigidbody on the object; add one beside the controller. The motorbike is switched off");
        complete = false;
    }
    if (!frontWheelCollider || !rearWheelCollider) {
        // With both colliders unset the message names the front one.
        engine::Log::Error(who + (!frontWheelCollider ? "frontWheelCollider" : "rearWheelCollider") +
                           " is not set; point it at that wheel's WheelCollider. The motorbike is switched off");
        complete = false;
    }
    // Written as a negated test so that NaN is refused as well as zero and negatives. Ride divides
    // by topSpeed to get the steer range.
    if (!(topSpeed > 0)) {
        engine::Log::Error(who + "topSpeed is " + std::to_string(topSpeed) + "; it must be above 0. The motorbike is switched off");
        complete = false;
    }
    return complete;
}

// Runs before any driving step takes effect: Update, FixedUpdate and OnCollisionEnter return early
// until ready_ is set. That guard is what lets Body(), Front() and Rear() dereference their
// handles without a null check.
void Motorbike_Controller::Start() {
    *ready_ = FindRequiredParts();
    if (!*ready_) {
        SetEnabled(false);
        return;
    }
    engine::Rigidbody& body = Body();
    body.SetCenterOfMass(centerOfMass);
    // Or-ed in, so constraints set in content stay in force beside the frozen roll.
    body.constraints = body.constraints | engine::RigidbodyConstraints::FreezeRotationZ;
    body.drag = kBodyDrag;
    body.angularDrag = kBodyAngularDrag;
    // 2 rad/s is about 115 degrees per second, which also bounds how quickly steering can turn the
    // body.
    body.maxAngularVelocity = kMaxAngularVelocity;

    // These lists are reflected fields and may arrive filled, so they are emptied first; otherwise
    // each wheel could be handled twice per pass. The three run in parallel: one index means the
    // same wheel in each.
    wheeltransformList.clear();
    wheelcolliderList.clear();
    wheelsComponent.clear();
    const auto addWheel = [&](const engine::Handle<engine::Transform>& visual, const engine::Handle<engine::WheelCollider>& collider,
                              const char* which) {
        // An unset visual is still pushed to keep the indexes in step; WheelAllignment skips it.
        wheeltransformList.push_back(visual);
        wheelcolliderList.push_back(collider);
        Wheels* wheels = collider->GetComponent<Wheels>();
        // Likewise stored when null, so WheelSpin must test the handle before use.
        wheelsComponent.emplace_back(wheels);
        if (wheels == nullptr) {
            engine::Log::Error("Motorbike_Controller on '" + gameObject().name + "': the " + which + " wheel collider '" +
                               collider->gameObject().name +
                               "' has no Wheels component; add one (until then its suspension keeps the collider's own "
                               "settings and it shows no skid effects)");
        }
    };
    // Front before rear is relied on later: WheelSpin lets the last wheel decide the drifting
    // flag.
    addWheel(frontWheelTransform, frontWheelCollider, "front");
    addWheel(rearWheelTransform, rearWheelCollider, "rear");
    for (const engine::Handle<Wheels>& wheels : wheelsComponent)
        if (Wheels* w = wheels.Get()) w->SetupWheelCollider(kWheelMass, kSuspensionSpring, kSuspensionDamper);

    DriveEffects::BuildGearTable(*this, "Motorbike_Controller on '" + gameObject().name + "': ");
    DriveEffects::SetUpAudio(*this);
    DriveEffects::SetUpParts(*this);
}

// ---------------------------------------------------------------- per frame

void Motorbike_Controller::Update() {
    if (!*ready_) return;
    ShiftGears();
    EngineSound();
    WheelSpin();
    WheelAllignment(engine::Time::deltaTime());
    // Refreshed last, so the steps above still see the previous frame's read-out. Ride also works
    // from this stored value when it compares with speedLimit.
    currentSpeed = CalculateSpeed();
}

// The rear wheel is the driven one, so its rpm is the one passed on.
void Motorbike_Controller::ShiftGears() { DriveEffects::ShiftGears(*this, Rear().rpm()); }

void Motorbike_Controller::WheelSpin() {
    DriftPointController* drift = drift_.Get(gameObject());
    for (std::size_t i = 0; i < wheelcolliderList.size(); ++i) {
        // Declared inside the loop so that the front wheel's slip cannot carry over to the rear.
        engine::WheelHit hit;
        if (engine::WheelCollider* collider = wheelcolliderList[i].Get()) collider->GetGroundHit(hit);
        // Slip is signed, hence the absolute values. Either limit is enough and reaching it
        // counts: with the defaults, forward 0.1 and sideways -0.35 is a skid.
        const bool skidding = std::fabs(hit.forwardSlip) >= forwardSlipLimit || std::fabs(hit.sidewaysSlip) >= sidewaySlipLimit;
        if (Wheels* wheels = wheelsComponent[i].Get()) wheels->shouldEmit = skidding;
        // The rear wheel comes last, so it decides.
        if (drift != nullptr) drift->drifting = std::fabs(hit.sidewaysSlip) >= kDriftSlip;
    }
}

void Motorbike_Controller::WheelAllignment(float deltaTime) {
    // Drawn parts only: a run that never draws has nobody to show them to.
    if (engine::Renderer::neverDraws()) return;
    for (std::size_t i = 0; i < wheeltransformList.size(); ++i) {
        engine::Transform* visual = wheeltransformList[i].Get();
        engine::WheelCollider* collider = wheelcolliderList[i].Get();
        if (visual == nullptr || collider == nullptr) continue;
        // rpm / 60 * 360 is degrees per second: 120 rpm gives 720, or 14.4 degrees over 0.02 s.
        // Self space keeps the spin about the wheel's own axle when it is steered.
        visual->Rotate({deltaTime * (collider->rpm() / 60 * 360), 0, 0}, engine::Space::Self);
    }
    const float steer = Front().steerAngle;
    if (engine::Transform* front = frontWheelTransform.Get()) {
        // Whatever Euler form the spin left (roll 0 or 180), this heading equals the steer.
        const engine::Vec3 e = front->localEulerAngles();
        // For a steer of 15, a spin of 80 reads (80, 0, 0) and becomes (80, 15, 0). A spin of 100
        // can read (80, 180, 180) and becomes (80, -165, 180), which is the same 15 degree heading
        // with the spin kept.
        front->SetLocalEulerAngles({e.x, steer - e.z, e.z});
    }
    // Set as a world rotation from the front collider, so the result does not depend on how the
    // bars' parent is turned.
    if (engine::GameObject* bars = handlebars.Get())
        bars->transform().SetRotation(Front().transform().rotation() * engine::AngleAxis(steer, engine::kVecUp));
}

// At 20 m/s this gives 45 in MPH (44.74 rounded) and 72 in KPH. The magnitude has no sign and
// includes vertical motion, so reversing and falling both read as positive speed.
float Motorbike_Controller::CalculateSpeed() {
    currentSpeed = static_cast<float>(engine::Mathf::RoundToInt(engine::Magnitude(Body().velocity()) * SpeedFactor()));
    return std::fabs(currentSpeed);
}

// Here the sign of z tells forward from backward travel, which currentSpeed cannot. FixedUpdate
// keeps the result in velocityDir.
engine::Vec3 Motorbike_Controller::CalculateVelocityDirection() const {
    return transform().InverseTransformDirection(Body().velocity());
}

// ---------------------------------------------------------------- boost, slipstream, sound, crashes

void Motorbike_Controller::Nitro() { DriveEffects::Nitro(*this, Body()); }

// Does not test enableSlipstream or controllable itself; Ride checks both before calling.
void Motorbike_Controller::Slipstream() { DriveEffects::Slipstream(*this, Body()); }

// Called from Update without a look at controllable, so this step also runs while the bike may not
// drive yet.
void Motorbike_Controller::EngineSound() { DriveEffects::EngineSound(*this); }

// The guard holds crash sounds back until Start has set up the audio, and for good if set-up
// failed.
void Motorbike_Controller::OnCollisionEnter(const engine::Collision& collision) {
    if (*ready_) DriveEffects::PlayCrashSounds(*this, collision);
}

}  // namespace Velrun

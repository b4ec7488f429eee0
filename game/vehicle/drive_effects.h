#pragma once
// DriveEffects: what the motorbike and the car do word for word the same, written once
// over the drive component's public fields (both classes use the same names): the
// set-up of sounds and parts, the gear table and gear changes, reversing and the speed
// limit, coasting drag, the steer helper's turn, the speed limiter, downforce, nitro,
// slipstream, engine sound and crash sounds.
//
// D must have: _speedUnit with a static SpeedFactor(unit); topSpeed, topspeedCache,
// nitroTopSpeed, nitroAddedSpeed, speedLimit, currentSpeed (display unit); velocityDir,
// currentRotation, downforce; numberOfGears, currentGear, gearSpeeds; motorInput,
// brakeInput, usingNitro, controllable, reversing; nitroCapacity, nitroDepletionRate, nitroRegenerationRate,
// nitroStrength, nitroAudioSource, nitroSound, nitroGroup; slipstreamRayHeight,
// slipstreamRayLength, slipstreamStrength; engineAudioSource, engineSound;
// brakelightGroup; crashSounds. Each operation after the set-up is allocation-free.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/race/race_manager.h"
#include "game/ui/sound_manager.h"

namespace Velrun::DriveEffects {

inline constexpr float kTopGearMargin = 60;          // display unit: the last gear entry lies this far above the top speed
inline constexpr float kSlipstreamMinSpeed = 40;     // display unit the drafting racer must exceed
inline constexpr float kEngineSoundStep = 0.05f;     // pitch and volume change per frame at most
inline constexpr float kCoastingVolume = 0.75f;      // engine volume with the throttle closed
inline constexpr float kNitroFade = 2;               // 1/s: lerp rate of the nitro sound's volume and pitch
inline constexpr float kNitroPitch = 1.5f;           // nitro sound pitch while burning
inline constexpr float kCrashMinImpact = 5;          // m/s of relative speed below which a contact is silent
inline constexpr float kCrashSilentSpeed = 5;        // display unit: crash volume 0 at or below
inline constexpr float kCrashFullSpeed = 100;        // display unit: crash volume 1 at or above
inline constexpr float kCrashMinDistance = 1;        // m, minimum distance of a crash one-shot
inline constexpr float kLoopMinDistance = 3;         // m, minimum distance of the engine and nitro loops
inline constexpr float kStillForward = 0.01f;        // m/s of forward speed at or below which a vehicle is not moving forwards
inline constexpr float kCoastingDrag = 250;          // N against the motion with both pedals released
inline constexpr float kCoastingMinSpeed = 1;        // m/s at or below which no coasting drag acts
inline constexpr float kBrakeLightInput = 0.3f;      // brake input above which the brake lights show
inline constexpr float kSteerHelpMaxJump = 10;       // degrees: larger yaw changes (wraps, teleports) are not followed

// A live racer: the collider's object is not on "IgnoreCollision" and its root carries
// Statistics. The AI sensors and the slipstream react only to these.
bool IsLiveRacer(const engine::Collider& collider);

// Set-up of the two loops, fully 3D: the engine clip plays from the start; the nitro
// clip waits, stopped and silent, so that the first burn fades in like every later one.
template <class D>
void SetUpAudio(D& d) {
    const auto loop = [](engine::AudioSource& source, const auto& clip) {
        source.clip = clip;
        source.loop = true;
        source.spatialBlend = 1;
        source.minDistance = kLoopMinDistance;
    };
    if (engine::AudioSource* engineLoop = d.engineAudioSource.Get()) {
        loop(*engineLoop, d.engineSound);
        engineLoop->Play();
    }
    if (engine::AudioSource* nitroLoop = d.nitroAudioSource.Get()) {
        loop(*nitroLoop, d.nitroSound);
        nitroLoop->volume = 0;
        nitroLoop->Stop();
    }
}

// Set-up of the speeds and parts: topspeedCache and speedLimit start at topSpeed,
// nitroTopSpeed = topSpeed + nitroAddedSpeed; the brake lights are hidden; the nitro
// group is shown with the automatic emission of its particle systems off (they are
// emitted by hand while burning); and in a race scene the vehicle stays frozen until the
// race releases it.
template <class D>
void SetUpParts(D& d) {
    d.topspeedCache = d.speedLimit = d.topSpeed;
    d.nitroTopSpeed = d.topSpeed + d.nitroAddedSpeed;
    if (engine::GameObject* lights = d.brakelightGroup.Get()) lights->SetActive(false);
    if (engine::GameObject* group = d.nitroGroup.Get()) {
        group->SetActive(true);
        for (engine::Transform* child : group->transform().children())
            if (auto* particles = child->gameObject().template GetComponent<engine::ParticleSystem>()) particles->emission.enabled = false;
    }
    if (d.controllable && RaceManager::instance) d.controllable = false;
}

// gearSpeeds: entry i (i < numberOfGears − 1) = topSpeed × i / numberOfGears, the last
// entry topSpeed + 60; currentGear = 1. A numberOfGears below 2 leaves no gear to drive
// in: it is reported (who names the component and its object) and taken as 2.
template <class D>
void BuildGearTable(D& d, const std::string& who) {
    if (d.numberOfGears < 2) {
        engine::Log::Error(who + "numberOfGears is " + std::to_string(d.numberOfGears) +
                           "; the gear table needs at least 2 entries. Using 2");
        d.numberOfGears = 2;
    }
    const auto n = static_cast<std::size_t>(d.numberOfGears);
    d.gearSpeeds.resize(n);
    for (std::size_t i = 0; i + 1 < n; ++i)
        d.gearSpeeds[i] = engine::Mathf::Lerp(0, d.topSpeed, static_cast<float>(i) / static_cast<float>(n));
    d.gearSpeeds[n - 1] = d.topSpeed + kTopGearMargin;
    d.currentGear = 1;
}

// Up one gear at entry currentGear while the drive wheel turns forwards, then down one
// below entry currentGear − 1: at most one step each way per call.
template <class D>
void ShiftGears(D& d, float driveWheelRpm) {
    const int last = static_cast<int>(d.gearSpeeds.size()) - 1;
    const auto entry = [&](int g) { return d.gearSpeeds[static_cast<std::size_t>(g)]; };
    if (d.currentSpeed >= entry(d.currentGear) && driveWheelRpm > 0 && d.currentGear < last) ++d.currentGear;
    if (d.currentGear > 1 && d.currentSpeed < entry(d.currentGear - 1)) --d.currentGear;
}

// Reversing and the speed limit, from the previous step's velocityDir: the brake held
// while not moving forwards drives backwards up to reverseLimit; otherwise the limit is
// the top speed.
template <class D>
void ReverseAndLimit(D& d, float reverseLimit) {
    d.reversing = d.brakeInput > 0 && d.velocityDir.z <= kStillForward;
    d.speedLimit = d.reversing ? reverseLimit : d.topSpeed;
}

// With neither throttle nor brake, above 1 m/s: 250 N against the direction of travel.
template <class D>
void CoastingDrag(const D& d, engine::Rigidbody& body) {
    if (d.motorInput != 0 || d.brakeInput != 0 || engine::Magnitude(body.velocity()) <= kCoastingMinSpeed) return;
    const engine::Vec3 forward = body.transform().forward();
    body.AddForce((d.velocityDir.z >= kStillForward ? -forward : forward) * kCoastingDrag);
}

// The brake lights show while the brake is pressed beyond 0.3.
template <class D>
void BrakeLights(const D& d) {
    if (engine::GameObject* lights = d.brakelightGroup.Get()) lights->SetActive(d.brakeInput > kBrakeLightInput);
}

// The steer helper with every wheel on the ground: the velocity turns with `share` of
// the yaw change since the last pass (changes of 10 degrees or more are not followed),
// and the yaw is kept for the next pass.
template <class D>
void FollowYaw(D& d, engine::Rigidbody& body, float share) {
    const float yaw = body.transform().eulerAngles().y;
    if (std::fabs(d.currentRotation - yaw) < kSteerHelpMaxJump)
        body.SetVelocity(engine::AngleAxis((yaw - d.currentRotation) * share, engine::kVecUp) * body.velocity());
    d.currentRotation = yaw;
}

// Above the speed limit the velocity is scaled to exactly the limit; true when it was
// (the caller then cuts its drive torque).
template <class D>
bool LimitSpeed(const D& d, engine::Rigidbody& body) {
    if (d.currentSpeed <= d.speedLimit) return false;
    body.SetVelocity(engine::Normalized(body.velocity()) * (d.speedLimit / D::SpeedFactor(d._speedUnit)));
    return true;
}

// Downforce: downforce N per m/s of speed along the body's down axis.
template <class D>
void ApplyDownforce(const D& d, engine::Rigidbody& body) {
    body.AddForce(-body.transform().up() * d.downforce * engine::Magnitude(body.velocity()));
}

// Per physics step while enableNitro: burns with request, fuel and throttle (top speed
// raised, forward acceleration, sound and particles), else falls back to the configured
// top speed and refills only while not requested.
template <class D>
void Nitro(D& d, engine::Rigidbody& body) {
    const float dt = engine::Time::deltaTime();
    engine::AudioSource* sound = d.nitroAudioSource.Get();
    if (d.usingNitro && d.nitroCapacity > 0 && d.motorInput > 0) {
        d.topSpeed = d.nitroTopSpeed;
        d.nitroCapacity = engine::Mathf::MoveTowards(d.nitroCapacity, 0, d.nitroDepletionRate * dt);
        body.AddForce(body.transform().forward() * d.nitroStrength, engine::ForceMode::Acceleration);
        if (sound != nullptr) {
            if (!sound->isPlaying()) sound->Play();
            sound->volume = engine::Mathf::Lerp(sound->volume, 1, kNitroFade * dt);
            sound->pitch = engine::Mathf::Lerp(sound->pitch, kNitroPitch, kNitroFade * dt);
        }
        if (engine::GameObject* group = d.nitroGroup.Get())
            for (engine::Transform* child : group->transform().children())
                if (auto* particles = child->gameObject().GetComponent<engine::ParticleSystem>()) particles->Emit(1);
        return;
    }
    // The source keeps playing, faded out, so that the next burn fades in smoothly.
    if (sound != nullptr) {
        sound->volume = engine::Mathf::Lerp(sound->volume, 0, kNitroFade * dt);
        sound->pitch = engine::Mathf::Lerp(sound->pitch, 1, kNitroFade * dt);
    }
    d.topSpeed = d.topspeedCache;
    if (!d.usingNitro && d.nitroRegenerationRate > 0)
        d.nitroCapacity = engine::Mathf::MoveTowards(d.nitroCapacity, 1, d.nitroRegenerationRate * dt);
}

// Per physics step while enableSlipstream: a pull along body-forward when a live racer
// (not this one) is within slipstreamRayLength ahead, above 40 display units, on throttle.
template <class D>
void Slipstream(D& d, engine::Rigidbody& body) {
    if (d.currentSpeed <= kSlipstreamMinSpeed || d.motorInput <= 0) return;
    engine::Transform& self = body.transform();
    const engine::Vec3 origin = self.position() + engine::Vec3(0, d.slipstreamRayHeight, 0);
    engine::PhysicsWorld* physics = engine::Physics::ActiveWorld();
    if (physics == nullptr) return;
    // Racers are bodies: with no other body near the ray, it cannot meet one first.
    const engine::Vec3 end = origin + engine::Normalized(self.forward()) * std::min(d.slipstreamRayLength, engine::kRayInfinity);
    if (!physics->AnyBodyNear(origin, end, &body)) return;
    engine::RaycastHit hit;
    if (!physics->Raycast(origin, self.forward(), d.slipstreamRayLength, hit)) return;
    if (&hit.collider->transform().root() == &self.root() || !IsLiveRacer(*hit.collider)) return;
    body.AddForce(self.forward() * d.slipstreamStrength, engine::ForceMode::Acceleration);
}

// Per frame: pitch follows the speed within the gear (1 standing, 2 at the gear's top
// entry), volume the throttle; each moves at most 0.05 per frame.
template <class D>
void EngineSound(D& d) {
    engine::AudioSource* sound = d.engineAudioSource.Get();
    if (sound == nullptr) return;
    const float gearTop = d.gearSpeeds[static_cast<std::size_t>(d.currentGear)];
    // Past the gear's top without an upshift (reversing, a locked or airborne wheel) the
    // engine stays at the top of its range rather than climbing on to 3 or 4.
    const float withinGear = std::min(d.currentSpeed / gearTop, 1.0f);
    sound->pitch = engine::Mathf::MoveTowards(sound->pitch, withinGear + 1, kEngineSoundStep);
    // 0.75 coasting and 1.75 on full throttle as targets, but a source plays at most
    // at full volume: the volume stays within 0..1.
    const float target = std::fabs(d.motorInput) + kCoastingVolume;
    sound->volume = engine::Mathf::Clamp01(engine::Mathf::MoveTowards(sound->volume, target, kEngineSoundStep));
}

// On a contact's start: one crash one-shot per contact point through the sound manager,
// louder the faster the vehicle goes; impacts below 5 m/s are silent.
template <class D>
void PlayCrashSounds(const D& d, const engine::Collision& collision) {
    if (engine::Magnitude(collision.relativeVelocity) < kCrashMinImpact) return;
    const float volume = engine::Mathf::InverseLerp(kCrashSilentSpeed, kCrashFullSpeed, d.currentSpeed);
    SoundManager* sounds = SoundManager::instance.Get();
    if (sounds == nullptr || d.crashSounds.empty()) return;
    const int count = static_cast<int>(d.crashSounds.size());
    for (const engine::ContactPoint& contact : collision.contacts) {
        const auto& clip = d.crashSounds[static_cast<std::size_t>(engine::GlobalRandom().Range(0, count))];
        sounds->PlayClip(clip.asset, contact.point, volume, kCrashMinDistance);
    }
}

}  // namespace Velrun::DriveEffects

#pragma once
// The driving figures of a shipped vehicle template, measured on the flat test ground
// with scripted inputs through its drive component (Car_Controller or
// Motorbike_Controller: both have the same input, speed and top-speed fields):
//   zeroTo100   s from a standstill at full throttle to 100 km/h
//   toTopSpeed  s from a standstill to the read-out reaching topSpeed − 1
//   brake100    m from 100 km/h under full brake to a standstill
//   skidPad     g: the highest steady lateral acceleration held round a 50 m circle
// A figure that could not be measured reads −1. Used by the template tests (against what
// real vehicles of the kind achieve) and by the vehicle benchmark (reported).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/rigidbody.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/app/register_game_components.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {

inline constexpr float kKmh100 = 100 / 3.6f;   // m/s
inline constexpr float kSkidPadRadius = 50;    // m
inline constexpr float kGravity = 9.81f;       // m/s²

// Everything a racer template names: engine and game components, audio clips (synth
// and WAV).
inline void RegisterRacerContent() {
    engine::RegisterEngineComponents();
    engine::RegisterAudioClipLoader();
    RegisterGameComponents();
}

struct DriveFigures {
    float zeroTo100 = -1;   // s
    float toTopSpeed = -1;  // s
    float brake100 = -1;    // m
    float skidPad = -1;     // g
};

// One copy of a template on its own flat ground, settled on its wheels, released
// (controllable) and driven only by the script: its player or AI driver is switched off.
template <class D>
struct ProvingRun {
    engine::LogCapture quiet;  // a racer outside a race reports its missing route and inputs
    engine::World world;
    engine::GameObject* racer = nullptr;
    D* drive = nullptr;
    engine::Rigidbody* body = nullptr;

    ProvingRun(const std::string& path, engine::Vec3 groundPoint, float heading) {
        UseProjectSettings(world);
        FlatGround(world.activeScene(), 4000, 80);
        const engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(path);
        if (prefab == nullptr) return;
        racer = &engine::Instantiate(*prefab, groundPoint + engine::Vec3(0, 0.45f, 0), engine::Euler(0, heading, 0));
        if (auto* player = racer->GetComponent<PlayerControl>()) player->SetEnabled(false);
        if (auto* ai = racer->GetComponent<OpponentControl>()) ai->SetEnabled(false);
        drive = racer->GetComponent<D>();
        body = racer->GetComponent<engine::Rigidbody>();
        if (drive == nullptr || body == nullptr) {
            drive = nullptr;
            return;
        }
        Step(50);  // settle on the suspension
        drive->controllable = true;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Tick(kStep);
    }
    engine::Transform& Root() const { return racer->transform(); }
    float Speed() const { return engine::Magnitude(body->velocity()); }
    float ForwardSpeed() const { return engine::Dot(body->velocity(), Root().forward()); }
};

// Full throttle from a standstill down a long straight: 0-100 km/h and time to top speed.
template <class D>
void MeasureAcceleration(const std::string& path, DriveFigures& out) {
    ProvingRun<D> run(path, {0, 0, -1900}, 0);
    if (run.drive == nullptr) return;
    run.drive->motorInput = 1;
    for (int i = 1; i <= 4000; ++i) {
        run.Step();
        const float t = static_cast<float>(i) * kStep;
        if (out.zeroTo100 < 0 && run.Speed() >= kKmh100) out.zeroTo100 = t;
        if (run.drive->currentSpeed >= run.drive->topSpeed - 1) {
            out.toTopSpeed = t;
            return;
        }
    }
}

// Up past 100 km/h, lift off, and brake fully from the step the speed falls through 100.
template <class D>
void MeasureBraking(const std::string& path, DriveFigures& out) {
    ProvingRun<D> run(path, {0, 0, -1900}, 0);
    if (run.drive == nullptr) return;
    D& d = *run.drive;
    d.motorInput = 1;
    for (int i = 0; i < 3000 && run.Speed() < kKmh100 + 1; ++i) run.Step();
    d.motorInput = 0;
    for (int i = 0; i < 500 && run.Speed() > kKmh100; ++i) run.Step();
    const engine::Vec3 start = run.Root().position();
    d.brakeInput = 1;
    for (int i = 0; i < 1500; ++i) {
        run.Step();
        if (run.ForwardSpeed() <= 0.05f) {
            out.brake100 = engine::Distance(start, run.Root().position());
            return;
        }
    }
}

// Round a 50 m circle anticlockwise (the centre on the left) with a line-following
// driver on full throttle, the speed held by the top speed (and so by the limiter, not
// by the throttle). The speed asked for rises 2 km/h every 4 s; at each the last 2 s
// are judged. Returns the lateral acceleration of the fastest speed held within 1.5 m
// of the line.
template <class D>
void MeasureSkidPad(const std::string& path, DriveFigures& out) {
    ProvingRun<D> run(path, {kSkidPadRadius, 0, 0}, 0);
    if (run.drive == nullptr) return;
    D& d = *run.drive;
    const float factor = D::SpeedFactor(d._speedUnit);
    const float top = d.topspeedCache;
    d.motorInput = 1;
    for (float kph = 30; kph <= top * 3.6f / factor; kph += 2) {
        d.topSpeed = d.topspeedCache = kph / 3.6f * factor;
        float worst = 0;
        double lateral = 0;
        for (int i = 0; i < 200; ++i) {
            const engine::Vec3 p = run.Root().position();
            const float angle = std::atan2(p.z, p.x) + 12 / kSkidPadRadius;  // aim 12 m ahead on the circle
            const engine::Vec3 aim{kSkidPadRadius * std::cos(angle), 0, kSkidPadRadius * std::sin(angle)};
            const engine::Vec3 f = run.Root().forward();
            const float error = engine::SignedAngle({f.x, 0, f.z}, {aim.x - p.x, 0, aim.z - p.z}, engine::kVecUp);
            d.steerInput = std::clamp(error / std::max(d.currentSteerAngle, 1.0f) * 2, -1.0f, 1.0f);
            run.Step();
            if (i < 100) continue;
            const float r = std::hypot(p.x, p.z);
            worst = std::max(worst, std::fabs(r - kSkidPadRadius));
            lateral += run.Speed() * run.Speed() / r / 100;
        }
        if (worst > 1.5f) return;  // it no longer holds the circle
        out.skidPad = static_cast<float>(lateral) / kGravity;
    }
}

template <class D>
DriveFigures MeasureDriveFigures(const std::string& path) {
    DriveFigures f;
    MeasureAcceleration<D>(path, f);
    MeasureBraking<D>(path, f);
    MeasureSkidPad<D>(path, f);
    return f;
}

}  // namespace Velrun::test

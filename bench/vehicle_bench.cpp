// Vehicles: what a drive component costs per physics step, and the driving figures of
// the shipped templates, measured on the test grounds with scripted inputs and
// reported as counters:
//   zeroTo100_s   standing start at full throttle to 100 km/h
//   toTopSpeed_s  standing start to the read-out reaching topSpeed
//   brake100_m    full brake from 100 km/h to standstill
//   skidPad_g     the highest steady lateral acceleration round a 50 m circle
//
// Motorbikes: BM_MotorbikeStep, BM_MotorbikeFigures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/control/register_control_components.h"
#include "game/race/register_race_components.h"
#include "game/vehicle/motorbike_controller.h"
#include "game/vehicle/register_vehicle_components.h"
#include "tests/game/vehicle/test_grounds.h"

namespace {

using Velrun::Motorbike_Controller;
using Velrun::test::kStep;

constexpr float kKmh100 = 100 / 3.6f;     // m/s
constexpr float kSkidPadRadius = 50;      // m
constexpr float kGravity = 9.81f;         // m/s²

void RegisterEverything() {
    engine::RegisterEngineComponents();
    Velrun::RegisterRaceComponents();
    Velrun::RegisterVehicleComponents();
    Velrun::RegisterControlComponents();
}

// One template copy on its own flat ground.
struct Run {
    engine::LogCapture quiet;  // a racer outside a race reports its missing route and inputs
    engine::World world;
    engine::Scene& scene = world.activeScene();
    Motorbike_Controller* bike = nullptr;
    engine::Rigidbody* body = nullptr;

    Run(const std::string& path, engine::Vec3 at, float heading) {
        Velrun::test::UseProjectSettings(world);
        Velrun::test::FlatGround(scene, 4000, 80);
        const engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(path);
        if (prefab == nullptr) return;
        engine::GameObject& copy = engine::Instantiate(*prefab, at + engine::Vec3(0, 0.4f, 0), engine::Euler(0, heading, 0));
        // The script rides it, not the player's devices.
        if (auto* player = copy.GetComponent<Velrun::PlayerControl>()) player->SetEnabled(false);
        bike = copy.GetComponent<Motorbike_Controller>();
        body = copy.GetComponent<engine::Rigidbody>();
        Step(50);  // settle on the suspension
        bike->controllable = true;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Tick(kStep);
    }
    engine::Transform& Root() const { return bike->transform(); }
    float Speed() const { return engine::Magnitude(body->velocity()); }
};

struct Figures {
    float zeroTo100 = -1;
    float toTopSpeed = -1;
    float brake100 = -1;
    float skidPad = -1;
};

void Acceleration(const std::string& path, Figures& out) {
    Run run(path, {0, 0, -1900}, 0);
    if (run.bike == nullptr) return;
    run.bike->motorInput = 1;
    for (int i = 0; i < 3000; ++i) {
        run.Step();
        const float t = static_cast<float>(i + 1) * kStep;
        if (out.zeroTo100 < 0 && run.Speed() >= kKmh100) out.zeroTo100 = t;
        if (run.bike->currentSpeed >= run.bike->topSpeed) {
            out.toTopSpeed = t;
            return;
        }
    }
}

void Braking(const std::string& path, Figures& out) {
    Run run(path, {0, 0, -1900}, 0);
    if (run.bike == nullptr) return;
    run.bike->motorInput = 1;
    for (int i = 0; i < 3000 && run.Speed() < kKmh100; ++i) run.Step();
    run.bike->motorInput = 0;
    // Start the stop from exactly 100 km/h.
    run.body->SetVelocity(run.Root().forward() * kKmh100);
    const engine::Vec3 start = run.Root().position();
    run.bike->brakeInput = 1;
    for (int i = 0; i < 1000; ++i) {
        run.Step();
        if (run.bike->velocityDir.z <= 0.01f) {
            out.brake100 = engine::Distance(start, run.Root().position());
            return;
        }
    }
}

// Rides the circle for 10 s asking for speed v, with a line-following rider. Returns
// the lateral acceleration (g) of the last 5 s when they stayed within 2 m of the line,
// else a negative value.
float LateralOnTheCircle(const std::string& path, float v) {
    Run run(path, {kSkidPadRadius, 0, 0}, 0);  // on the circle, heading +Z: left turns
    if (run.bike == nullptr) return -1;
    Motorbike_Controller& b = *run.bike;
    run.body->SetVelocity(run.Root().forward() * v);  // rolling in at the speed
    float worst = 0;
    double lateral = 0;
    int samples = 0;
    for (int i = 0; i < 500; ++i) {
        const engine::Vec3 p = run.Root().position();
        const float angle = std::atan2(p.z, p.x) + 12 / kSkidPadRadius;  // aim 12 m ahead on the circle
        const engine::Vec3 aim{kSkidPadRadius * std::cos(angle), 0, kSkidPadRadius * std::sin(angle)};
        const engine::Vec3 f = run.Root().forward();
        const float error = engine::SignedAngle({f.x, 0, f.z}, {aim.x - p.x, 0, aim.z - p.z}, engine::kVecUp);
        b.steerInput = std::clamp(error / std::max(b.currentSteerAngle, 1.0f) * 2, -1.0f, 1.0f);
        const float speed = run.Speed();
        b.motorInput = std::clamp((v - speed) * 0.5f, 0.0f, 1.0f);
        run.Step();
        if (i < 250) continue;
        const float r = std::hypot(p.x, p.z);
        worst = std::max(worst, std::fabs(r - kSkidPadRadius));
        lateral += speed * speed / r;
        ++samples;
    }
    return worst < 2 ? static_cast<float>(lateral / samples) / kGravity : -1;
}

// Asks for more speed round the circle until the bike can no longer keep to it; the
// best steady lateral acceleration it held.
void SkidPad(const std::string& path, Figures& out) {
    int misses = 0;
    for (float v = 10; v < 45 && misses < 3; v += 0.5f) {
        const float g = LateralOnTheCircle(path, v);
        if (g < 0) ++misses;
        out.skidPad = std::max(out.skidPad, g);
    }
}

void BM_MotorbikeFigures(benchmark::State& state, const char* path) {
    RegisterEverything();
    {
        engine::World world;
        Velrun::test::UseProjectSettings(world);
        if (engine::Resources::Load<engine::GameObject>(path) == nullptr) {
            state.SkipWithError((std::string(path) + " does not load; see the log above").c_str());
            return;
        }
    }
    Figures f;
    for (auto _ : state) {
        f = {};
        Acceleration(path, f);
        Braking(path, f);
        SkidPad(path, f);
    }
    state.counters["zeroTo100_s"] = f.zeroTo100;
    state.counters["toTopSpeed_s"] = f.toTopSpeed;
    state.counters["brake100_m"] = f.brake100;
    state.counters["skidPad_g"] = f.skidPad;
}
BENCHMARK_CAPTURE(BM_MotorbikeFigures, Kestrel125, "PlayerVehicles/Kestrel125")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_MotorbikeFigures, Tempest1000, "PlayerVehicles/Tempest1000")->Iterations(1)->Unit(benchmark::kSecond);

// One frame of one fixed step with n opponent superbikes circling on the flat (held
// to 40 km/h with a little steer): their controllers, wheels and body steps.
void BM_MotorbikeStep(benchmark::State& state) {
    RegisterEverything();
    engine::LogCapture quiet;  // racers outside a race report their missing route
    engine::World world;
    Velrun::test::UseProjectSettings(world);
    Velrun::test::FlatGround(world.activeScene(), 1000, 20);
    const engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>("OpponentVehicles/Tempest1000");
    if (prefab == nullptr) {
        state.SkipWithError("OpponentVehicles/Tempest1000 does not load");
        return;
    }
    std::vector<Motorbike_Controller*> bikes;
    for (int i = 0; i < state.range(0); ++i) {
        const engine::Vec3 at{static_cast<float>(i % 3) * 120 - 120, 0.4f, static_cast<float>(i / 3) * 120 - 60};
        engine::GameObject& copy = engine::Instantiate(*prefab, at, engine::kQuatIdentity);
        copy.GetComponent<Velrun::OpponentControl>()->SetEnabled(false);  // scripted, not raced
        bikes.push_back(copy.GetComponent<Motorbike_Controller>());
    }
    world.RunFor(1, kStep);
    for (Motorbike_Controller* b : bikes) {
        b->controllable = true;
        b->topSpeed = 40;
        b->motorInput = 1;
        b->steerInput = 0.25f;
    }
    world.RunFor(5, kStep);  // up to speed and circling
    for (auto _ : state) world.Tick(kStep);
    state.counters["bikes"] = static_cast<double>(bikes.size());
}
BENCHMARK(BM_MotorbikeStep)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

// Vehicles: what a drive component costs per physics step, and the driving figures of
// the shipped templates (tests/game/vehicle/proving_ground.h), reported as counters:
//   zeroTo100_s   standing start at full throttle to 100 km/h
//   toTopSpeed_s  standing start to the read-out reaching topSpeed − 1
//   brake100_m    full brake from 100 km/h to standstill
//   skidPad_g     the highest steady lateral acceleration held round a 50 m circle
// A figure that could not be measured reads −1.
//
// BM_MotorbikeFigures and BM_CarFigures (one per template), BM_MotorbikeStep.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/control/opponent_control.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/game/vehicle/proving_ground.h"

namespace {

using Velrun::Car_Controller;
using Velrun::Motorbike_Controller;
using Velrun::test::kStep;

template <class D>
void BM_DriveFigures(benchmark::State& state, const char* path) {
    Velrun::test::RegisterRacerContent();
    {
        engine::World world;
        Velrun::test::UseProjectSettings(world);
        if (engine::Resources::Load<engine::GameObject>(path) == nullptr) {
            state.SkipWithError((std::string(path) + " does not load; see the log above").c_str());
            return;
        }
    }
    Velrun::test::DriveFigures f;
    for (auto _ : state) f = Velrun::test::MeasureDriveFigures<D>(path);
    state.counters["zeroTo100_s"] = f.zeroTo100;
    state.counters["toTopSpeed_s"] = f.toTopSpeed;
    state.counters["brake100_m"] = f.brake100;
    state.counters["skidPad_g"] = f.skidPad;
}
void BM_MotorbikeFigures(benchmark::State& state, const char* path) { BM_DriveFigures<Motorbike_Controller>(state, path); }
void BM_CarFigures(benchmark::State& state, const char* path) { BM_DriveFigures<Car_Controller>(state, path); }
BENCHMARK_CAPTURE(BM_MotorbikeFigures, Kestrel125, "Motorbikes/Kestrel125")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_MotorbikeFigures, Tempest1000, "Motorbikes/Tempest1000")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CarFigures, Wren16, "Cars/Wren16")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CarFigures, SolanoGT, "Cars/SolanoGT")->Iterations(1)->Unit(benchmark::kSecond);

// One frame of one fixed step with n opponent superbikes circling on the flat (held
// to 40 km/h with a little steer): their controllers, wheels and body steps.
void BM_MotorbikeStep(benchmark::State& state) {
    Velrun::test::RegisterRacerContent();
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

// The AI driver on the shipped circuits: a shipped AI motorbike and AI car, spawned on
// the first two grid slots of each race scene as it loads from content, each drive a lap
// under the race rules with nothing but their drive inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/math/vector_math.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/render_settings.h"
#include "game/camera/register_camera_components.h"
#include "game/control/opponent_control.h"
#include "game/control/register_control_components.h"
#include "game/race/race_manager.h"
#include "game/race/register_race_components.h"
#include "game/race/statistics.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "game/vehicle/register_vehicle_components.h"

namespace Velrun::opponent_test {
namespace {

constexpr float kStep = 0.02f;    // s, the project's fixed step
constexpr float kLapLimit = 400;  // s of race time, several times a clean lap

struct Pairing {
    const char* scene;
    const char* bike;  // AI templates, as a race spawns them
    const char* car;
};

struct Lap {
    float time = 0;        // s, 0 = not done
    float topSpeed = 0;    // m/s
    float longestHop = 0;  // m in one frame: a respawn would jump
};

class OpponentTrackLap : public ::testing::TestWithParam<Pairing> {};

TEST_P(OpponentTrackLap, AnAiMotorbikeAndAnAiCarEachDriveALap) {
    engine::RegisterEngineComponents();
    engine::RegisterRenderAssetLoaders();
    engine::RegisterAudioClipLoader();
    RegisterRaceComponents();
    RegisterVehicleComponents();
    RegisterControlComponents();
    RegisterCameraComponents();  // the viewpoints on the vehicle templates
    engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
    engine::SeedGlobalRandom(11);
    engine::RenderSettings::Reset();
    engine::World world;
    {
        engine::LogCapture quiet;  // the scene's own racers come from preferences this test does without
        ASSERT_TRUE(engine::SceneManager::Initialise(world, engine::Resources::ContentRoot()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(GetParam().scene));
        world.Tick(kStep);
    }
    RaceManager* race = RaceManager::instance.Get();
    ASSERT_NE(race, nullptr);
    engine::GameObject* grid = race->spawnpointContainer.Get();
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->transform().childCount(), 2);

    // As the race's spawning does: a copy of each template on a grid slot, then the difficulty.
    const auto spawn = [](const char* path, const engine::Transform& slot) -> engine::GameObject* {
        const engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(path);
        if (prefab == nullptr) return nullptr;
        engine::GameObject& racer = engine::Instantiate(*prefab, slot.position(), slot.rotation());
        racer.GetComponent<OpponentControl>()->SetDifficulty(OpponentControl::AiDifficulty::Hard);
        return &racer;
    };
    engine::GameObject* bike = spawn(GetParam().bike, *grid->transform().GetChild(0));
    engine::GameObject* car = spawn(GetParam().car, *grid->transform().GetChild(1));
    ASSERT_NE(bike, nullptr) << GetParam().bike;
    ASSERT_NE(car, nullptr) << GetParam().car;
    world.Tick(kStep);
    // "GO!" for these two.
    bike->GetComponent<Motorbike_Controller>()->controllable = true;
    car->GetComponent<Car_Controller>()->controllable = true;
    race->raceStarted = true;

    const Statistics& bikeStats = *bike->GetComponent<Statistics>();
    const Statistics& carStats = *car->GetComponent<Statistics>();
    Lap bikeLap, carLap;
    const auto follow = [](Lap& lap, const Statistics& stats, engine::Vec3 was, float t) {
        const engine::GameObject& racer = stats.gameObject();
        if (lap.time == 0 && stats.lap >= 2) lap.time = t;
        lap.topSpeed = std::max(lap.topSpeed, engine::Magnitude(racer.GetComponent<engine::Rigidbody>()->velocity()));
        lap.longestHop = std::max(lap.longestHop, engine::Distance(was, racer.transform().position()));
    };
    for (float t = 0; t < kLapLimit && (bikeLap.time == 0 || carLap.time == 0); t += kStep) {
        const engine::Vec3 bikeWas = bike->transform().position(), carWas = car->transform().position();
        world.Tick(kStep);
        follow(bikeLap, bikeStats, bikeWas, t);
        follow(carLap, carStats, carWas, t);
        static int k = 0;
        if (++k % 100 == 0) {
            const OpponentControl& a = *bike->GetComponent<OpponentControl>();
            const Motorbike_Controller& m = *bike->GetComponent<Motorbike_Controller>();
            printf("t %.0f spd %.0f/%.0f req %.0f thr %.2f steer %.2f caut %.2f appr %.0f spin %.0f front %d rev %d ovt %d stuck %.1f lean %.0f node %d\n", t, a.currentSpeed, a.topSpeed, a.requiredSpeed, a.throttle, m.steerInput, a.cautionRequired, a.aproachingAngle, a.spinningAngle, a.somethingFront, a.reverse, (int)a.aiState, a.stuckTimer, m.lean, bikeStats.currentNodeNumber);
        }
    }
    EXPECT_GT(bikeLap.time, 0) << "motorbike: next node " << bikeStats.currentNodeNumber << " of " << bikeStats.path.size()
                               << " after " << kLapLimit << " s, top speed " << bikeLap.topSpeed << " m/s";
    EXPECT_GT(carLap.time, 0) << "car: next node " << carStats.currentNodeNumber << " of " << carStats.path.size() << " after "
                              << kLapLimit << " s, top speed " << carLap.topSpeed << " m/s";
    EXPECT_LT(bikeLap.longestHop, 2) << "driven all the way, never respawned";
    EXPECT_LT(carLap.longestHop, 2) << "driven all the way, never respawned";
}

INSTANTIATE_TEST_SUITE_P(ShippedCircuits, OpponentTrackLap,
                         ::testing::Values(Pairing{"HarbourLoop", "OpponentVehicles/Kestrel125", "OpponentVehicles/Wren16"},
                                           Pairing{"SunvaleRing", "OpponentVehicles/Tempest1000", "OpponentVehicles/SolanoGT"},
                                           Pairing{"RidgebackPass", "OpponentVehicles/Kestrel125", "OpponentVehicles/SolanoGT"}),
                         [](const ::testing::TestParamInfo<Pairing>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace Velrun::opponent_test

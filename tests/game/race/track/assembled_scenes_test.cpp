// The shipped race scenes, loaded from content as the game loads them: each circuit and
// every level of the ladder's race scene comes up without an error, hands the race
// manager its route, grid and checkpoints when it wakes, and puts solid, correctly
// surfaced ground and working triggers where the racers drive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/render_settings.h"
#include "game/race/checkpoint_container.h"
#include "game/race/data_loader.h"
#include "game/race/load_level.h"
#include "game/race/race_manager.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/statistics.h"
#include "game/race/track/track_layout.h"
#include "game/race/track/track_limits.h"
#include "game/race/waypoint_circuit.h"
#include "tests/game/race/track/shipped_scene.h"

namespace Velrun::test {
namespace {

constexpr float kStep = 0.02f;  // s, the project's fixed step

const std::vector<std::string> kCircuits{"SunvaleRing", "RidgebackPass", "HarbourLoop"};

// Records the triggers its object's collider enters, in order.
class TriggerLog : public engine::Behaviour {
    ENGINE_COMPONENT(TriggerLog)
public:
    std::vector<std::string> entered;
    void OnTriggerEnter(engine::Collider& other) override { entered.push_back(other.gameObject().name); }
};

// Road, run-off and the open ground beyond, sampled every few metres round the lap.
void ExpectSurfacesWhereRacersDrive(ShippedScene& s, float spacing) {
    ASSERT_TRUE(s.layout) << "the active track's description does not read";
    int wrong = 0;
    std::string first;
    const auto check = [&](bool ok, float d, const std::string& where, const std::string& found) {
        if (ok) return;
        if (wrong++ == 0) first = where + " at " + std::to_string(d) + " m found " + found;
    };
    for (float d = 0; d < s.line().length(); d += spacing) {
        const CentreSample c = s.line().At(d);
        const int i = s.line().IndexAt(d);
        for (int k = -4; k <= 4; ++k) {
            const std::string found = s.SurfaceUnder(c.At(c.halfWidth() * 0.95f * static_cast<float>(k) / 4));
            check(found == "Asphalt", d, "road", found);
        }
        for (int side : {-1, 1}) {
            const float verge = c.halfWidth() + TrackLimits::kKerbWidth + s.layout->Reach(i, side) * 0.5f;
            const std::string runoff = s.SurfaceUnder(c.At(static_cast<float>(side) * verge));
            check(IsOneOf(runoff, {"Grass", "Dirt"}), d, "run-off", runoff);
            const engine::Vec3 open = c.position + c.flatRight * (s.layout->OuterEdge(i, side) + static_cast<float>(side) * 15.0f);
            if (!s.layout->ClearOfTrack(open, 3)) continue;
            const std::string ground = s.SurfaceUnder(open, 60);  // the ground may rise or fall away from the road
            check(IsOneOf(ground, {"terrain Grass", "terrain Dirt", "Barrier"}), d, "open ground", ground);
        }
    }
    EXPECT_EQ(wrong, 0) << "first: " << first;
}

// A ray down from the route the racers follow (its spline, sampled every few metres), and
// from points across the road beside it, lands on the road's asphalt.
void ExpectAsphaltUnderTheRoute(ShippedScene& s, float spacing) {
    ASSERT_TRUE(s.layout) << "the active track's description does not read";
    ASSERT_TRUE(RaceManager::instance && RaceManager::instance->pathContainer);
    auto* route = RaceManager::instance->pathContainer->GetComponent<WaypointCircuit>();
    ASSERT_NE(route, nullptr);
    route->GetRoutePoint(0);  // fills the route's length
    ASSERT_GT(route->Length, 0);
    const auto samples = s.line().samples();
    int wrong = 0, points = 0;
    std::string first;
    for (float d = 0; d < route->Length; d += spacing) {
        const RoutePoint p = route->GetRoutePoint(d);
        const CentreSample* nearest = &samples.front();
        for (const CentreSample& c : samples)
            if (engine::SqrMagnitude(c.position - p.position) < engine::SqrMagnitude(nearest->position - p.position)) nearest = &c;
        engine::Vec3 right = nearest->right - p.direction * engine::Dot(nearest->right, p.direction);
        right = engine::Normalized(right);
        const float offCentre = engine::Dot(p.position - nearest->position, right);
        const float reach = nearest->halfWidth() * 0.95f;
        for (int k = -4; k <= 4; ++k) {
            const float lateral = static_cast<float>(k) / 4 * reach - (k == 0 ? 0 : offCentre);  // across the road from edge to edge
            const std::string found = s.SurfaceUnder(p.position + right * lateral);
            ++points;
            if (found != "Asphalt" && wrong++ == 0)
                first = "route at " + std::to_string(d) + " m, " + std::to_string(lateral) + " m across, found " + found;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << points << " rays; first: " << first;
}

// Whether p lies inside the box collider of an object.
bool InsideBox(const engine::GameObject& go, engine::Vec3 p) {
    const auto* box = go.GetComponent<engine::BoxCollider>();
    const engine::Vec3 local = go.transform().InverseTransformPoint(p) - box->center;
    return std::fabs(local.x) <= box->size.x * 0.5f && std::fabs(local.y) <= box->size.y * 0.5f && std::fabs(local.z) <= box->size.z * 0.5f;
}

class AssembledCircuitScene : public ::testing::TestWithParam<std::string> {};

TEST_P(AssembledCircuitScene, LoadsWithoutAWarningOrAnError) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    EXPECT_TRUE(s.problems.empty()) << Joined(s.problems);
    ASSERT_NE(s.builder, nullptr);
    EXPECT_TRUE(s.track.ok());
}

TEST_P(AssembledCircuitScene, RaceManagerFindsRouteGridAndCheckpointsWhenItWakes) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    RaceManager* race = RaceManager::instance.Get();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->pathContainer);
    ASSERT_TRUE(race->spawnpointContainer);
    ASSERT_TRUE(race->checkpointContainer);
    EXPECT_TRUE(race->pathContainer->transform().IsChildOf(s.builder->transform()));
    EXPECT_GE(race->pathContainer->transform().childCount(), 2);
    EXPECT_GE(race->spawnpointContainer->transform().childCount(), race->totalRacers);
    EXPECT_GE(race->checkpointContainer->transform().childCount(), 1);
    ASSERT_TRUE(race->timeTrialStartPoint);
    EXPECT_TRUE(race->loadRacePreferences);
    EXPECT_FALSE(race->raceRewards.empty());
    EXPECT_NE(engine::FindObjectOfType<DataLoader>(), nullptr);
}

TEST_P(AssembledCircuitScene, FirstFrameSpawnsTheRacersOnTheGrid) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    engine::LogCapture log;
    s.world.Tick(kStep);
    std::vector<std::string> errors;
    for (const engine::LogEntry& e : log.Entries())
        if (e.level == engine::LogLevel::Error) errors.push_back(e.text);
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    const RaceManager& race = *RaceManager::instance;
    EXPECT_EQ(s.Objects<Statistics>().size(), static_cast<std::size_t>(race.totalRacers));
    ASSERT_NE(s.scene().FindWithTag("Player"), nullptr);
    ASSERT_EQ(race.spawnpoints.size(), static_cast<std::size_t>(race.spawnpointContainer->transform().childCount()));
}

TEST_P(AssembledCircuitScene, RoadIsAsphaltAndTheGroundBesideItGrassOrDirt) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    ExpectSurfacesWhereRacersDrive(s, 10);
}

TEST_P(AssembledCircuitScene, RouteRunsOverAsphaltAcrossTheRoadWidth) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    ExpectAsphaltUnderTheRoute(s, 4);
}

TEST_P(AssembledCircuitScene, FinishLineIsATriggerAcrossTheWholeRoad) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded && s.layout) << Joined(s.problems);
    engine::GameObject* finish = s.scene().FindWithTag("FinishLine");
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(finish->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_TRUE(finish->GetComponent<engine::BoxCollider>()->isTrigger);
    EXPECT_EQ(finish->layer(), engine::Settings().NameToLayer("Track"));
    const CentreSample c = s.line().At(0);
    for (int k = -10; k <= 10; ++k)
        for (float lift : {0.3f, 1.5f})
            EXPECT_TRUE(InsideBox(*finish, c.At(c.halfWidth() * static_cast<float>(k) / 10) + c.up * lift)) << "lateral step " << k;
}

// A body driven round the lap without physics forces meets the line, then every
// checkpoint in lap order, then the line again; and the brake and nitro zones on the way.
TEST_P(AssembledCircuitScene, KinematicBodyDrivenRoundTheLapCrossesLineAndCheckpointsInOrder) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded && s.layout) << Joined(s.problems);
    RaceManager::instance->SetEnabled(false);  // no racers on the track: only the probe moves
    engine::GameObject& car = s.scene().CreateGameObject("Probe Car");
    auto& body = car.AddComponent<engine::Rigidbody>();
    body.isKinematic = true;
    car.AddComponent<engine::BoxCollider>().size = {1.8f, 1.4f, 4.2f};
    auto& log = car.AddComponent<TriggerLog>();

    constexpr float kSpeed = 60;  // m/s: 1.2 m a step, well inside the 3 m deep gates
    const auto pose = [&](float d) {
        const CentreSample c = s.line().At(d);
        car.transform().SetPositionAndRotation(c.position + c.up * 0.8f, engine::LookRotation(c.forward, c.up));
    };
    pose(-20);
    for (float d = -20; d < s.line().length() + 20; d += kSpeed * kStep) {
        const CentreSample c = s.line().At(d);
        body.MovePosition(c.position + c.up * 0.8f);
        body.MoveRotation(engine::LookRotation(c.forward, c.up));
        s.world.Tick(kStep);
    }

    std::vector<std::string> expected{"Finish Line"};
    auto* container = s.scene().FindObjectOfType<CheckpointContainer>();
    ASSERT_NE(container, nullptr);
    for (engine::Transform* gate : container->transform().children()) expected.push_back(gate->gameObject().name);
    expected.emplace_back("Finish Line");
    std::vector<std::string> gates;
    for (const std::string& name : log.entered)
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) gates.push_back(name);
    EXPECT_EQ(gates, expected);
    const auto count = [&](std::string_view prefix) {
        return std::count_if(log.entered.begin(), log.entered.end(), [&](const std::string& n) { return n.starts_with(prefix); });
    };
    EXPECT_GT(count("Brake Zone "), 0);
    EXPECT_EQ(count("Nitro Zone "), static_cast<long>(s.scene().Find("Track")->transform().Find("Nitro Zones")->childCount()));
}

INSTANTIATE_TEST_SUITE_P(Circuits, AssembledCircuitScene, ::testing::ValuesIn(kCircuits));

// The ladder's race scene, once per level index by day and once by night.
class AssembledLadderLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(AssembledLadderLevel, ShowsOnlyItsTrackWhoseRouteTheRaceManagerFinds) {
    const auto [level, daynight] = GetParam();
    ShippedScene s("Race", level, daynight);
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    EXPECT_TRUE(s.problems.empty()) << Joined(s.problems);

    auto* loader = s.scene().FindObjectOfType<LoadLevel>();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->Levels.size(), 24u);
    for (int k = 0; k < 24; ++k) EXPECT_EQ(loader->Levels[static_cast<std::size_t>(k)]->activeSelf(), k == level) << "level " << k;
    EXPECT_EQ(loader->NightEnv->activeSelf(), daynight != 0);
    EXPECT_EQ(loader->DayEnv->activeSelf(), daynight == 0);
    EXPECT_NE(engine::RenderSettings::skybox, nullptr);

    ASSERT_NE(s.builder, nullptr);
    EXPECT_TRUE(s.track.ok()) << "its description does not validate";
    EXPECT_EQ(&s.builder->gameObject(), loader->Levels[static_cast<std::size_t>(level)].Get());
    RaceManager* race = RaceManager::instance.Get();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->pathContainer && race->spawnpointContainer && race->checkpointContainer);
    EXPECT_TRUE(race->pathContainer->transform().IsChildOf(s.builder->transform()));
    EXPECT_TRUE(race->spawnpointContainer->transform().IsChildOf(s.builder->transform()));
    EXPECT_GE(race->spawnpointContainer->transform().childCount(), race->totalRacers);
    EXPECT_TRUE(race->timeTrialStartPoint && race->timeTrialStartPoint->transform().IsChildOf(s.builder->transform()));
}

INSTANTIATE_TEST_SUITE_P(Levels, AssembledLadderLevel, ::testing::Combine(::testing::Range(0, 24), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Night" : "Day");
                         });

// Surfaces for the first, a middle and the last level: every level's geometry is checked
// on its model (shipped_track_test.cpp); this checks that the ladder scene's assembly
// hands it to the physics, at a fraction of the cost of casting on all 24.
class AssembledLadderSurfaces : public ::testing::TestWithParam<int> {};

TEST_P(AssembledLadderSurfaces, RoadIsAsphaltAndTheGroundBesideItGrassOrDirt) {
    ShippedScene s("Race", GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    ExpectSurfacesWhereRacersDrive(s, 25);
}

TEST_P(AssembledLadderSurfaces, RouteRunsOverAsphaltAcrossTheRoadWidth) {
    ShippedScene s("Race", GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    ExpectAsphaltUnderTheRoute(s, 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, AssembledLadderSurfaces, ::testing::Values(0, 11, 23));

}  // namespace
}  // namespace Velrun::test

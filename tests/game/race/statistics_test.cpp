/*
 * Checks how a racer's statistics set themselves up from the scene and how they respond to
 * finishing, changing driver and being knocked out. Most tests build the shared race scene, add a
 * racer and run one frame so that its setup is done before they read or call anything. Two tests
 * assemble a bare world instead, because the shared scene comes with a race manager and a route
 * that has nodes. Outcomes are read from the components on the vehicle, the race manager and the
 * calls recorded by the HUD.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/standins/vehicle_physics_car.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

// The route is present, so the missing race manager is what turns the component off and leaves its
// path empty.
TEST(Statistics, DisablesItselfWithoutARaceManager) {
    engine::World world;
    BuildSquareRoute(world.activeScene());
    Statistics& s = world.activeScene().CreateGameObject("Racer").AddComponent<Statistics>();
    world.Tick(kFrame);
    EXPECT_FALSE(s.enabled());
    EXPECT_TRUE(s.path.empty());
}

TEST(Statistics, FindsTheRouteNodesOfTheRaceInChildOrder) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Racer", 0);
    scene.Frames(1);
    std::vector<std::string> names;
    for (const auto& node : s.path) names.push_back(node->name);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(s.lastPassedNode, s.path.front());
}

// A speed trap race drops the timer and a circuit drops all three gates. The flags in
// passedcheckpoints must match the kept list in length, one false per checkpoint, since both
// describe the same gates.
TEST(Statistics, KeepsOnlyTheCheckpointsOfItsRaceType) {
    struct Case {
        RaceManager::RaceType type;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {RaceManager::RaceType::SpeedTrap, {"Trap A", "Trap B"}},
        {RaceManager::RaceType::Checkpoints, {"Trap A", "Timer", "Trap B"}},  // all become time checkpoints
        {RaceManager::RaceType::Circuit, {}},
    };
    for (const Case& c : cases) {
        RaceScene scene([&](RaceManager& race) { race._raceType = c.type; });
        // The gates are in the container before the racer exists, so its list can cover them.
        scene.AddCheckpoint("Trap A", 50, Checkpoint::CheckpointType::Speedtrap);
        scene.AddCheckpoint("Timer", 150, Checkpoint::CheckpointType::TimeCheckpoint);
        scene.AddCheckpoint("Trap B", 250, Checkpoint::CheckpointType::Speedtrap);
        Statistics& s = scene.AddRacer("Racer", 0);
        scene.Frames(1);
        std::vector<std::string> kept;
        for (const auto& cp : s.checkpoints) kept.push_back(cp->name);
        EXPECT_EQ(kept, c.kept) << engine::EnumName(c.type);
        EXPECT_EQ(s.passedcheckpoints, std::vector<bool>(c.kept.size(), false));
    }
}

TEST(Statistics, RouteWithoutNodesIsReportedAndCountsNothing) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    // Nothing wakes until EndBatch, so the race manager finds the route, grid and checkpoints
    // already in place.
    s.BeginBatch();
    s.CreateGameObject("Empty Route").AddComponent<WaypointCircuit>();
    s.CreateGameObject("Grid").AddComponent<SpawnpointContainer>();
    s.CreateGameObject("Checkpoints").AddComponent<CheckpointContainer>();
    s.CreateGameObject("Race Manager").AddComponent<RaceManager>();
    s.EndBatch();
    Statistics& racer = s.CreateGameObject("Racer").AddComponent<Statistics>();
    racer.target = &s.CreateGameObject("Look");
    // Capture starts after the setup, so the message has to come from one of the two ticks.
    engine::LogCapture log;
    world.Tick(kFrame);
    // A second tick shows that the racer keeps running without nodes and still counts nothing.
    world.Tick(kFrame);
    EXPECT_TRUE(log.Contains("route 'Empty Route' has no nodes, so 'Racer' cannot count laps; add the route nodes as children of the route object"));
    EXPECT_EQ(racer.currentNodeNumber, 0);
    EXPECT_FALSE(racer.passedAllNodes);
}

TEST(Statistics, PlayersFinishEndsTheRaceWithItsRankOnce) {
    RaceScene scene;
    Statistics& player = scene.AddRacer("Player", 0, true);
    scene.Frames(1);
    // Set after the frame and directly before finishing, so no tick can rank the racer anew in
    // between.
    player.rank = 2;
    player.FinishRace();
    player.FinishRace();
    EXPECT_TRUE(player.finishedRace);
    EXPECT_TRUE(scene.race->raceCompleted);
    int ends = 0;
    // The comparison adds 1 for each matching HUD call. Two calls to FinishRace must leave the
    // count at 1, so the second one has to return without ending the race again.
    for (const std::string& call : scene.ui->calls) ends += call == "DisableRacePanelChildren";
    EXPECT_EQ(ends, 1);
}

TEST(Statistics, FinishedVehicleDrivesOnUnderAiOrStops) {
    for (const bool continueAfterFinish : {true, false}) {
        RaceScene scene([&](RaceManager& race) { race.continueAfterFinish = continueAfterFinish; });
        Statistics& player = scene.AddRacer("Player", 0, true);
        PlayerControl& input = player.gameObject().AddComponent<PlayerControl>();
        VehiclePhysicsCar& car = player.gameObject().AddComponent<VehiclePhysicsCar>();
        scene.Frames(1);
        player.FinishRace();
        // The vehicle starts without an OpponentControl. The stopping case still has none here, so
        // in the other case finishing the race is what adds it.
        const OpponentControl* ai = player.GetComponent<OpponentControl>();
        if (continueAfterFinish) {
            ASSERT_NE(ai, nullptr);
            EXPECT_TRUE(ai->enabled());
            EXPECT_TRUE(car.externalController);
            EXPECT_TRUE(car.canControl);
        } else {
            EXPECT_EQ(ai, nullptr);
            EXPECT_FALSE(input.enabled());
            EXPECT_FALSE(car.canControl);
        }
    }
}

TEST(Statistics, AiModeAndPlayerModeHandTheVehicleOver) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Player", 0, true);
    VehiclePhysicsCar& car = s.gameObject().AddComponent<VehiclePhysicsCar>();
    OpponentControl& ai = s.gameObject().AddComponent<OpponentControl>();
    // Switched off first, so that AIMode has a visible effect on a driver that is already
    // attached.
    ai.SetEnabled(false);
    s.AIMode();
    EXPECT_TRUE(car.externalController);
    EXPECT_TRUE(ai.enabled());
    s.PlayerMode();
    EXPECT_FALSE(car.externalController);
    EXPECT_FALSE(ai.enabled());
    // The second switch to AI must reuse the component that PlayerMode turned off. Adding another
    // would leave two drivers steering one car.
    s.AIMode();
    std::vector<OpponentControl*> drivers;
    s.gameObject().GetComponents(drivers);
    EXPECT_EQ(drivers.size(), 1u) << "an existing driver is switched on, not doubled";
}

TEST(Statistics, RacersInAKnockedOutRaceNoLongerRegisterCheckpointsOrLaps) {
    RaceScene scene([](RaceManager& race) { race._raceType = RaceManager::RaceType::Checkpoints; });
    Statistics& s = scene.AddRacer("Racer", 0);
    scene.Frames(1);
    // The race is not started and no frame follows, so the values checked below can change only
    // through the two calls.
    s.knockedOut = true;
    s.RegisterCheckpoint(Checkpoint::CheckpointType::TimeCheckpoint, 10);
    s.NewLap();
    EXPECT_EQ(s.checkpoint, 0);
    EXPECT_EQ(s.lap, 1);
    EXPECT_FLOAT_EQ(s.lapTimeCounter, 10);
}

}  // namespace
}  // namespace Velrun::test

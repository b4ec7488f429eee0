#include <gtest/gtest.h>

#include <algorithm>

#include "game/control/opponent_control.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

// Starting this far before node 0 (where the finish line is) puts the look-ahead point
// within reach of node 0, as a grid behind the line does.
constexpr float kGrid = -15;

int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// A racer whose look-ahead point the test moves by hand.
struct BareRacer {
    explicit BareRacer(RaceScene& scene) {
        engine::Scene& s = scene.world.activeScene();
        stats = &s.CreateGameObject("Racer").AddComponent<Statistics>();
        look = &s.CreateGameObject("Look");
        look->transform().SetPosition({500, 0, 500});  // far from every node
        stats->target = look;
    }
    void LookAt(engine::Vec3 p) { look->transform().SetPosition(p); }
    Statistics* stats;
    engine::GameObject* look;
};

TEST(Statistics, RegistersRouteNodesInOrderWithinTheRegisterDistance) {
    RaceScene scene;
    BareRacer r(scene);
    Statistics& s = *r.stats;
    scene.Frames(1);
    ASSERT_EQ(s.path.size(), 4u);
    EXPECT_EQ(s.passednodes, std::vector<bool>(4, false));
    EXPECT_EQ(s.lastPassedNode->name, "0");

    r.LookAt(kSquareNodes[1]);  // node 0 comes first
    scene.Frames(1);
    EXPECT_EQ(s.currentNodeNumber, 0);

    r.LookAt(kSquareNodes[0] + engine::Vec3{9.9f, 0, 0});
    scene.Frames(1);
    EXPECT_EQ(s.currentNodeNumber, 1);
    EXPECT_EQ(s.lastPassedNode->name, "3") << "the respawn node is the one before the node reached";

    r.LookAt(kSquareNodes[1] + engine::Vec3{0, 0, -10.1f});
    scene.Frames(1);
    EXPECT_EQ(s.currentNodeNumber, 1);
    r.LookAt(kSquareNodes[1] + engine::Vec3{0, 0, -9.9f});
    scene.Frames(1);
    EXPECT_EQ(s.currentNodeNumber, 2);
    EXPECT_EQ(s.lastPassedNode->name, "0");

    r.LookAt(kSquareNodes[2]);
    scene.Frames(1);
    EXPECT_FALSE(s.passedAllNodes);
    r.LookAt(kSquareNodes[3]);
    scene.Frames(1);
    EXPECT_TRUE(s.passedAllNodes);
    EXPECT_EQ(s.currentNodeNumber, 0) << "wraps after the last node";
    EXPECT_EQ(s.lastPassedNode->name, "2");
}

TEST(Statistics, RegistersAtMostOneNodePerFrame) {
    RaceScene scene;
    BareRacer r(scene);
    r.stats->registerDistance = 1000;  // every node in reach
    scene.Frames(1);
    EXPECT_EQ(r.stats->currentNodeNumber, 1);
    scene.Frames(2);
    EXPECT_EQ(r.stats->currentNodeNumber, 3);
    EXPECT_FALSE(r.stats->passedAllNodes);
    scene.Frames(1);
    EXPECT_TRUE(r.stats->passedAllNodes);
    EXPECT_EQ(r.stats->currentNodeNumber, 0);
}

TEST(Statistics, FinishLineCountsOnlyAfterTheLastNodeOfTheLap) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Player", kGrid, true);
    scene.StartRace();
    // Across the line at the start and on to the far corner: no lap yet.
    scene.Drive(s, kGrid, 25, 8);
    EXPECT_EQ(s.lap, 1);
    EXPECT_GT(s.currentNodeNumber, 1);
    // Back to the line the short way, before the last node: still no lap, no lap time.
    scene.Drive(s, -10, 25, 1);
    EXPECT_EQ(s.lap, 1);
    EXPECT_EQ(s.prevLapCounter, 0);
    EXPECT_NEAR(s.lapTimeCounter, 9, 0.03f);
    EXPECT_TRUE(s.prevLapTime.empty());
}

TEST(Statistics, DrivingALapCountsItAndRestartsTheLapClock) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Player", kGrid, true);
    scene.StartRace();
    const float at = scene.Drive(s, kGrid, 25, 17);  // 425 m: across the line after one lap
    ASSERT_GT(at, 400);
    EXPECT_EQ(s.lap, 2);
    // The car's nose reaches the line about 412 m (16.5 s) after the start.
    EXPECT_NEAR(s.prevLapCounter, 16.5f, 0.2f);
    EXPECT_EQ(s.prevLapTime, RaceManager::FormatTime(s.prevLapCounter));
    EXPECT_NEAR(s.lapTimeCounter, 17 - s.prevLapCounter, 0.03f);
    EXPECT_NEAR(s.totalTimeCounter, 17, 0.03f);
    EXPECT_EQ(s.passednodes, std::vector<bool>(4, false)) << "cleared at the line";
}

TEST(Statistics, ThreeLapRaceShowsFinalLapWhenLapThreeBeginsAndFinishesAfterIt) {
    RaceScene scene([](RaceManager& race) { race.totalLaps = 3; });
    Statistics& player = scene.AddRacer("Player", kGrid, true);
    Statistics& ai = scene.AddRacer("Opponent", kGrid - 10);
    scene.RefreshRanking();
    scene.StartRace();
    std::vector<RaceScene::Runner> runners{{&player, kGrid, 40}, {&ai, kGrid - 10, 40}};

    scene.Drive(runners, 21);  // 840 m: lap 3 has begun for both
    EXPECT_EQ(player.lap, 3);
    EXPECT_EQ(ai.lap, 3);
    EXPECT_EQ(Count(scene.Messages(), "Final Lap!"), 1) << "for the player only";
    EXPECT_FALSE(player.finishedRace);

    scene.Drive(runners, 10);  // 1240 m: past the line after lap 3
    EXPECT_EQ(player.lap, 4);
    EXPECT_TRUE(player.finishedRace);
    EXPECT_TRUE(ai.finishedRace);
    EXPECT_TRUE(scene.race->raceCompleted) << "the player's finish ends the race";
    EXPECT_EQ(Count(scene.Messages(), "Final Lap!"), 1);
    // The finished vehicles drive on under AI control.
    ASSERT_NE(player.GetComponent<OpponentControl>(), nullptr);
    EXPECT_TRUE(player.GetComponent<OpponentControl>()->enabled());
}

TEST(Statistics, TimeTrialLapsNeverEndTheRace) {
    RaceScene scene([](RaceManager& race) {
        race._raceType = RaceManager::RaceType::TimeTrial;
        race.totalLaps = 1;
    });
    Statistics& s = scene.AddRacer("Player", kGrid, true);
    scene.StartRace();
    float at = scene.Drive(s, kGrid, 20, 21);  // first line crossing after about 20.6 s
    EXPECT_EQ(s.lap, 2);
    EXPECT_NEAR(s.bestLapCounter, 20.6f, 0.2f);
    at = scene.Drive(s, at, 40, 10);
    EXPECT_EQ(s.lap, 3);
    EXPECT_FALSE(s.finishedRace);
    // The second lap: its first 8 m still at 20 m/s, the other 392 m at 40 m/s.
    EXPECT_NEAR(s.bestLapCounter, 10.2f, 0.1f);
    EXPECT_EQ(s.bestLapTime, RaceManager::FormatTime(s.bestLapCounter));
    EXPECT_EQ(Count(scene.Messages(), "Final Lap!"), 0);
}

// Four racers nose to tail at the same speed: A leads, D is last.
TEST(Statistics, LapKnockoutRemovesTheLastRacerWhenTheThirdCrossesTheLine) {
    RaceScene scene([](RaceManager& race) {
        race._raceType = RaceManager::RaceType::LapKnockout;
        race.totalRacers = 4;
    });
    Statistics& a = scene.AddRacer("A", -15);
    Statistics& b = scene.AddRacer("B", -25);
    Statistics& c = scene.AddRacer("C", -35);
    Statistics& d = scene.AddRacer("D", -130);
    scene.RefreshRanking();
    scene.StartRace();
    std::vector<RaceScene::Runner> runners{{&a, -15, 30}, {&b, -25, 30}, {&c, -35, 30}, {&d, -130, 30}};
    scene.Drive(runners, 14.2f);  // A and B have crossed the line after their first lap, C not yet
    EXPECT_EQ(b.lap, 2);
    EXPECT_EQ(c.lap, 1);
    EXPECT_FALSE(d.knockedOut) << "the leaders' laps knock nobody out";
    EXPECT_EQ(c.rank, 3);

    scene.Drive(runners, 0.5f);
    EXPECT_EQ(c.lap, 2);
    EXPECT_TRUE(d.knockedOut);
    EXPECT_FALSE(a.knockedOut || b.knockedOut || c.knockedOut);
    EXPECT_EQ(scene.ranking->currentRacers, 3);
    EXPECT_EQ(Count(scene.Messages(), "D knocked out."), 1);
}

// The finish line must count once per lap however many of the vehicle's colliders
// cross it in one step.
TEST(Statistics, VehicleWithTwoCollidersCountsOneLapAtTheLine) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Player", kGrid, true);
    engine::GameObject& bumper = scene.world.activeScene().CreateGameObject("Bumper", &s.transform());
    bumper.transform().SetLocalPosition({0, 0, 1.5f});  // its nose level with the body's
    bumper.AddComponent<engine::BoxCollider>().size = {2, 1, 1};
    scene.StartRace();
    scene.Drive(s, kGrid, 25, 17);
    EXPECT_EQ(s.lap, 2);
}

}  // namespace
}  // namespace Velrun::test

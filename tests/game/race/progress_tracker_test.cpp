#include <gtest/gtest.h>

#include "engine/math/vector_math.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

using engine::Vec3;

ProgressTracker& TrackerOf(Statistics& racer) { return *racer.GetComponent<ProgressTracker>(); }

// Halfway along the side from node 1 to node 2 the route runs straight along +X.
constexpr float kStraight = 150;

TEST(ProgressTracker, ProgressDistanceFollowsTheRacerOnlyOutsideItsFiveMetreLead) {
    struct Case {
        float racerAhead;  // m the racer stands ahead (+) or behind (-) its progress point
        float change;      // expected change of progressDistance after one frame, m
    };
    // Far from it, the distance moves at most the register distance (10 m) a frame, so
    // that the look-ahead point cannot jump over a route node.
    const Case cases[] = {{-3, 0}, {-10, -5}, {2, 1}, {0, 0}, {-4.5f, 0}, {-30, -10}, {40, 10}};
    for (const Case& c : cases) {
        RaceScene scene;
        Statistics& racer = scene.AddRacer("Racer", kStraight);
        const RoutePoint p = scene.route->GetRoutePoint(kStraight);
        racer.transform().SetPosition(p.position + p.direction * c.racerAhead);
        scene.Frames(1);
        EXPECT_NEAR(TrackerOf(racer).progressDistance, kStraight + c.change, 1e-3f) << "racer ahead by " << c.racerAhead;
    }
}

TEST(ProgressTracker, CompletionIsTheShareOfAllLapsWithTwoDecimals) {
    struct Case {
        float progress;  // m
        int laps;
        float completion;  // percent
    };
    // A racer still racing stays below the 100 % of those that finished, even with more
    // than the whole race behind it (a lap that did not count).
    const Case cases[] = {{600, 3, 50}, {100, 3, 8.33f}, {1200, 3, 99.99f}, {1500, 3, 99.99f}, {250, 1, 62.5f}, {-10, 3, -0.83f}};
    for (const Case& c : cases) {
        RaceScene scene([&](RaceManager& race) { race.totalLaps = c.laps; });
        // Parked 2 m behind its progress point, where the distance holds still.
        Statistics& racer = scene.AddRacer("Racer", c.progress - 2);
        TrackerOf(racer).progressDistance = c.progress;
        scene.Frames(1);
        EXPECT_FLOAT_EQ(TrackerOf(racer).progressDistance, c.progress);
        EXPECT_FLOAT_EQ(TrackerOf(racer).raceCompletion, c.completion) << c.progress << " m of " << c.laps << " laps";
    }
}

TEST(ProgressTracker, FinishedRacerIsCompleteAndKnockedOutRacerKeepsItsCompletion) {
    RaceScene scene;
    Statistics& finished = scene.AddRacer("Finished", 100);
    Statistics& out = scene.AddRacer("Out", 300);
    scene.Frames(1);
    const float outCompletion = TrackerOf(out).raceCompletion;
    finished.finishedRace = true;
    out.knockedOut = true;
    scene.Drive(out, 300, 20, 1);
    EXPECT_FLOAT_EQ(TrackerOf(finished).raceCompletion, 100);
    EXPECT_GT(TrackerOf(out).progressDistance, 310) << "progress still follows the racer";
    EXPECT_FLOAT_EQ(TrackerOf(out).raceCompletion, outCompletion);
}

TEST(ProgressTracker, LookAheadPointOfAParkedRacerSitsTwentyMetresAheadFacingTheRoute) {
    RaceScene scene;
    // Far from the world origin, so a speed estimate taken from the origin would show.
    Statistics& racer = scene.AddRacer("Racer", 200);
    scene.Frames(1);
    ProgressTracker& tracker = TrackerOf(racer);
    EXPECT_FLOAT_EQ(tracker.speed, 0);
    const engine::GameObject& point = *tracker.target;
    EXPECT_EQ(point.name, "Racer Progress Tracker");
    EXPECT_EQ(racer.target, tracker.target);
    const Vec3 expected = scene.route->GetRoutePosition(220);
    EXPECT_LT(engine::Distance(point.transform().position(), expected), 1e-3f);
    const Vec3 facing = scene.route->GetRoutePoint(220).direction;
    EXPECT_GT(engine::Dot(point.transform().forward(), facing), 0.9999f);
}

TEST(ProgressTracker, ProgressKeepsGrowingOverLaps) {
    RaceScene scene;
    Statistics& racer = scene.AddRacer("Racer", 0);
    const float at = scene.Drive(racer, 0, 25, 40);  // 1000 m, two and a half laps
    const float progress = TrackerOf(racer).progressDistance;
    EXPECT_GT(progress, 990);
    EXPECT_LE(progress, at + 0.5f);
    EXPECT_GE(progress, at - 5.5f) << "the progress point trails a moving racer closely";
}

TEST(ProgressTracker, LookAheadPointGoesWithItsRacer) {
    RaceScene scene;
    Statistics& racer = scene.AddRacer("Racer", 0);
    scene.Frames(1);
    const engine::Handle<engine::GameObject> point = TrackerOf(racer).target;
    ASSERT_TRUE(point);
    engine::Destroy(racer.gameObject());
    scene.Frames(1);
    EXPECT_FALSE(point);
}

TEST(ProgressTracker, DoesNothingWithoutARaceManager) {
    engine::World world;
    BuildSquareRoute(world.activeScene());
    engine::GameObject& racer = world.activeScene().CreateGameObject("Racer");
    racer.transform().SetPosition({0, 0, 50});
    ProgressTracker& tracker = racer.AddComponent<ProgressTracker>();
    world.Tick(kFrame);
    EXPECT_EQ(tracker.progressDistance, 0);
    EXPECT_EQ(tracker.raceCompletion, 0);
}

}  // namespace
}  // namespace Velrun::test

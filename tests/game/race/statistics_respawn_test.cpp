/*
 * Checks when a racer is put back at a route node and when it is flagged for driving against the
 * route. A test builds a fresh scene for each case, poses the racer by hand, lets a counted number
 * of 0.02 s frames pass and then reads its position or flag. The waits end just short of a time
 * limit and then just beyond it, so changing the frame length moves them off their limits.
 * Respawning also depends on StartRace having been called.
 */
#include <gtest/gtest.h>

#include "engine/math/vector_math.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

// Midway along the side from node 1 to node 2 the route runs along +X.
constexpr float kStraight = 150;

// The roll is multiplied on the right, so it turns the vehicle about its own forward axis and
// leaves its heading along the route.
void Roll(RaceScene& scene, Statistics& racer, float dist, float roll) {
    const RoutePoint p = scene.route->GetRoutePoint(dist);
    racer.transform().SetPositionAndRotation(p.position,
                                             engine::LookRotation(p.direction) * engine::Euler(0, 0, roll));
}

// Reads lastPassedNode without a null check, so call it after frames have run. The 0.1 m is the
// height above the node at which a respawn sets the vehicle down.
bool AtRespawnNode(const Statistics& racer) {
    const engine::Vec3 node = racer.lastPassedNode->transform().position() + engine::Vec3{0, 0.1f, 0};
    return engine::Distance(racer.transform().position(), node) < 1e-3f;
}

TEST(Statistics, VehicleOnItsSideOrRoofForFiveSecondsIsPutBackOnTheRoute) {
    struct Case {
        float roll;  // degrees
        bool respawns;
    };
    // The limits lie at 80 and 280 degrees: 279 respawns, while 80 and 280 themselves do not.
    const Case cases[] = {{90, true}, {180, true}, {279, true}, {270, true}, {80, false}, {280, false}, {30, false}, {0, false}};
    for (const Case& c : cases) {
        RaceScene scene;
        Statistics& s = scene.AddRacer("Racer", kStraight);
        Roll(scene, s, kStraight, c.roll);
        scene.StartRace();
        scene.Frames(245);  // 4.9 s
        EXPECT_FALSE(AtRespawnNode(s)) << "roll " << c.roll;
        // 252 frames make 5.04 s, just past the five seconds.
        scene.Frames(7);
        EXPECT_EQ(AtRespawnNode(s), c.respawns) << "roll " << c.roll;
        if (c.respawns) {
            EXPECT_EQ(s.reviveTimer, 0);
        }
    }
}

TEST(Statistics, RespawnNodeIsTheNodeBeforeTheLastReached) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Racer", -15);
    scene.StartRace();
    // Drive returns -15 + 25 * 6 = 135 m, short of node 2, and the racer is overturned on that
    // spot.
    const float at = scene.Drive(s, -15, 25, 6);  // 150 m: nodes 0 and 1 reached
    ASSERT_EQ(s.currentNodeNumber, 2);
    Roll(scene, s, at, 180);
    scene.Frames(252);
    EXPECT_EQ(s.lastPassedNode->name, "0");
    EXPECT_TRUE(AtRespawnNode(s));
}

TEST(Statistics, UpturnedRacerIsNotRespawnedBeforeTheStart) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Racer", kStraight);
    Roll(scene, s, kStraight, 90);
    scene.Frames(300);
    EXPECT_FALSE(AtRespawnNode(s));
}

// A dynamic body without gravity, sliding against the route at speed.
void SlideBackwards(RaceScene& scene, Statistics& racer, float speed) {
    auto* body = racer.GetComponent<engine::Rigidbody>();
    body->isKinematic = false;
    const RoutePoint p = scene.route->GetRoutePoint(kStraight);
    racer.transform().SetPositionAndRotation(p.position, engine::LookRotation(-p.direction));
    body->SetVelocity(-p.direction * speed);
}

TEST(Statistics, DrivingAgainstTheRouteAtSpeedIsFlaggedAfterOneSecond) {
    struct Case {
        float speed;  // m/s
        bool flagged;
    };
    const Case cases[] = {{4, false}, {6, true}};
    for (const Case& c : cases) {
        RaceScene scene;
        Statistics& s = scene.AddRacer("Racer", kStraight);
        SlideBackwards(scene, s, c.speed);
        // 48 frames are 0.96 s and ten more make 1.16 s, either side of the one second. The race
        // is not started, so the flag does not depend on it.
        scene.Frames(48);
        EXPECT_FALSE(s.goingWrongway) << c.speed << " m/s";
        scene.Frames(10);
        EXPECT_EQ(s.goingWrongway, c.flagged) << c.speed << " m/s";
        scene.Frames(100);
        EXPECT_EQ(s.goingWrongway, c.flagged) << c.speed << " m/s";
    }
}

TEST(Statistics, WrongWayRespawnsOnlyWhenTheRaceSaysSo) {
    for (const bool force : {false, true}) {
        RaceScene scene([force](RaceManager& race) { race.forceWrongwayRespawn = force; });
        Statistics& s = scene.AddRacer("Racer", kStraight);
        scene.StartRace();
        SlideBackwards(scene, s, 8);
        scene.Frames(320);  // flagged after 1 s, then 5 s in the respawn condition
        EXPECT_EQ(AtRespawnNode(s), force) << (force ? "forced" : "not forced");
    }
}

}  // namespace
}  // namespace Velrun::test

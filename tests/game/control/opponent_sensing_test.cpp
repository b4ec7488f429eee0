/*
 * Checks what the AI driver's rays notice and what it does about it. Each test places racers,
 * walls or trigger zones around a driver that stands still, steps a few frames and reads the
 * front, left and right flags, the avoidance steer and the overtaking state. Together they
 * separate two levels of reaction: any solid obstacle raises a flag, but only a live racer, one
 * with a Statistics and off the IgnoreCollision layer, changes the steering or starts an overtake.
 * Distances are chosen against the box sizes and ray lengths, so moving an object can change which
 * ray meets it.
 */
#include <gtest/gtest.h>

#include "engine/math/rotation.h"
#include "tests/game/control/opponent_scene.h"

namespace Velrun::opponent_test {
namespace {

using AiState = OpponentControl::AiState;

// Drives straight at the look-ahead point: no wander, so the path steer is 0 and the
// steer sent is the avoidance term alone.
void NoWander(OpponentControl& ai) { ai.maxWanderDistance = 0; }

// Hits do not add up: a later ray that finds a live racer replaces the steer set by an earlier
// one. The mixed cases pin the order left 30, right 90, left 90. A racer on the right gives a
// negative steer, one on the left a positive steer.
TEST(OpponentSensors, SteerAwayFromLiveRacersBesideWithTheLastRayDeciding) {
    // Places in the driver's own frame (x right, z ahead), each reached by one ray only:
    // right 30° at 5 m, left 30° at 5 m, right 90° and left 90° at 2 m.
    const engine::Vec3 right30{2.5f, 0, 4.33f}, left30{-2.5f, 0, 4.33f}, right90{2, 0, 0}, left90{-2, 0, 0};
    struct Case {
        const char* what;
        std::vector<engine::Vec3> racers;
        float steer;
    };
    const Case cases[] = {
        {"right 30 only", {right30}, -0.1f},
        {"left 30 only", {left30}, +0.1f},
        {"right 90 only", {right90}, -0.1f},
        {"right 30 and left 90: the left side ray is cast last", {right30, left90}, +0.1f},
        {"left 30 and right 90: the right side ray comes later", {left30, right90}, -0.1f},
        {"both sides at 90: left wins", {right90, left90}, +0.1f},
    };
    // Turned drivers show that left and right are judged in the driver's own frame and not along
    // the world axes.
    for (const float heading : {0.0f, 90.0f, 225.0f})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", heading " + std::to_string(heading));
            OpponentScene scene;
            const engine::Vec3 at{10, kRideHeight, -20};
            const engine::Quat facing = engine::Euler(0, heading, 0);
            Driver d = scene.AddDriver(at, heading, Vehicle::Motorbike, NoWander);
            for (std::size_t k = 0; k < c.racers.size(); ++k) {
                engine::GameObject& other = scene.AddRacer("Racer " + std::to_string(k), at + facing * c.racers[k]);
                // Turned along with the driver, so that the 0.8 m by 2 m box shows the rays the
                // same faces at each heading.
                other.transform().SetRotation(facing);
            }
            scene.Frames(2);  // sensors run after the physics step: the second step sends them
            // The steer sent is twice the avoidance term: 0.05 here becomes 0.1 in steerInput.
            EXPECT_NEAR(d.ai->avoidanceSteer, c.steer / 2, 1e-6f);
            EXPECT_NEAR(d.bike->steerInput, c.steer, 1e-4f);
            EXPECT_FALSE(d.ai->somethingFront);
            EXPECT_EQ(d.ai->aiState, AiState::FollowingPath);
        }
}

TEST(OpponentSensors, SideFlagsFollowTheRaysThatHit) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    scene.AddWall("Wall on the right", {2, 1, 0}, {0.4f, 2, 2});
    // The wall's near face is at 2 - 0.2 = 1.8 m, within the side ray's 2.5 m.
    scene.Frames(1);
    EXPECT_TRUE(d.ai->somethingRight);
    EXPECT_FALSE(d.ai->somethingLeft);
    EXPECT_FALSE(d.ai->somethingFront);
    EXPECT_EQ(d.ai->avoidanceSteer, 0) << "a wall is no racer";
}

TEST(OpponentSensors, WallAheadIsSomethingInFrontButNothingToOvertake) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    scene.AddWall("Wall", {0, 1, 10}, {6, 2, 0.5f});
    scene.Frames(3);
    EXPECT_TRUE(d.ai->somethingFront);
    EXPECT_EQ(d.ai->aiState, AiState::FollowingPath);
    EXPECT_FALSE(d.ai->overtakeNow);
    EXPECT_FALSE(d.ai->overtakeTarget);
}

TEST(OpponentSensors, LiveRacerStraightAheadStartsAnOvertakeOnItsBody) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    engine::GameObject& ahead = scene.AddRacer("Ahead", {0, kRideHeight, 10});
    scene.Frames(1);
    EXPECT_TRUE(d.ai->somethingFront);
    EXPECT_EQ(d.ai->aiState, AiState::Overtaking);
    EXPECT_TRUE(d.ai->overtakeNow);
    // The ray hits the box on the child object, while the Rigidbody and Statistics sit on the
    // root, so the target has to be the root.
    EXPECT_EQ(d.ai->overtakeTarget.Get(), &ahead) << "the racer's body, not the collider's child object";
}

TEST(OpponentSensors, OuterForwardRaysSeeWithoutStartingAnOvertake) {
    for (const float side : {1.5f, -1.5f}) {
        OpponentScene scene;
        Driver d = scene.AddDriver();
        // The box spans 1.1 m to 1.9 m to the side, so the centre ray along x = 0 misses it and
        // only an outer ray can raise the flag.
        scene.AddRacer("Ahead off centre", {side, kRideHeight, 10});
        scene.Frames(2);
        EXPECT_TRUE(d.ai->somethingFront) << side;
        EXPECT_EQ(d.ai->aiState, AiState::FollowingPath) << "only the centre ray starts an overtake";
    }
}

TEST(OpponentSensors, RacersThatAreNotLiveAreObstaclesOnly) {
    struct Case {
        const char* what;
        bool ignoreLayer;    // the racer's parts are on "IgnoreCollision" (respawning, out)
        bool noStatistics;   // a body without a Statistics on its root
    };
    for (const Case c : {Case{"respawning racer", true, false}, Case{"loose body", false, true}}) {
        SCOPED_TRACE(c.what);
        OpponentScene scene;
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, NoWander);
        // One body stands in the centre ray and one in the right 30° ray. As live racers they
        // would start an overtake and give a steer of -0.1, so the checks below fail if either ray
        // skips the test for a live racer.
        engine::GameObject& ahead = c.noStatistics ? scene.AddObstacleBody("Ahead", {0, kRideHeight, 10})
                                                   : scene.AddRacer("Ahead", {0, kRideHeight, 10});
        engine::GameObject& beside = c.noStatistics ? scene.AddObstacleBody("Beside", {2.5f, kRideHeight, 4.33f})
                                                    : scene.AddRacer("Beside", {2.5f, kRideHeight, 4.33f});
        // The layer goes on the first child because that object holds the box the rays hit.
        if (c.ignoreLayer)
            for (engine::GameObject* racer : {&ahead, &beside}) racer->transform().GetChild(0)->gameObject().SetLayer(kIgnoreCollisionLayer);
        scene.Frames(2);
        EXPECT_TRUE(d.ai->somethingFront);
        EXPECT_TRUE(d.ai->somethingRight);
        EXPECT_EQ(d.ai->aiState, AiState::FollowingPath);
        EXPECT_EQ(d.ai->avoidanceSteer, 0);
        EXPECT_NEAR(d.bike->steerInput, 0, 1e-4f);
    }
}

TEST(OpponentSensors, LookThroughTheRacersOwnBody) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    // The body sits ahead of the racer's origin, so the forward rays start outside it.
    d.root->transform().GetChild(0)->SetLocalPosition({0, 0, 2});
    // The own box now spans 1 m to 3 m ahead, so a ray that did not skip it would report something
    // in front.
    scene.Frames(2);
    EXPECT_FALSE(d.ai->somethingFront);
    EXPECT_EQ(d.ai->aiState, AiState::FollowingPath);

    // The near face is at 11.75 m, behind the own box, so the ray must carry on past its own body
    // and not just drop that hit.
    scene.AddWall("Wall", {0, 1, 12}, {6, 2, 0.5f});
    scene.Frames(1);
    EXPECT_TRUE(d.ai->somethingFront) << "what lies beyond the own body is still seen";
}

TEST(OpponentSensors, TriggerZonesAreNoObstacles) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    // The zones cover 5 m to 15 m and 2 m to 6 m ahead and are 20 m wide, so the forward rays do
    // cross them; they are ignored for being triggers, not for being out of reach.
    scene.AddBrakeZone(5, 10, 40);
    scene.AddNitroZone(2);
    scene.Frames(2);
    EXPECT_FALSE(d.ai->somethingFront);
    EXPECT_FALSE(d.ai->somethingLeft);
    EXPECT_FALSE(d.ai->somethingRight);
}

TEST(OpponentSensors, SensorHeightLiftsTheRaysOverLowObstacles) {
    for (const float height : {0.0f, 1.0f}) {
        OpponentScene scene;
        // The rays run at ride height plus sensorHeight: 0.5 m hits the stone, whose top is at 1
        // m, and 1.5 m passes over it.
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [&](OpponentControl& ai) { ai.sensorHeight = height; });
        scene.AddWall("Kerb stone", {0, 0.5f, 8}, {6, 1, 0.5f});  // top 1 m above the ground
        scene.Frames(1);
        EXPECT_EQ(d.ai->somethingFront, height == 0) << height;
    }
}

TEST(OpponentSensors, RayLengthsAreTheTuningValues) {
    struct Case {
        engine::Vec3 wall;  // centre of a 6 m wide, 0.5 m thick wall across the ray
        bool right90;       // the wall stands beside instead of ahead
        bool seen;
    };
    // Each pair brackets one length. Half the 0.5 m thickness comes off the centre distance: 18.5
    // gives a face at 18.25 m, just past 18, and 2.9 gives 2.65 m, just past 2.5.
    const Case cases[] = {
        {{0, 1, 17.5f}, false, true},  // face at 17.25 m: within forwardDistance 18
        {{0, 1, 18.5f}, false, false},
        {{2.25f, 1, 0}, true, true},   // face at 2 m: within sidewayDistance 2.5
        {{2.9f, 1, 0}, true, false},
    };
    for (const Case& c : cases) {
        OpponentScene scene;
        Driver d = scene.AddDriver();
        // The wall beside is only 1 m long, which keeps it clear of the right 30° ray; that ray
        // raises the same somethingRight flag and would hide a wrong side length.
        scene.AddWall("Wall", c.wall, c.right90 ? engine::Vec3{0.5f, 2, 1} : engine::Vec3{6, 2, 0.5f});
        scene.Frames(1);
        EXPECT_EQ(c.right90 ? d.ai->somethingRight : d.ai->somethingFront, c.seen) << c.wall.x << " " << c.wall.z;
    }
}

}  // namespace
}  // namespace Velrun::opponent_test

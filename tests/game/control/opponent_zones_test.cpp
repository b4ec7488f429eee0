/*
 * Drives computer racers through nitro and brake zones laid ahead of them along z, then reads the
 * flags and speeds left on the AI and its vehicle. A test sets the AI up through a callback or
 * uses its defaults, places the zones, and moves the racer a fixed distance per frame, so a frame
 * count stands for a place on the road. RunFor lets time pass for burn lengths. Nitro chances of 0
 * and 1 keep those outcomes independent of the random generator.
 */
#include <gtest/gtest.h>

#include "engine/math/random.h"
#include "tests/game/control/opponent_scene.h"

namespace Velrun::opponent_test {
namespace {

// Frames last 0.02 s, so five of them cover a metre: 40 frames are 8 m, 60 are 12 m.
constexpr float kStep = 0.2f;  // m per frame: 10 m/s

// Zones start 5 m ahead of the driver's origin; its body reaches 1 m ahead of it.
constexpr float kZoneStart = 5;

// The car is read when there is no bike, so a driver must have one of the two.
bool Burning(const Driver& d) { return d.bike ? d.bike->usingNitro : d.car->usingNitro; }

// Drives on until nitro burns; false if it does not within n frames.
bool DriveUntilBurning(OpponentScene& scene, const Driver& d, int n) {
    for (int k = 0; k < n; ++k) {
        // One frame at a time, so the caller can time the burn from the frame it began.
        scene.Drive(d, kStep, 1);
        if (Burning(d)) return true;
    }
    return false;
}

void Chance(OpponentControl& ai, float p) { ai.nitroProbability = p; }

TEST(OpponentNitro, ZeroChanceNeverFiresAndCertaintyAlwaysDoes) {
    for (const float p : {0.0f, 1.0f}) {
        OpponentScene scene;
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [p](OpponentControl& ai) { Chance(ai, p); });
        scene.AddNitroZone(kZoneStart);
        for (int pass = 0; pass < 25; ++pass) {
            d.root->transform().SetPosition({0, kRideHeight, 0});
            // A frame back at the start, outside the zone, makes the next approach a new entry.
            scene.Frames(1);
            const bool fired = DriveUntilBurning(scene, d, 60);  // through the zone and 3 m past it
            ASSERT_EQ(fired, p == 1) << "pass " << pass;
            // A burn left over from this pass would make the next one succeed without a new draw.
            if (fired) scene.RunFor(5.2f);  // burnt out before the next pass
        }
    }
}

TEST(OpponentNitro, BurnsForFiveSecondsFromTheZoneOn) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) { Chance(ai, 1); });
    scene.AddNitroZone(kZoneStart);
    ASSERT_TRUE(DriveUntilBurning(scene, d, 40));
    // The two waits bracket the 5 s burn: still on at 4.9 s, off at 5.04 s.
    scene.RunFor(4.9f);
    EXPECT_TRUE(d.bike->usingNitro);
    scene.RunFor(0.14f);
    EXPECT_FALSE(d.bike->usingNitro);
}

TEST(OpponentNitro, ASecondZoneWhileBurningNeitherExtendsNorRestarts) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) { Chance(ai, 1); });
    scene.AddNitroZone(kZoneStart);
    scene.AddNitroZone(kZoneStart + 10);
    ASSERT_TRUE(DriveUntilBurning(scene, d, 40));
    // The second zone is entered about 1 s after the first, so a restarted burn would last until
    // about 6 s and fail the last check.
    scene.Drive(d, kStep, 100);  // 2 s: through the second zone
    scene.RunFor(2.9f);
    EXPECT_TRUE(d.bike->usingNitro);
    scene.RunFor(0.14f);
    EXPECT_FALSE(d.bike->usingNitro) << "5 s after the first zone";
}

TEST(OpponentNitro, KnockedOutOrSwitchedOffRacersFireNone) {
    for (const bool knockedOut : {true, false}) {
        OpponentScene scene;
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) { Chance(ai, 1); });
        scene.Frames(1);
        if (knockedOut) {
            d.stats->knockedOut = true;
            scene.AddNitroZone(kZoneStart);
            EXPECT_FALSE(DriveUntilBurning(scene, d, 60));
        } else {
            d.ai->SetEnabled(false);
            // Starting the coroutine by hand bypasses zone and draw, which leaves the disabled
            // state as the thing that must stop it.
            d.ai->StartCoroutine(d.ai->UseNitro(5));
            EXPECT_FALSE(d.bike->usingNitro);
        }
    }
}

TEST(OpponentNitro, ACarFiresOnlyOnAClearRoad) {
    struct Case {
        Vehicle vehicle;
        bool wallAhead;
        bool fires;
    };
    for (const Case c : {Case{Vehicle::Car, false, true}, Case{Vehicle::Car, true, false}, Case{Vehicle::Motorbike, true, true}}) {
        OpponentScene scene;
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, c.vehicle, [](OpponentControl& ai) { Chance(ai, 1); });
        scene.AddNitroZone(kZoneStart);
        // In 40 frames the racer gets no further than 8 m, so it never touches the wall; what
        // counts is that the road ahead is blocked. The motorbike case shows that this holds back
        // cars alone.
        if (c.wallAhead) scene.AddWall("Wall", {0, 1, 20}, {6, 2, 0.5f});
        EXPECT_EQ(DriveUntilBurning(scene, d, 40), c.fires) << static_cast<int>(c.vehicle) << " " << c.wallAhead;
    }
}

TEST(OpponentNitro, ARacerOfSeveralCollidersDrawsOncePerPass) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    engine::GameObject& rider = scene.world.activeScene().CreateGameObject("Rider", &d.root->transform());
    // Set back from the body's front, this collider enters the zone later than the body does,
    // which would expose a second draw.
    rider.transform().SetLocalPosition({0, 0.6f, -0.3f});
    rider.AddComponent<engine::BoxCollider>().size = {0.4f, 0.4f, 0.4f};
    scene.AddNitroZone(kZoneStart);
    scene.Frames(1);
    for (int pass = 1; pass <= 2; ++pass) {
        // A copy of the generator advanced by one draw predicts the next value if the pass draws
        // exactly once. It is taken afresh each pass because the comparison below also draws from
        // the global one.
        engine::Random expected = engine::GlobalRandom();
        expected.Value();
        d.root->transform().SetPosition({0, kRideHeight, 0});
        scene.Drive(d, kStep, 70);  // both colliders in, both out
        EXPECT_EQ(engine::GlobalRandom().Value(), expected.Value()) << "pass " << pass;
    }
}

TEST(OpponentBrakeZone, CapsTheTopSpeedWhileInsideOnly) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    d.bike->topSpeed = 100;
    scene.AddBrakeZone(kZoneStart, 10, 40);
    scene.Drive(d, kStep, 45);  // origin at 9 m: inside
    EXPECT_TRUE(d.ai->brakezone);
    EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 40);
    EXPECT_FLOAT_EQ(d.ai->topSpeed, 40);
    EXPECT_LE(d.ai->requiredSpeed, 40);
    scene.Drive(d, kStep, 50);  // origin at 19 m: out
    EXPECT_FALSE(d.ai->brakezone);
    EXPECT_FLOAT_EQ(d.ai->topSpeed, 100);
    EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 40) << "the last zone's speed is kept";
}

TEST(OpponentBrakeZone, TwoZonesInARowLeaveTheSecondZonesSpeed) {
    // Without a gap the racer enters the second zone before it has left the first, so that late
    // exit must not clear the second zone's flag or speed.
    for (const float gap : {0.0f, 3.0f}) {
        OpponentScene scene;
        Driver d = scene.AddDriver();
        scene.AddBrakeZone(kZoneStart, 5, 40);
        scene.AddBrakeZone(kZoneStart + 5 + gap, 5, 60);
        scene.Drive(d, kStep, 35);  // origin at 7 m: in the first
        EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 40) << gap;
        scene.Drive(d, kStep, 25 + static_cast<int>(gap / kStep));  // 5 m on: in the second
        EXPECT_TRUE(d.ai->brakezone) << gap;
        EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 60) << gap;
        scene.Drive(d, kStep, 50);
        EXPECT_FALSE(d.ai->brakezone) << gap;
        EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 60) << gap;
    }
}

}  // namespace
}  // namespace Velrun::opponent_test

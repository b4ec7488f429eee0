/*
 * Checks how the AI driver starts, times and ends an overtaking attempt. In the shared scene the
 * sensors find a racer 10 m ahead in the first frame; a test then teleports, destroys or leaves
 * that racer, steps frames and reads back state, counter and side offset. Two tests blind the
 * sensors instead, so that only a direct coroutine start or a collision can begin the attempt.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/game/control/opponent_scene.h"

namespace Velrun::opponent_test {
namespace {

using AiState = OpponentControl::AiState;

// Frames until the driver is no longer overtaking; limit if it never stops.
int FramesUntilFollowing(OpponentScene& scene, const Driver& d, int limit) {
    // Steps before it looks, so the count starts at 1. A result equal to limit can also mean that
    // the attempt never ended; tests with an upper bound keep it well below the 400 they pass.
    for (int frame = 1; frame <= limit; ++frame) {
        scene.Frames(1);
        if (d.ai->aiState == AiState::FollowingPath) return frame;
    }
    return limit;
}

// Sensors so short that they see nothing: only collisions and the test start attempts.
void Blind(OpponentControl& ai) {
    ai.forwardDistance = 0.01f;
    ai.angleDistance = 0.01f;
    ai.sidewayDistance = 0.01f;
}

// scene has to stay declared before d and other: members are built in declaration order, and both
// are made by it.
struct OvertakeScene {
    OvertakeScene() : d(scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) {
                          ai.maxWanderDistance = 0;
                      })),
                      other(&scene.AddRacer("Other", {0, kRideHeight, 10})) {
        scene.Frames(1);  // the centre ray finds it and the attempt starts
        EXPECT_EQ(d.ai->aiState, AiState::Overtaking);
    }
    // The driver stays at the origin with heading 0, so local x is its right and local z is ahead.
    void MoveOther(engine::Vec3 local) { other->transform().SetPosition(engine::Vec3{0, kRideHeight, 0} + local); }

    OpponentScene scene;
    Driver d;
    engine::GameObject* other;
};

TEST(OpponentOvertake, EndsAtOnceWhenTheOtherRacerIsWellBehind) {
    OvertakeScene s;
    // Lets about 0.2 s build up on the counter, so that the zero expected below shows a reset.
    s.scene.Frames(10);
    s.MoveOther({0, 0, -6});
    s.scene.Frames(1);
    EXPECT_EQ(s.d.ai->aiState, AiState::FollowingPath);
    EXPECT_FALSE(s.d.ai->overtakeNow);
    EXPECT_EQ(s.d.ai->overtakeCounter, 0);
}

TEST(OpponentOvertake, RunsToItsTimeLimitWhileTheOtherRacerIsCloseBehind) {
    OvertakeScene s;
    s.MoveOther({0, 0, -4});
    // The attempt began one frame ago, so 5 s of attempt end 249 frames from here.
    const int frames = FramesUntilFollowing(s.scene, s.d, 400);
    EXPECT_GE(frames, 248);
    EXPECT_LE(frames, 251);
}

TEST(OpponentOvertake, EndsWhenTheOtherRacerIsFarAwayWhereverItIs) {
    // The places ahead and to the right cannot count as behind, so there the distance alone has to
    // end the attempt.
    for (const engine::Vec3 local : {engine::Vec3{0, 0, 21}, engine::Vec3{21, 0, 0}, engine::Vec3{0, 0, -21}}) {
        OvertakeScene s;
        s.MoveOther(local);
        s.scene.Frames(1);
        EXPECT_EQ(s.d.ai->aiState, AiState::FollowingPath) << local.x << " " << local.z;
    }
}

TEST(OpponentOvertake, EndsOnTimeWhenTheOtherRacerIsGone) {
    OvertakeScene s;
    s.scene.Frames(1);
    const float offset = s.d.ai->avoidOffset;
    engine::Destroy(*s.other);
    // Two of the 250 frames have passed, which leaves about 248; with no racer to measure against,
    // only the clock can end the attempt.
    const int frames = FramesUntilFollowing(s.scene, s.d, 400);
    EXPECT_GE(frames, 246);
    EXPECT_LE(frames, 250);
    EXPECT_EQ(s.d.ai->avoidOffset, offset) << "the side stays as it was";
}

TEST(OpponentOvertake, PassesOnTheSideAwayFromTheOtherRacer) {
    struct Case {
        engine::Vec3 local;  // the other racer in the driver's frame
        float offset;        // m along the look-ahead point's right
    };
    // Dead centre counts as the right side, so x = 0 gives the same -1.5 as x = 1. The last case
    // is a racer almost alongside.
    for (const Case c : {Case{{1, 0, 10}, -1.5f}, Case{{0, 0, 10}, -1.5f}, Case{{-1, 0, 10}, 1.5f}, Case{{-3, 0, 1}, 1.5f}}) {
        OpponentScene scene;
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) {
            Blind(ai);
            ai.maxWanderDistance = 0;
        });
        engine::GameObject& other = scene.AddRacer("Other", engine::Vec3{0, kRideHeight, 0} + c.local);
        // The target has to be set first, because the coroutine already picks the side inside the
        // StartCoroutine call.
        d.ai->overtakeTarget = &other;
        d.ai->StartCoroutine(d.ai->AttemptOvertake());
        EXPECT_EQ(d.ai->aiState, AiState::Overtaking) << "at once, in the same frame";
        EXPECT_FLOAT_EQ(d.ai->avoidOffset, c.offset);
        scene.Frames(1);
        EXPECT_NEAR(d.ai->offsetTargetPos.x - d.target->transform().position().x, c.offset, 1e-5f)
            << "the look-ahead point is shifted, not the wander";
    }
}

TEST(OpponentOvertake, AnAttemptStartedRightAfterOneEndedGetsItsFullTime) {
    // The other racer stays in the centre ray: each attempt times out and the sensors start
    // the next one in the frame after.
    OvertakeScene s;
    s.MoveOther({0, 0, 8});
    const int first = FramesUntilFollowing(s.scene, s.d, 400);
    EXPECT_GE(first, 246);
    s.scene.Frames(1);
    ASSERT_EQ(s.d.ai->aiState, AiState::Overtaking);
    const int second = FramesUntilFollowing(s.scene, s.d, 400);
    // Two attempts adding to one counter would reach 5 s in about 125 frames instead of 250.
    EXPECT_GE(second, 246) << "the attempt that ended must not count along with the new one";
    EXPECT_LE(second, 251);
}

TEST(OpponentOvertake, StandsWhileThePauseLasts) {
    OvertakeScene s;
    s.MoveOther({0, 0, -4});
    s.scene.Frames(50);
    const float counted = s.d.ai->overtakeCounter;
    s.scene.world.time.timeScale = 0;
    // 500 frames are 10 s of unscaled time, twice the limit, so an attempt that ignored timeScale
    // would have ended.
    s.scene.Frames(500);
    EXPECT_EQ(s.d.ai->aiState, AiState::Overtaking);
    EXPECT_EQ(s.d.ai->overtakeCounter, counted);
    s.scene.world.time.timeScale = 1;
    const int rest = FramesUntilFollowing(s.scene, s.d, 400);
    // With counted near 1 s this expects about (5 - 1) / 0.02 = 200 frames.
    EXPECT_NEAR(rest, (5 - counted) / kFrame, 2);
}

struct CollisionCase {
    const char* what;
    bool otherIsRacer;
    bool hitFromBehind;  // the other body runs into the driver from behind
    bool overtakes;
};

TEST(OpponentOvertake, ABumpIntoARacerAheadStartsAnAttempt) {
    const CollisionCase cases[] = {
        {"racer ahead", true, false, true},
        {"racer behind", true, true, false},
        {"loose body ahead", false, false, false},
    };
    for (const CollisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        OpponentScene scene;
        Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, Blind, true);
        // Centres 3 m apart and boxes 2 m long leave a 1 m gap, closed in 0.2 s at 5 m/s, within
        // the 0.5 s run. At 0.3 m to the side the 0.8 m wide boxes still meet.
        const engine::Vec3 at = c.hitFromBehind ? engine::Vec3{0.3f, kRideHeight, -3} : engine::Vec3{0.3f, kRideHeight, 3};
        engine::GameObject& other = c.otherIsRacer ? scene.AddRacer("Other", at, true) : scene.AddObstacleBody("Other", at);
        // Made dynamic like the racers in the other cases, so that the lack of a Statistics is
        // what sets this one apart.
        if (!c.otherIsRacer) other.GetComponent<engine::Rigidbody>()->isKinematic = false;
        engine::Rigidbody& mover = c.hitFromBehind ? *other.GetComponent<engine::Rigidbody>() : *d.root->GetComponent<engine::Rigidbody>();
        mover.SetVelocity({0, 0, 5});
        scene.RunFor(0.5f);
        EXPECT_EQ(d.ai->aiState == AiState::Overtaking, c.overtakes);
        if (c.overtakes) {
            EXPECT_EQ(d.ai->overtakeTarget.Get(), &other);
        }
    }
}

}  // namespace
}  // namespace Velrun::opponent_test

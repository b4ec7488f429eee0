#include <gtest/gtest.h>

#include "engine/math/vector_math.h"
#include "game/race/progress_tracker.h"
#include "tests/game/control/opponent_scene.h"

namespace Velrun::opponent_test {
namespace {

// The square route's node 0, where a racer that has passed no other node respawns
// (a little above it).
constexpr engine::Vec3 kRespawnPoint{0, 0.1f, 0};
constexpr engine::Vec3 kStart{50, kRideHeight, 50};

struct StuckScene {
    explicit StuckScene(bool wallAhead, Vehicle vehicle = Vehicle::None, const std::function<void(OpponentControl&)>& tune = {})
        : scene(true), d(scene.AddDriver(kStart, 0, vehicle, tune)) {
        if (wallAhead) scene.AddWall("Wall", kStart + engine::Vec3{0, 0.5f, 3}, {6, 2, 0.5f});
        scene.race->raceStarted = true;
    }
    bool Respawned() const { return engine::Distance(d.Position(), kRespawnPoint) < 1e-3f; }

    OpponentScene scene;
    Driver d;
};

TEST(OpponentRecovery, BacksOutAfterThreeSecondsBlockedAndRespawnsAfterTen) {
    for (const bool wall : {true, false}) {
        SCOPED_TRACE(wall ? "wall ahead" : "open road");
        StuckScene s(wall);
        s.d.SetSpeed(2.9f);
        s.scene.Frames(149);
        EXPECT_FALSE(s.d.ai->reverse) << "2.98 s";
        s.scene.Frames(1);
        EXPECT_EQ(s.d.ai->reverse, wall) << "3.00 s";
        s.scene.Frames(349);
        EXPECT_FALSE(s.Respawned()) << "9.98 s";
        s.scene.Frames(1);
        EXPECT_TRUE(s.Respawned()) << "10.00 s";
        EXPECT_EQ(s.d.ai->stuckTimer, 0);
        EXPECT_EQ(s.d.root->transform().GetChild(0)->gameObject().layer(), kIgnoreCollisionLayer)
            << "a respawned racer passes through the others for a while";
    }
}

TEST(OpponentRecovery, OneFrameAboveTheStuckSpeedStartsTheCountAgain) {
    StuckScene s(true);
    s.d.SetSpeed(2.9f);
    s.scene.RunFor(2.5f);
    s.d.SetSpeed(3.1f);
    s.scene.Frames(1);
    EXPECT_EQ(s.d.ai->stuckTimer, 0);
    s.d.SetSpeed(3);  // at the limit counts as stuck
    s.scene.Frames(149);
    EXPECT_FALSE(s.d.ai->reverse);
    s.scene.Frames(1);
    EXPECT_TRUE(s.d.ai->reverse);
}

TEST(OpponentRecovery, NoStuckCountOutsideTheRace) {
    struct Case {
        const char* what;
        bool started, finished, knockedOut;
    };
    for (const Case c : {Case{"before the start", false, false, false}, Case{"finished", true, true, false},
                         Case{"knocked out", true, false, true}}) {
        SCOPED_TRACE(c.what);
        StuckScene s(true);
        s.scene.race->raceStarted = c.started;
        s.d.stats->finishedRace = c.finished;
        s.d.stats->knockedOut = c.knockedOut;
        s.d.SetSpeed(0);
        s.scene.RunFor(11);
        EXPECT_EQ(s.d.ai->stuckTimer, 0);
        EXPECT_FALSE(s.d.ai->reverse);
        EXPECT_FALSE(s.Respawned());
    }
}

TEST(OpponentRecovery, EachReversingLastsAboutThreeSecondsOnFullBrake) {
    StuckScene s(true, Vehicle::Motorbike, [](OpponentControl& ai) { ai.respawnTime = 60; });
    s.d.SetSpeed(0);
    s.scene.Frames(150);
    ASSERT_TRUE(s.d.ai->reverse);
    s.scene.Frames(1);
    EXPECT_EQ(s.d.bike->motorInput, 0);
    EXPECT_EQ(s.d.bike->brakeInput, 1);
    // Still blocked when it ends, so the next one starts the frame after: it must get
    // its own three seconds, not share the clock with the one winding down.
    for (int reversal = 1; reversal <= 2; ++reversal) {
        int frames = 1;
        while (s.d.ai->reverse && frames < 400) {
            s.scene.Frames(1);
            ++frames;
        }
        EXPECT_GE(frames, 145) << "reversal " << reversal;
        EXPECT_LE(frames, 152) << "reversal " << reversal;
        EXPECT_EQ(s.d.ai->reverseTimer, 0);
        s.scene.Frames(1);
        ASSERT_TRUE(s.d.ai->reverse);
    }
}

// A driver whose route progress the test writes: a disabled ProgressTracker holds it.
struct ProgressScene : StuckScene {
    ProgressScene()
        : StuckScene(true, Vehicle::None, [](OpponentControl& ai) {
              ai.gameObject().AddComponent<ProgressTracker>().SetEnabled(false);
          }),
          tracker(d.root->GetComponent<ProgressTracker>()) {
        d.stats->target = d.target;  // the tracker made a look-ahead point of its own
    }
    // Drives at `speed` for `seconds`, gaining `metres` of route evenly meanwhile.
    void Drive(float speed, float seconds, float metres) {
        d.SetSpeed(speed);
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int k = 0; k < frames; ++k) {
            tracker->progressDistance += metres / static_cast<float>(frames);
            scene.Frames(1);
        }
    }
    ProgressTracker* tracker;
};

TEST(OpponentRecovery, ARacerThatGainsNoGroundForHalfAMinuteIsPutBack) {
    // Backing out of an obstacle and driving into it again: never slow for long, never anywhere.
    ProgressScene s;
    for (int cycle = 0; cycle < 6; ++cycle) {
        s.Drive(2, 2.9f, -3);
        s.Drive(8, 1.9f, 4);
    }
    EXPECT_FALSE(s.Respawned()) << "28.8 s";
    s.Drive(8, 1.3f, 2);
    EXPECT_TRUE(s.Respawned()) << "30 s";
    EXPECT_EQ(s.d.ai->stuckTimer, 0);
}

TEST(OpponentRecovery, OnlyARacerCrawlingSlowerThanAHairpinIsPutBack) {
    struct Case {
        const char* what;
        float metresPerSecond;  // of route gained
        bool putBack;
    };
    for (const Case c : {Case{"round a hairpin at a crawl", 2.1f, false}, Case{"scraping along a barrier", 1.8f, true}}) {
        ProgressScene s;
        s.Drive(8, 80, 80 * c.metresPerSecond);
        EXPECT_EQ(s.Respawned(), c.putBack) << c.what;
    }
}

TEST(OpponentRecovery, RespawnRequestsBeforeTheStartAreIgnored) {
    StuckScene s(false);
    s.scene.race->raceStarted = false;
    s.scene.Frames(1);
    s.d.ai->stuckTimer = 12;
    s.d.ai->RespawnRacer();
    s.scene.Frames(1);
    EXPECT_EQ(s.d.ai->stuckTimer, 0);
    EXPECT_FALSE(s.Respawned());
    EXPECT_NEAR(engine::Distance(s.d.Position(), kStart), 0, 1e-4f);
}

}  // namespace
}  // namespace Velrun::opponent_test

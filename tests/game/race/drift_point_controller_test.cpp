/*
 * Runs a drift scoring component through frames of a race and checks what it counts, banks and
 * loses. DriftScene builds the vehicle and starts the race; Drift and Straight set the flag and
 * then run frames, Crash hands over a collision, and the tests read the component's fields and the
 * race UI's messages. Points wait in currentDriftPoints until a pause of 3 s moves them, times the
 * multiplier, into totalDriftPoints. At 20 mph the expected values come to 500 points per second
 * of drift. State carries over between calls on one scene, so their order and lengths matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/race/drift_point_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

// 20 mph becomes about 8.94 m/s, and 9 mph about 4.02 m/s.
constexpr float kMph = 1 / 2.237f;  // m/s per mph
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

// A racing scene with one vehicle rolling at a steady speed. The drive component's
// `drifting` flag is set by hand; the racer's statistics are switched off so that the
// test owns its wrong-way and finished flags.
struct DriftScene {
    enum class Drive { None, Car, Motorbike };

    explicit DriftScene(float mph = 20, Drive drive = Drive::None) {
        engine::Scene& s = scene.world.activeScene();
        // The batch stays open until the vehicle has all its components, so the drift controller
        // starts work with the drive component already beside it.
        s.BeginBatch();
        engine::GameObject& vehicle = s.CreateGameObject("Player");
        vehicle.tag = "Player";
        body = &vehicle.AddComponent<engine::Rigidbody>();
        // Without gravity the body keeps the forward speed set on the next line.
        body->useGravity = false;
        body->SetVelocity({0, 0, mph * kMph});
        stats = &vehicle.AddComponent<Statistics>();
        stats->SetEnabled(false);
        if (drive == Drive::Car) car = &vehicle.AddComponent<Car_Controller>();
        if (drive == Drive::Motorbike) vehicle.AddComponent<Motorbike_Controller>();
        drift = &vehicle.AddComponent<DriftPointController>();
        s.EndBatch();
        scene.race->SwitchRaceState(RaceManager::RaceState::Racing);
    }

    // Rounds to the nearest whole frame; plain truncation could drop a frame when the float
    // quotient lands just below an integer.
    void Run(float seconds) { scene.Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    void Drift(float seconds) {
        drift->drifting = true;
        Run(seconds);
    }
    void Straight(float seconds) {
        drift->drifting = false;
        Run(seconds);
    }
    // Calls the handler directly, with no physics contact, so the relative speed (m/s) is exactly
    // the one given.
    void Crash(float relativeSpeed) {
        engine::Collision hit;
        hit.relativeVelocity = {relativeSpeed, 0, 0};
        drift->OnCollisionEnter(hit);
    }
    std::vector<RaceUI::RaceMessage> Messages() const { return scene.ui->raceMessages; }

    RaceScene scene;
    engine::Rigidbody* body = nullptr;
    Statistics* stats = nullptr;
    // Stays null unless the scene was built with Drive::Car.
    Car_Controller* car = nullptr;
    DriftPointController* drift = nullptr;
};

TEST(DriftPointController, BanksSixSecondsOfDriftWithTheDoubledMultiplierThreeSecondsAfterIt) {
    DriftScene d;
    d.Run(0.1f);
    EXPECT_TRUE(d.drift->countedLastDrift);
    EXPECT_FLOAT_EQ(d.drift->lastMultiply, 5);

    // Stops just short of the 5 s mark; the next 0.2 s crosses it, and lastMultiply moves on to
    // 10, the mark for the next step.
    d.Drift(4.9f);
    EXPECT_EQ(d.drift->driftMultiplier, 1);
    d.Drift(0.2f);
    EXPECT_EQ(d.drift->driftMultiplier, 2) << "one step after 5 s of drifting";
    EXPECT_FLOAT_EQ(d.drift->lastMultiply, 10);
    // 4.9 + 0.2 + 0.9 = 6 s of drift, so 6 x 500 = 3000 points. The multiplier of 2 is not in them
    // yet; it is applied on banking, giving 6000.
    d.Drift(0.9f);
    EXPECT_NEAR(d.drift->currentDriftPoints, 3000, 1);
    EXPECT_FALSE(d.drift->countedLastDrift);

    d.Straight(2.9f);
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 0) << "not banked before the success time";
    EXPECT_NEAR(d.drift->currentDriftPoints, 3000, 1);
    d.Straight(0.2f);
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 6000);
    ASSERT_EQ(d.Messages().size(), 1u);
    EXPECT_EQ(d.Messages()[0].info, "+ 6,000");
    EXPECT_EQ(d.Messages()[0].color, kGreen);
    EXPECT_NEAR(d.drift->bestDrift, 6000, 1);
    EXPECT_NEAR(d.drift->longestDrift, 6, 0.05f);
    EXPECT_FLOAT_EQ(d.drift->currentDriftPoints, 0);
    EXPECT_FLOAT_EQ(d.drift->currentDriftTime, 0);
    EXPECT_EQ(d.drift->driftMultiplier, 1);
    EXPECT_FLOAT_EQ(d.drift->lastMultiply, 5);

    // Longer than another success time, so a drift that had not been cleared would be banked again
    // here.
    d.Straight(5);
    EXPECT_EQ(d.Messages().size(), 1u) << "a drift is banked once";
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 6000);
}

// The 2 s pause is under the 3 s success time and earns nothing: 4 + 1.1 = 5.1 s gives 2550
// points, past the 5 s mark, and banking doubles them to 5100.
TEST(DriftPointController, DriftingAgainBeforeTheSuccessTimeContinuesTheSameDrift) {
    DriftScene d;
    d.Drift(4);
    d.Straight(2);
    d.Drift(1.1f);
    EXPECT_EQ(d.drift->driftMultiplier, 2) << "drift time carries on across the pause";
    EXPECT_NEAR(d.drift->currentDriftPoints, 2550, 1);
    EXPECT_FLOAT_EQ(d.drift->driftSuccessCounter, 0);
    d.Straight(3.1f);
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 5100);
}

// The multiplier starts at 1 and gains one per 5 s: eight steps by 44.9 s make 9, and the ninth at
// 45 s makes 10.
TEST(DriftPointController, ReachesTheMultiplierCapAfterFortyFiveSeconds) {
    DriftScene d;
    d.Drift(44.9f);
    EXPECT_EQ(d.drift->driftMultiplier, 9);
    d.Drift(0.2f);
    EXPECT_EQ(d.drift->driftMultiplier, 10);
    // Brings the drift to 50 s, the next 5 s mark. 50 x 500 = 25,000 points, times 10, makes the
    // 250,000 banked below; the wide tolerance covers rounding summed over the frames and then
    // multiplied.
    d.Drift(4.9f);
    EXPECT_EQ(d.drift->driftMultiplier, 10) << "maxMultiply caps it";
    d.Straight(3.1f);
    EXPECT_NEAR(d.drift->totalDriftPoints, 250000, 100);
}

TEST(DriftPointController, ScoresNothingWhenSlowWrongWayOnAPenaltySurfaceOrNotRacing) {
    struct Case {
        const char* what;
        float mph;
        void (*setUp)(DriftScene&);
    };
    const std::vector<Case> cases = {
        {"at 9 mph", 9, [](DriftScene&) {}},
        {"going the wrong way", 20, [](DriftScene& d) { d.stats->goingWrongway = true; }},
        {"on a penalty surface", 20, [](DriftScene& d) { d.car->onPenaltySurface = true; }},
        {"while paused", 20, [](DriftScene& d) { d.scene.race->SwitchRaceState(RaceManager::RaceState::Paused); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a car, because the penalty surface case writes through d.car.
        DriftScene d(c.mph, DriftScene::Drive::Car);
        d.Run(0.1f);
        c.setUp(d);
        d.Drift(2);
        EXPECT_FLOAT_EQ(d.drift->currentDriftPoints, 0);
        EXPECT_FLOAT_EQ(d.drift->currentDriftTime, 0);
        // Outlasts the 3 s success time, so points counted by mistake would show up as a banked
        // total or a message.
        d.Straight(4);
        EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 0);
        EXPECT_TRUE(d.Messages().empty());
    }
}

TEST(DriftPointController, AHardCollisionLosesTheDriftAndKeepsTheBankedPoints) {
    struct Case {
        float relativeSpeed;  // m/s
        bool fails;
    };
    // The limit is inclusive: 5.0 m/s already loses the drift, 4.9 does not.
    for (const Case c : {Case{4.9f, false}, Case{5.0f, true}, Case{5.1f, true}}) {
        SCOPED_TRACE(c.relativeSpeed);
        DriftScene d;
        // Banks 1 s x 500 first, so that the crash has both banked and pending points to act on.
        // This also leaves message 0, which is why the failure is expected at index 1.
        d.Drift(1);
        d.Straight(3.1f);
        ASSERT_FLOAT_EQ(d.drift->totalDriftPoints, 500);
        d.Drift(1);
        d.Crash(c.relativeSpeed);
        EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 500);
        if (c.fails) {
            EXPECT_FLOAT_EQ(d.drift->currentDriftPoints, 0);
            EXPECT_FLOAT_EQ(d.drift->currentDriftTime, 0);
            ASSERT_EQ(d.Messages().size(), 2u);
            EXPECT_EQ(d.Messages()[1].info, "Drift Failed!");
            EXPECT_EQ(d.Messages()[1].color, kRed);
        } else {
            EXPECT_NEAR(d.drift->currentDriftPoints, 500, 1);
            EXPECT_EQ(d.Messages().size(), 1u);
        }
    }
}

// The crash at 1 s counts, the one 0.5 s later does not, and the one 1.1 s after the first counts
// again. The ignored crash must not restart the second, or the last one, only 0.6 s after it,
// would be ignored too.
TEST(DriftPointController, ConsidersAtMostOneCollisionPerSecond) {
    DriftScene d;
    d.Drift(1);
    d.Crash(6);
    ASSERT_EQ(d.Messages().size(), 1u);
    d.Drift(0.5f);
    d.Crash(6);
    EXPECT_NEAR(d.drift->currentDriftPoints, 250, 1) << "the second crash within a second is ignored";
    EXPECT_EQ(d.Messages().size(), 1u);
    d.Drift(0.6f);
    d.Crash(6);
    EXPECT_FLOAT_EQ(d.drift->currentDriftPoints, 0);
    EXPECT_EQ(d.Messages().size(), 2u);
}

TEST(DriftPointController, ACollisionWithoutADriftStillStartsTheQuietSecond) {
    DriftScene d;
    d.Run(0.1f);
    d.Crash(8);  // not drifting: nothing to lose
    EXPECT_TRUE(d.Messages().empty());
    d.Drift(0.5f);
    d.Crash(8);
    EXPECT_NEAR(d.drift->currentDriftPoints, 250, 1);
    d.Drift(0.6f);
    d.Crash(3);  // soft: considered, harmless, and opens a new quiet second
    // Just 0.5 s after the soft hit, so the hard crash that follows is ignored. The drift keeps
    // all of its 0.5 + 0.6 + 0.5 = 1.6 s, or 800 points.
    d.Drift(0.5f);
    d.Crash(8);
    EXPECT_NEAR(d.drift->currentDriftPoints, 800, 1);
    EXPECT_TRUE(d.Messages().empty());
}

TEST(DriftPointController, BanksTheDriftInProgressAtTheFinishOnce) {
    DriftScene d;
    d.Drift(2);
    d.stats->finishedRace = true;
    // The drifting flag is still set, so this stretch first adds 0.02 x 500 = 10 points to the
    // 1000, and then the finish banks 1010 without waiting for the 3 s pause.
    d.Run(0.02f);
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 1010) << "banked in the finishing frame";
    EXPECT_TRUE(d.drift->countedFinalDrift);
    ASSERT_EQ(d.Messages().size(), 1u);
    EXPECT_EQ(d.Messages()[0].info, "+ 1,010");
    // finishedRace is still true here; countedFinalDrift marks the final banking as done, so the
    // new points stay pending.
    d.Drift(1);
    EXPECT_NEAR(d.drift->currentDriftPoints, 500, 1) << "the finish banks only once";
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 1010);
}

TEST(DriftPointController, SwitchesItselfOffOnAMotorbike) {
    DriftScene d(20, DriftScene::Drive::Motorbike);
    EXPECT_FALSE(d.drift->enabled());
    // The flag can still be set by hand, but the disabled component scores nothing from it, and
    // the 4 s of straight driving bank nothing.
    d.Drift(4);
    d.Straight(4);
    EXPECT_FLOAT_EQ(d.drift->currentDriftPoints, 0);
    EXPECT_FLOAT_EQ(d.drift->totalDriftPoints, 0);
}

}  // namespace
}  // namespace Velrun::test

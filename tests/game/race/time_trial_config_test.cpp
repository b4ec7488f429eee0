/*
 * Checks the flying start of a time trial, in which the vehicle approaches the finish line with
 * its clock standing and the race begins as it crosses. The fixture places a player's car before
 * the line and moves it by hand, because its body is kinematic and does not drive itself. Tests
 * run a first frame to set up the race, drive until the start sequence begins, then measure the
 * following second from that frame. The results show in the race state, the clock, the ghost
 * recorder and the recorded HUD and sound calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/camera/camera_manager.h"
#include "tests/game/camera/camera_rig.h"
#include "game/control/opponent_control.h"
#include "game/race/time_trial_config.h"
#include "game/replay/ghost_vehicle.h"
#include "game/vehicle/car_controller.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

constexpr float kApproach = -15;  // m before the finish line where the vehicle is placed
constexpr float kSpeed = 25;      // m/s towards the line

// A time trial with the player's car at its start point before the finish line, as
// spawning leaves it: statistics, a ghost recorder and the flying-start component.
struct TimeTrialScene {
    explicit TimeTrialScene(bool autoDrive)
        : scene([autoDrive](RaceManager& race) {
              // Set through the configure callback, so the race type is known before the race
              // manager wakes.
              race._raceType = RaceManager::RaceType::TimeTrial;
              race.timeTrialAutoDrive = autoDrive;
          }) {
        cameras = &AddCameraRig(scene.world.activeScene());
        stats = &scene.AddRacer("Player", kApproach, true);
        car = &stats->gameObject().AddComponent<Car_Controller>();
        ghost = &stats->gameObject().AddComponent<GhostVehicle>();
        // Added last, when the car and the ghost recorder are already on the object.
        config = &stats->gameObject().AddComponent<TimeTrialConfig>();
    }

    // Drives on frame by frame until the start sequence begins; false if it never does.
    bool DriveToTheLine() {
        // At 0.5 m a frame, 100 frames reach from -15 m to 35 m, well past the line, so a sequence
        // that never begins fails the test instead of looping forever.
        for (int frame = 0; frame < 100 && !config->runningRoutine; ++frame) {
            at += kSpeed * kFrame;
            scene.Place(*stats, at);
            scene.world.Tick(kFrame);
        }
        return config->runningRoutine;
    }
    void DriveOn(float seconds) { at = scene.Drive(*stats, at, kSpeed, seconds); }
    // Counts calls whatever their text, so the one that closes the sequence counts too.
    int CountdownTexts() const {
        return static_cast<int>(std::count(scene.ui->calls.begin(), scene.ui->calls.end(), "SetCountDownText"));
    }
    bool HasConfig() const { return stats->GetComponent<TimeTrialConfig>() != nullptr; }

    RaceScene scene;
    CameraManager* cameras = nullptr;
    Statistics* stats = nullptr;
    Car_Controller* car = nullptr;
    GhostVehicle* ghost = nullptr;
    // Points at a component that is removed a second after the line. From then on use HasConfig,
    // which looks it up through the racer.
    TimeTrialConfig* config = nullptr;
    // Must match where the vehicle stands, since both drive helpers continue from it.
    float at = kApproach;
};

TEST(TimeTrialConfig, FirstFrameRacesWithStandingClocksAndAutoDrivesToTheLine) {
    TimeTrialScene t(true);
    t.scene.Frames(1);
    EXPECT_EQ(t.scene.race->_raceState, RaceManager::RaceState::Racing);
    EXPECT_EQ(EnabledCamera(*t.cameras), "Player");
    const OpponentControl* ai = t.stats->GetComponent<OpponentControl>();
    ASSERT_NE(ai, nullptr) << "the AI drives to the line";
    EXPECT_TRUE(ai->enabled());
    ASSERT_EQ(t.scene.ui->raceMessages.size(), 1u);
    EXPECT_EQ(t.scene.ui->raceMessages[0].info, "Auto Drive...");
    EXPECT_FLOAT_EQ(t.scene.ui->raceMessages[0].seconds, 5);
    EXPECT_EQ(t.scene.ui->raceMessages[0].color, (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(t.car->controllable);
    // The vehicle is not moved during this second, so it stays before the line and neither the
    // clock nor the ghost may start.
    t.scene.Frames(50);
    EXPECT_FALSE(t.scene.race->raceStarted);
    EXPECT_FLOAT_EQ(t.stats->totalTimeCounter, 0);
    EXPECT_FALSE(t.ghost->record);
}

TEST(TimeTrialConfig, WithoutAutoDriveThePlayerDrivesFromTheFirstFrameButTheClockWaitsForTheLine) {
    TimeTrialScene t(false);
    t.scene.Frames(50);
    EXPECT_EQ(t.scene.race->_raceState, RaceManager::RaceState::Racing);
    EXPECT_TRUE(t.car->controllable);
    EXPECT_EQ(t.stats->GetComponent<OpponentControl>(), nullptr);
    EXPECT_TRUE(t.scene.ui->raceMessages.empty());
    EXPECT_FALSE(t.scene.race->raceStarted);
    EXPECT_FLOAT_EQ(t.stats->totalTimeCounter, 0);
}

TEST(TimeTrialConfig, CrossingTheLineStartsTheClockAndTheGhostAndHandsOverToThePlayer) {
    TimeTrialScene t(true);
    t.scene.Frames(1);
    // Taken before the line, because crossing it would normally count a lap.
    const int lapBefore = t.stats->lap;
    ASSERT_TRUE(t.DriveToTheLine());
    EXPECT_EQ(t.scene.ui->countdownText, "GO!");
    EXPECT_EQ(t.scene.sound->playedSounds.size(), 1u) << "the start-race sound";
    EXPECT_TRUE(t.scene.race->raceStarted);
    EXPECT_TRUE(t.ghost->record);
    ASSERT_NE(t.stats->GetComponent<OpponentControl>(), nullptr);
    EXPECT_FALSE(t.stats->GetComponent<OpponentControl>()->enabled()) << "the player takes over";

    // Together with the 0.2 s below this makes 1.1 s, so the two checks fall on either side of the
    // one-second removal.
    t.DriveOn(0.9f);
    EXPECT_TRUE(t.HasConfig());
    EXPECT_EQ(t.scene.ui->countdownText, "GO!");
    EXPECT_GT(t.stats->totalTimeCounter, 0.8f);
    t.DriveOn(0.2f);
    EXPECT_FALSE(t.HasConfig()) << "gone a second after the line";
    EXPECT_EQ(t.scene.ui->countdownText, "");
    EXPECT_EQ(t.stats->lap, lapBefore) << "the flying start is not a lap";
}

TEST(TimeTrialConfig, CrossingTheLineAgainWithinTheSecondStartsNothingNew) {
    TimeTrialScene t(false);
    t.scene.Frames(1);
    ASSERT_TRUE(t.DriveToTheLine());
    t.DriveOn(0.2f);
    t.at = kApproach;  // back before the line and across it again
    t.scene.Place(*t.stats, t.at);
    // One frame away from the gate lets the trigger see the vehicle leave before it enters again.
    t.scene.Frames(1);
    // 0.2 + 0.02 + 0.5 = 0.72 s since the line, so the first sequence is still running.
    t.DriveOn(0.5f);
    EXPECT_EQ(t.CountdownTexts(), 1);
    EXPECT_EQ(t.scene.sound->playedSounds.size(), 1u);
    // Brings the total to 1.12 s, past the end of the sequence. A second sequence would have added
    // its own countdown text and sound.
    t.DriveOn(0.4f);
    EXPECT_FALSE(t.HasConfig());
    EXPECT_EQ(t.CountdownTexts(), 2) << "only the one sequence's closing blank";
}

}  // namespace
}  // namespace Velrun::test

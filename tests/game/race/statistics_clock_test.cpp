/*
 * Checks the lap and total clocks, which way the lap clock runs in each race type, and what
 * checkpoints do to the clock and the speed record. Each test sets the race type through the
 * scene's callback, because that decides the starting clock, what happens at zero and which
 * checkpoints count. Frames last 0.02 s, so 50 of them make a second, and the frame counts sit
 * just before and just after a limit. Checkpoints are reached either by driving a racer through
 * them or by calling OnTriggerEnter directly, which leaves the clock untouched by driving time.
 */
#include <gtest/gtest.h>

#include "game/standins/vehicle_physics_car.h"
#include "game/standins/vehicle_physics_settings.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;

// A checkpoint must have a BoxCollider, as the result is dereferenced unchecked; tests hand it to
// OnTriggerEnter in place of a real contact.
engine::Collider& ColliderOf(Checkpoint& c) { return *c.GetComponent<engine::BoxCollider>(); }

TEST(Statistics, ClocksStandUntilTheRaceStartsAndThenCountUp) {
    RaceScene scene;
    Statistics& s = scene.AddRacer("Racer", 0);
    // A full second passes before the start and must leave both clocks at zero.
    scene.Frames(50);
    EXPECT_EQ(s.lapTimeCounter, 0);
    EXPECT_EQ(s.totalTimeCounter, 0);
    EXPECT_EQ(s.currentLapTime, "00:00:00");
    scene.StartRace();
    // Frames of 15 ms keep the clock away from the edges of its hundredths.
    for (int k = 0; k < 167; ++k) scene.world.Tick(0.015f);
    // 167 frames of 0.015 s make 2.505 s.
    EXPECT_NEAR(s.lapTimeCounter, 2.505f, 1e-4f);
    EXPECT_EQ(s.currentLapTime, "00:02:50");
    s.NewLap();
    for (int k = 0; k < 67; ++k) scene.world.Tick(0.015f);
    EXPECT_NEAR(s.lapTimeCounter, 1.005f, 1e-4f) << "the lap clock restarts at the line";
    // NewLap resets the lap clock only, so the total goes on: 2.505 + 1.005 = 3.51.
    EXPECT_NEAR(s.totalTimeCounter, 3.51f, 1e-4f);
    EXPECT_EQ(s.totalRaceTime, "00:03:51");
}

TEST(Statistics, ClocksStopWhenTheRacerIsOut) {
    // Finishing and being knocked out are separate flags, and either one alone must stop both
    // clocks.
    for (const bool finished : {true, false}) {
        RaceScene scene;
        Statistics& s = scene.AddRacer("Racer", 0);
        scene.StartRace();
        scene.Frames(50);
        (finished ? s.finishedRace : s.knockedOut) = true;
        scene.Frames(50);
        // Only the first 50 frames count, which is 1 s; the 50 after the flag was set add nothing.
        EXPECT_NEAR(s.lapTimeCounter, 1, 1e-4f);
        EXPECT_NEAR(s.totalTimeCounter, 1, 1e-4f);
    }
}

TEST(Statistics, CheckpointRaceClockRunsDownFromTheInitialTimeAndTimesThePlayerOut) {
    RaceScene scene([](RaceManager& race) {
        race._raceType = RaceType::Checkpoints;
        race.initialCheckpointTime = 3;
    });
    Statistics& player = scene.AddRacer("Player", 0, true);
    scene.RefreshRanking();
    scene.Frames(1);
    EXPECT_FLOAT_EQ(player.lapTimeCounter, 3);
    scene.StartRace();
    // 3 s last 150 frames, so after 148 there is still 0.04 s left, and three more frames take the
    // clock past zero.
    scene.Frames(148);
    EXPECT_FALSE(player.knockedOut);
    scene.Frames(3);
    EXPECT_TRUE(player.knockedOut);
    EXPECT_EQ(scene.ui->failTitle, "TIMED OUT");
    EXPECT_EQ(scene.race->_raceState, RaceManager::RaceState::KnockedOut);
    const float stopped = player.lapTimeCounter;
    EXPECT_LE(stopped, 0);
    scene.Frames(20);
    // Compared exactly, because a stopped clock must not move at all.
    EXPECT_EQ(player.lapTimeCounter, stopped);
}

TEST(Statistics, TimeCheckpointAddsItsTimeOncePerLap) {
    RaceScene scene([](RaceManager& race) { race._raceType = RaceType::Checkpoints; });
    // Set up as a speed trap: a checkpoint race makes every checkpoint a time checkpoint.
    Checkpoint& gate = scene.AddCheckpoint("CP1", 50, Checkpoint::CheckpointType::Speedtrap, 10);
    Statistics& player = scene.AddRacer("Player", 20, true);
    scene.StartRace();
    // 25 m/s for 2 s covers 50 m, from 20 to 70.
    scene.Drive(player, 20, 25, 2);  // through the gate at 50 m
    EXPECT_EQ(player.checkpoint, 1);
    // The clock starts at 10 s, loses the 2 s of driving and gains the gate's 10 s, which leaves
    // 18.
    EXPECT_NEAR(player.lapTimeCounter, 10 - 2 + 10, 1e-3f);
    EXPECT_EQ(scene.Messages(), (std::vector<std::string>{"+ 00:10:00"}));
    EXPECT_FLOAT_EQ(scene.ui->raceMessages[0].seconds, 1);
    EXPECT_EQ(scene.sound->playedSounds.size(), 1u);
    // Entering it again on the same lap counts nothing.
    player.OnTriggerEnter(ColliderOf(gate));
    EXPECT_EQ(player.checkpoint, 1);
    // A new lap opens it again.
    player.NewLap();
    player.OnTriggerEnter(ColliderOf(gate));
    // The new lap opens the gate but does not clear the count, which goes on from 1 to 2.
    EXPECT_EQ(player.checkpoint, 2);
}

TEST(Statistics, OpponentsPassTimeCheckpointsSilently) {
    RaceScene scene([](RaceManager& race) { race._raceType = RaceType::Checkpoints; });
    Checkpoint& gate = scene.AddCheckpoint("CP1", 50, Checkpoint::CheckpointType::TimeCheckpoint, 5);
    Statistics& ai = scene.AddRacer("Opponent", 20);
    scene.Frames(1);
    // The race has not been started, so the clock still stands at its initial 10 s and the gate's
    // 5 s are the only change.
    ai.OnTriggerEnter(ColliderOf(gate));
    EXPECT_EQ(ai.checkpoint, 1);
    EXPECT_FLOAT_EQ(ai.lapTimeCounter, 10 + 5);
    EXPECT_TRUE(scene.Messages().empty());
    EXPECT_TRUE(scene.sound->playedSounds.empty());
}

TEST(Statistics, EliminationClockRunsBelowZeroWithoutATimeOut) {
    RaceScene scene([](RaceManager& race) {
        race._raceType = RaceType::Elimination;
        race.eliminationTime = 1;
    });
    Statistics& player = scene.AddRacer("Player", 0, true);
    scene.Frames(1);
    scene.StartRace();
    // 100 frames are 2 s, so a clock that began at 1 s ends at -1.
    scene.Frames(100);
    EXPECT_NEAR(player.lapTimeCounter, -1, 1e-4f);
    EXPECT_FALSE(player.knockedOut);
    EXPECT_FALSE(player.finishedRace);
}

TEST(Statistics, DriftRaceAgainstTheClockFinishesWhenTimeIsUp) {
    RaceScene scene([](RaceManager& race) {
        race._raceType = RaceType::Drift;
        race.timeLimit = true;
        race.driftTimeLimit = 2;
    });
    Statistics& player = scene.AddRacer("Player", 0, true);
    scene.Frames(1);
    EXPECT_FLOAT_EQ(player.lapTimeCounter, 2);
    scene.StartRace();
    // The limit of 2 s is 100 frames: 99 fall short of it and two more pass it.
    scene.Frames(99);
    EXPECT_FALSE(player.finishedRace);
    scene.Frames(2);
    EXPECT_TRUE(player.finishedRace);
    // Running out of time here counts as a finish, unlike in a checkpoint race, where it knocks
    // the player out.
    EXPECT_FALSE(player.knockedOut);
    // The racer is the player, so finishing also completes the race.
    EXPECT_TRUE(scene.race->raceCompleted);
}

TEST(Statistics, InitialClockAndLapsFollowTheRaceType) {
    struct Case {
        RaceType type;
        bool timeLimit;
        float clock;
        bool infiniteLaps;
    };
    const Case cases[] = {
        {RaceType::Circuit, false, 0, false},       {RaceType::Checkpoints, false, 12, false},
        {RaceType::Elimination, false, 25, false},  {RaceType::Drift, true, 90, false},
        {RaceType::Drift, false, 0, false},         {RaceType::TimeTrial, false, 0, true},
    };
    for (const Case& c : cases) {
        // All the limits are set in every case, to different values, so a clock taken from the
        // wrong one would show.
        RaceScene scene([&](RaceManager& race) {
            race._raceType = c.type;
            race.timeLimit = c.timeLimit;
            race.initialCheckpointTime = 12;
            race.eliminationTime = 25;
            race.driftTimeLimit = 90;
        });
        Statistics& s = scene.AddRacer("Racer", 0);
        scene.Frames(1);
        // Laps count from 1, even before the race has started.
        EXPECT_EQ(s.lap, 1);
        EXPECT_FLOAT_EQ(s.lapTimeCounter, c.clock) << engine::EnumName(c.type);
        EXPECT_EQ(s.infiniteLaps, c.infiniteLaps) << engine::EnumName(c.type);
    }
}

// Which drive component reports the speed: the last present of car, motorbike and
// package car wins; the package car's speed is rounded (halves to even).
TEST(Statistics, SpeedTrapAddsTheVehiclesSpeedToTheRecord) {
    struct Case {
        const char* what;
        float car, bike, packageCar;  // < 0: component absent
        float speed;
    };
    // "bike and package" shows that the later component wins and not the faster one, since 97
    // loses to 92. The two package speeds show the rounding: 91.5 goes up to 92 and 92.5 goes down
    // to 92.
    const Case cases[] = {
        {"none", -1, -1, -1, 0},          {"car", 88, -1, -1, 88},           {"motorbike", -1, 97, -1, 97},
        {"car and bike", 88, 97, -1, 97}, {"package car", -1, -1, 91.5f, 92}, {"bike and package", -1, 97, 92.5f, 92},
    };
    for (const Case& c : cases) {
        RaceScene scene([](RaceManager& race) { race._raceType = RaceType::SpeedTrap; });
        Checkpoint& trap = scene.AddCheckpoint("Trap", 50, Checkpoint::CheckpointType::Speedtrap);
        Statistics& s = scene.AddRacer("Racer", 20);
        engine::GameObject& go = s.gameObject();
        // A component is added only for a speed of zero or more; -1 in the table leaves it out.
        if (c.car >= 0) go.AddComponent<Car_Controller>().currentSpeed = c.car;
        if (c.bike >= 0) go.AddComponent<Motorbike_Controller>().currentSpeed = c.bike;
        if (c.packageCar >= 0) go.AddComponent<VehiclePhysicsCar>().speed = c.packageCar;
        scene.Frames(1);
        s.OnTriggerEnter(ColliderOf(trap));
        EXPECT_FLOAT_EQ(s.speedRecord, c.speed) << c.what;
        s.OnTriggerEnter(ColliderOf(trap));
        // The record is a sum, so a second entry that counted would double it.
        EXPECT_FLOAT_EQ(s.speedRecord, c.speed) << c.what << ": once per lap";
    }
}

TEST(Statistics, PlayerHearsAndSeesEachSpeedTrap) {
    RaceScene scene([](RaceManager& race) { race._raceType = RaceType::SpeedTrap; });
    scene.AddCheckpoint("Trap 1", 50, Checkpoint::CheckpointType::Speedtrap);
    scene.AddCheckpoint("Trap 2", 150, Checkpoint::CheckpointType::Speedtrap);
    scene.AddCheckpoint("Timer", 250, Checkpoint::CheckpointType::TimeCheckpoint);
    Statistics& player = scene.AddRacer("Player", 20, true);
    Motorbike_Controller& bike = player.gameObject().AddComponent<Motorbike_Controller>();
    bike.currentSpeed = 87;
    // The units are a static setting, so the test sets them itself and doesn't depend on what ran
    // before.
    VehiclePhysicsSettings::units = VehiclePhysicsSettings::Units::KMH;
    scene.Frames(1);
    EXPECT_EQ(player.checkpoints.size(), 2u) << "the time checkpoint does not count in a speed-trap race";
    // The drive ends at 180 m, past the traps at 50 and 150 but short of the timer at 250.
    scene.Drive(player, 20, 40, 4);  // 160 m, through both traps
    // Each trap adds the bike's 87, so two of them give 174.
    EXPECT_FLOAT_EQ(player.speedRecord, 174);
    EXPECT_EQ(scene.Messages(), (std::vector<std::string>{"+ 87KMH", "+ 87KMH"}));
    EXPECT_EQ(scene.sound->playedSounds.size(), 2u);
}

TEST(Statistics, SpeedTrapsCountNothingOutsideSpeedTrapRaces) {
    RaceScene scene;
    Checkpoint& trap = scene.AddCheckpoint("Trap", 50, Checkpoint::CheckpointType::Speedtrap);
    Statistics& s = scene.AddRacer("Racer", 20);
    s.gameObject().AddComponent<Motorbike_Controller>().currentSpeed = 80;
    scene.Frames(1);
    // With the default race type the trap isn't even collected into the racer's checkpoints.
    EXPECT_TRUE(s.checkpoints.empty());
    s.OnTriggerEnter(ColliderOf(trap));
    // The direct call goes round the collider, so the race type must hold back the count on this
    // path too.
    s.RegisterCheckpoint(Checkpoint::CheckpointType::Speedtrap, 0);
    EXPECT_EQ(s.speedRecord, 0);
}

}  // namespace
}  // namespace Velrun::test

/*
 * Follows a race through its states: configuration on the first frame, the start, pause and
 * resume, the end with results three seconds later, and the optional replay behind them. Settings
 * made in the constructor callback are in place before the first frame, which is when the race
 * type adjusts them; RunFor and Frames then move the clock, and direct calls such as EndRace or
 * PauseRace bring about the transitions. Time scale, listener volume, preferences and several
 * static members are shared by the whole process, so tests set them after building their scene.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/vector_math.h"
#include "game/race/checkpoint.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;
using TimerType = RaceManager::TimerType;

TEST(RaceManagerLifecycle, CreationFindsTheSceneAndPublishesItself) {
    RaceManagerScene scene;
    // The test runs no frame of its own, so the static instance and the container links must be
    // there once the scene is built.
    EXPECT_EQ(RaceManager::instance.Get(), scene.race);
    EXPECT_EQ(scene.race->pathContainer.Get(), &scene.route->gameObject());
    EXPECT_EQ(scene.race->spawnpointContainer.Get(), scene.grid);
    EXPECT_EQ(scene.race->checkpointContainer.Get(), scene.checkpoints);
    EXPECT_EQ(engine::Time::targetFrameRate(), 125);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(RaceManagerLifecycle, FirstFrameAdjustsTheConfigurationToTheRaceType) {
    struct Case {
        RaceType type;
        int racers, laps;                 // configured
        bool timeLimit;
        TimerType timer;                  // expected after the first frame
        int expectLaps, expectRacers;
        bool continueAfterFinish;
        float eliminationCounter;
    };
    // LapKnockout derives its laps from the racers: 1 racer is raised to 2 and gives 2 - 1 = 1
    // lap, while 6 give 6 - 1 = 5 laps although the field ends up at 4. Elimination also raises 1
    // racer to 2 and loads a 30-second counter. Sprint drops to one lap and does not continue
    // after the finish. Drift keeps a single racer and counts down only under a time limit.
    const Case cases[] = {
        {RaceType::Circuit, 4, 3, false, TimerType::CountUp, 3, 4, true, 0},
        {RaceType::Sprint, 4, 3, false, TimerType::CountUp, 1, 4, false, 0},
        {RaceType::LapKnockout, 1, 3, false, TimerType::CountUp, 1, 2, true, 0},
        {RaceType::LapKnockout, 6, 3, false, TimerType::CountUp, 5, 4, true, 0},
        {RaceType::TimeTrial, 4, 3, false, TimerType::CountDown, 3, 4, true, 0},
        {RaceType::SpeedTrap, 4, 2, false, TimerType::CountDown, 2, 4, true, 0},
        {RaceType::Checkpoints, 4, 3, false, TimerType::CountDown, 3, 4, true, 0},
        {RaceType::Elimination, 1, 3, false, TimerType::CountDown, 3, 2, true, 30},
        {RaceType::Drift, 4, 3, false, TimerType::CountUp, 3, 1, true, 0},
        {RaceType::Drift, 4, 3, true, TimerType::CountDown, 3, 1, true, 0},
    };
    for (const Case& c : cases) {
        // LapKnockout and Drift appear twice in the table; with one capture for all rows, the line
        // logged by the first would satisfy the check of the second.
        engine::LogCapture log;
        RaceManagerScene scene([&](RaceManager& race) {
            race._raceType = c.type;
            race.totalRacers = c.racers;
            race.totalLaps = c.laps;
            race.timeLimit = c.timeLimit;
            // A scene value that only TimeTrial and SpeedTrap keep.
            race.timerType = TimerType::CountDown;
            // Switched on only for Drift, so that finding it off afterwards proves the first frame
            // cleared it.
            race.showStartingGrid = c.type == RaceType::Drift;
        });
        scene.Frames(1);
        const RaceManager& race = *scene.race;
        const std::string type(engine::EnumName(c.type));
        EXPECT_TRUE(log.Contains(type + "==type"));
        EXPECT_EQ(race.timerType, c.timer) << type;
        EXPECT_EQ(race.totalLaps, c.expectLaps) << type;
        EXPECT_EQ(race.totalRacers, c.expectRacers) << type << " with " << c.racers;
        EXPECT_EQ(race.continueAfterFinish, c.continueAfterFinish) << type;
        EXPECT_FLOAT_EQ(race.eliminationCounter, c.eliminationCounter) << type;
        if (c.type == RaceType::Drift) { EXPECT_FALSE(race.showStartingGrid); }
    }
}

TEST(RaceManagerLifecycle, CheckpointRaceTurnsEveryCheckpointIntoATimeCheckpoint) {
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::Checkpoints; });
    std::vector<Checkpoint*> checkpoints;
    // Created after the scene but before its first frame, because the conversion happens there and
    // must find them under the container.
    for (int k = 0; k < 3; ++k)
        checkpoints.push_back(&scene.world.activeScene().CreateGameObject("CP" + std::to_string(k), &scene.checkpoints->transform()).AddComponent<Checkpoint>());
    scene.Frames(1);
    for (Checkpoint* c : checkpoints) EXPECT_EQ(c->checkpointType, Checkpoint::CheckpointType::TimeCheckpoint);
}

TEST(RaceManagerLifecycle, RouteNodesFaceTheNextNodeAndTheLapLengthIsTaken) {
    RaceManagerScene scene;
    scene.Frames(1);
    EXPECT_FLOAT_EQ(scene.race->raceDistance, 400);
    const engine::Transform& route = scene.route->transform();
    for (int k = 0; k < 4; ++k) {
        // The index wraps, so node 3 has to face node 0 and close the loop. The dot product below
        // nears 1 only when the node's forward direction and this one agree.
        const engine::Vec3 next = kSquareNodes[static_cast<std::size_t>((k + 1) % 4)];
        const engine::Vec3 towards = engine::Normalized(next - kSquareNodes[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(engine::Dot(route.GetChild(k)->forward(), towards), 1, 1e-5f) << "node " << k;
    }
}

TEST(RaceManagerLifecycle, StartRaceReleasesEveryRacerAndStartsRecordingThemAll) {
    RaceManagerScene scene;
    ASSERT_TRUE(scene.RunUntilStarted());
    EXPECT_EQ(scene.replay->replayState, ReplayManager::ReplayState::Recording);
    ASSERT_EQ(scene.replay->racers.size(), 4u);
    const std::vector<Statistics*> racers = scene.Racers();
    for (std::size_t k = 0; k < racers.size(); ++k) EXPECT_EQ(scene.replay->racers[k].racer.Get(), &racers[k]->gameObject());
    EXPECT_TRUE(scene.race->eliminationList.empty()) << "only elimination races keep the list";
}

TEST(RaceManagerLifecycle, ReplayRecordsOnlyWhenEnabledAndOnTheRaceManagersObject) {
    RaceManagerScene off([](RaceManager& race) { race.enableReplay = false; });
    ASSERT_TRUE(off.RunUntilStarted());
    EXPECT_EQ(off.replay->replayState, ReplayManager::ReplayState::NONE);

    RaceManagerScene elsewhere(RaceManagerScene::Options{}, {});
    // Only the component goes; the race manager's object stays. The one created next sits on
    // another object and must stay idle, not be picked up by a search of the scene.
    elsewhere.replay->gameObject().scene().Destroy(*elsewhere.replay);
    auto& separate = elsewhere.world.activeScene().CreateGameObject("Replay").AddComponent<ReplayManager>();
    ASSERT_TRUE(elsewhere.RunUntilStarted());
    EXPECT_EQ(separate.replayState, ReplayManager::ReplayState::NONE);
}

TEST(RaceManagerLifecycle, StartRaceMakesEveryKindOfVehicleControllable) {
    RaceManagerScene scene([](RaceManager& race) { race.totalRacers = 3; });
    scene.opponentTemplates[0]->AddComponent<Car_Controller>();
    auto& packageCar = scene.opponentTemplates[1]->AddComponent<VehiclePhysicsCar>();
    // Starts out false, so that the true expected later can only come from the start of the race.
    packageCar.canControl = false;
    // Order ties template 0 to racers[1] and template 1 to racers[2], which the index checks below
    // depend on.
    scene.race->_aiSpawnType = RaceManager::AISpawnType::Order;
    ASSERT_TRUE(scene.RunUntilStarted());
    const std::vector<Statistics*> racers = scene.Racers();
    ASSERT_EQ(racers.size(), 3u);
    EXPECT_TRUE(racers[1]->GetComponent<Car_Controller>()->controllable);
    EXPECT_TRUE(racers[2]->GetComponent<VehiclePhysicsCar>()->canControl);
    for (Statistics* r : racers) EXPECT_TRUE(r->GetComponent<Motorbike_Controller>()->controllable);
}

TEST(RaceManagerLifecycle, SwitchRaceStateAsksTheHudForItsPanels) {
    RaceManagerScene scene;
    scene.ui->calls.clear();
    scene.race->SwitchRaceState(RaceState::Replay);
    EXPECT_EQ(scene.race->_raceState, RaceState::Replay);
    EXPECT_EQ(scene.ui->calls, std::vector<std::string>{"UpdateUIPanels"});
}

TEST(RaceManagerLifecycle, FinishedLevelUnlocksTheNextOnlyWhenItWasTheNewest) {
    struct Case {
        int level;
        int unlocked;  // -1: no key stored
        int expected;  // -1: still no key
    };
    // The stored number grows by one when the finished level has reached it: 5 on 5 gives 6, and 7
    // on 5 also gives 6, not 8. Finishing level 3 with 5 stored changes nothing. A missing key
    // counts as 0, so level 0 stores 1. Levels 24 and 29 leave the number as it is, so no row goes
    // beyond 24.
    const Case cases[] = {{5, 5, 6}, {3, 5, 5}, {24, 24, 24}, {23, 23, 24}, {0, -1, 1}, {7, 5, 6}, {29, 3, 3}};
    for (const Case& c : cases) {
        RaceManagerScene scene;
        LevelSelection::levelNo = c.level;
        // The row without a key needs a scene that starts with empty preferences, since the row
        // before it has stored 24. For the same reason the value is written after the scene is
        // built.
        if (c.unlocked >= 0) engine::Prefs().SetInt("unlockedlevel", c.unlocked);
        ASSERT_TRUE(scene.RunUntilStarted());
        scene.race->EndRace(1);
        EXPECT_EQ(engine::Prefs().GetInt("unlockedlevel", -1), c.expected) << "level " << c.level << ", unlocked " << c.unlocked;
    }
}

TEST(RaceManagerLifecycle, EndRaceShowsRaceCompletedAndTheResultsThreeSecondsLater) {
    RaceManagerScene scene;
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.RunFor(2);
    scene.ui->calls.clear();
    scene.race->EndRace(2);
    EXPECT_TRUE(scene.race->raceCompleted);
    EXPECT_EQ(scene.ui->finishedText, "RACE COMPLETED");
    EXPECT_EQ(scene.ui->calls, (std::vector<std::string>{"DisableRacePanelChildren", "SetFinishedText"}));
    EXPECT_EQ(scene.replay->replayState, ReplayManager::ReplayState::NONE);
    // 100 frames in two seconds mean a physics step of 0.02 seconds; the margin of 2 allows for
    // steps at either edge.
    EXPECT_NEAR(scene.replay->TotalFrames, 100, 2) << "two seconds of physics steps were recorded";

    // Stops one tick short of three seconds, so that the single frame after it pins down the
    // moment of the switch.
    scene.RunFor(3.0f - kTick);
    EXPECT_EQ(scene.race->_raceState, RaceState::Racing);
    scene.Frames(1);
    EXPECT_EQ(scene.race->_raceState, RaceState::Complete);
}

TEST(RaceManagerLifecycle, FirstCompletedRaceEndsTheTutorial) {
    for (int tutorial : {0, 1}) {
        RaceManagerScene scene;
        if (tutorial) engine::Prefs().SetInt("Tutorial", 1);
        ASSERT_TRUE(scene.RunUntilStarted());
        scene.race->EndRace(1);
        engine::Time::SetTimeScale(0.2f);  // the tutorial zone's slow motion
        // The delay runs on scaled time: 3 seconds at scale 0.2 take 3 / 0.2 = 15 seconds. The
        // scale was set after EndRace, so a return to 1 has to come later, by the time the results
        // are up.
        scene.RunFor(3.0f / 0.2f);
        EXPECT_EQ(scene.race->_raceState, RaceState::Complete);
        EXPECT_EQ(engine::Prefs().GetInt("Tutorial", -1), 1);
        // Only the race that first stores the key resets the scale to 1; with Tutorial already at
        // 1 it stays at 0.2.
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), tutorial ? 0.2f : 1.0f) << "Tutorial was " << tutorial;
    }
}

TEST(RaceManagerLifecycle, PauseStopsTimeAndSoundAndResumeBringsThemBack) {
    RaceManagerScene scene;
    scene.world.activeScene().CreateGameObject("Ads").AddComponent<AdsManager>();
    // A value other than 0 or 1 tells a restored volume from one left muted or simply reset to
    // full.
    engine::Prefs().SetFloat("MasterVolume", 0.4f);
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.race->PauseRace();
    EXPECT_EQ(scene.race->_raceState, RaceState::Paused);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(engine::AudioListener::volume, 0);
    EXPECT_EQ(AdsManager::Instance->calls, std::vector<std::string>{"ShowVideoAd"});
    // PauseRace is a toggle, so this second call is the resume.
    scene.race->PauseRace();
    EXPECT_EQ(scene.race->_raceState, RaceState::Racing);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.4f);
    EXPECT_EQ(AdsManager::Instance->calls.size(), 1u) << "no ad on resume";
}

TEST(RaceManagerLifecycle, PauseDoesNothingOnTheGridOrAfterThePlayersRace) {
    RaceManagerScene grid([](RaceManager& race) { race.showStartingGrid = true; });
    grid.Frames(1);
    grid.race->PauseRace();
    EXPECT_EQ(grid.race->_raceState, RaceState::StartingGrid);
    EXPECT_EQ(engine::Time::timeScale(), 1);

    RaceManagerScene finished;
    ASSERT_TRUE(finished.RunUntilStarted());
    finished.race->EndRace(1);
    // EndRace sets raceCompleted at once while the state stays Racing until the results appear, so
    // the refusal to pause cannot rest on the state alone.
    finished.race->PauseRace();
    EXPECT_EQ(finished.race->_raceState, RaceState::Racing);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(RaceManagerLifecycle, ResumeReturnsToTheStateThePauseInterrupted) {
    RaceManagerScene scene;
    ASSERT_TRUE(scene.RunUntilStarted());
    // A resume that went to Racing regardless would pass in a normal race; starting from
    // KnockedOut shows that the interrupted state is remembered.
    scene.race->SwitchRaceState(RaceState::KnockedOut);
    scene.race->PauseRace();
    EXPECT_EQ(scene.race->_raceState, RaceState::Paused);
    scene.race->PauseRace();
    EXPECT_EQ(scene.race->_raceState, RaceState::KnockedOut) << "a knocked-out player stays on the fail screen";
}

TEST(RaceManagerLifecycle, ResumeWithoutSoundManagerRestoresTheVolume) {
    RaceManagerScene scene;
    // With no sound manager to set the volume again, the 0.7 in force at the moment of the pause
    // has to be remembered and put back.
    scene.sound->gameObject().scene().Destroy(*scene.sound);
    ASSERT_TRUE(scene.RunUntilStarted());
    engine::AudioListener::volume = 0.7f;
    scene.race->PauseRace();
    EXPECT_EQ(engine::AudioListener::volume, 0);
    scene.race->PauseRace();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.7f);
}

TEST(RaceManagerLifecycle, NextRaisesTheNextLevelFlag) {
    engine::LogCapture log;  // no build list here: the menu load itself is reported
    RaceManagerScene scene;
    scene.race->Next();
    EXPECT_TRUE(RaceManager::isNext);
}

TEST(RaceManagerLifecycle, AutomaticReplayRunsBehindTheResults) {
    RaceManagerScene scene([](RaceManager& race) { race.autoStartReplay = true; });
    ASSERT_TRUE(scene.RunUntilStarted());
    // Records a second of racing first, as an empty recording would leave nothing to play.
    scene.RunFor(1);
    scene.race->EndRace(1);
    scene.RunFor(3);
    // The state remains Complete during playback, not Replay, so the results stay up while the
    // recorded race runs.
    EXPECT_EQ(scene.race->_raceState, RaceState::Complete);
    EXPECT_EQ(scene.replay->replayState, ReplayManager::ReplayState::Playing);
    EXPECT_EQ(EnabledCamera(*scene.cameras), "Cinematic");
    EXPECT_FLOAT_EQ(scene.ui->screenFadeSpeed, 0.5f);
    for (Statistics* racer : scene.Racers()) {
        EXPECT_TRUE(racer->finishedRace);
        if (auto* ai = racer->GetComponent<OpponentControl>()) { EXPECT_FALSE(ai->enabled()); }
    }
}

TEST(RaceManagerLifecycle, AutomaticReplayWithNothingRecordedLeavesTheResults) {
    RaceManagerScene scene([](RaceManager& race) {
        race.autoStartReplay = true;
        race.enableReplay = false;
    });
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.race->EndRace(1);
    scene.RunFor(3);
    EXPECT_EQ(scene.race->_raceState, RaceState::Complete);
    EXPECT_EQ(scene.replay->replayState, ReplayManager::ReplayState::NONE);
    EXPECT_EQ(EnabledCamera(*scene.cameras), "Player");
}

TEST(RaceManagerLifecycle, ChosenRimsAreFittedHalfASecondAfterTheStart) {
    RaceManagerScene scene;
    auto& car = scene.world.activeScene().CreateGameObject("Package Car").AddComponent<VehiclePhysicsCar>();
    engine::GameObject& rimA = scene.assets.CreateGameObject("Rim A");
    engine::GameObject& rimB = scene.assets.CreateGameObject("Rim B");
    VehiclePhysicsCustomization::changableWheels = {&rimA, &rimB};
    VehiclePhysicsCustomization::activePlayerVehicle = &car;
    // A zero-based index into changableWheels, so 1 picks Rim B.
    engine::Prefs().SetInt("SelectdRim", 1);
    // 0.48 seconds is short of the half second and 0.48 + 0.04 = 0.52 is past it, so the two
    // checks enclose the delay.
    scene.RunFor(0.48f);
    EXPECT_TRUE(VehiclePhysicsCustomization::fittings.empty());
    scene.RunFor(0.04f);
    ASSERT_EQ(VehiclePhysicsCustomization::fittings.size(), 1u);
    EXPECT_EQ(VehiclePhysicsCustomization::fittings[0].vehicle.Get(), &car);
    EXPECT_EQ(VehiclePhysicsCustomization::fittings[0].wheel.Get(), &rimB);
}

TEST(RaceManagerLifecycle, RimChoiceOutsideTheWheelListIsReported) {
    engine::LogCapture log;
    RaceManagerScene scene;
    auto& car = scene.world.activeScene().CreateGameObject("Package Car").AddComponent<VehiclePhysicsCar>();
    VehiclePhysicsCustomization::activePlayerVehicle = &car;
    // The wheel list is empty in this test, so index 4 lies outside it. The "lists 0" in the
    // message also requires that no wheels from another test remain in the static list.
    engine::Prefs().SetInt("SelectdRim", 4);
    scene.RunFor(1);
    EXPECT_TRUE(VehiclePhysicsCustomization::fittings.empty());
    EXPECT_TRUE(log.Contains("RaceManager: SelectdRim 4 names no wheel (the vehicle package lists 0); the player's wheels stay as they are"));
}

}  // namespace
}  // namespace Velrun::test

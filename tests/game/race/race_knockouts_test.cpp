/*
 * Checks the ways a racer drops out: a direct KnockoutRacer call, the elimination clock, a lap
 * completed by the third racer and a checkpoint clock that runs out. Tests set the race type in
 * the constructor callback, run to the start, cause the knockout, then read knockedOut, the race
 * state and what the HUD object has recorded. The player's exit switches the race to KnockedOut
 * and hands the vehicle to the AI, while the other racers go on. Racers are addressed by grid
 * slot, since ranks can change and need some frames to settle.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;

constexpr int kIgnoreCollision = 8;
constexpr int kDefault = 0;

// Layers of every descendant of a racer (its own object excluded).
std::vector<int> ChildLayers(const engine::GameObject& racer) {
    std::vector<engine::Transform*> nodes;
    racer.transform().CollectDescendants(nodes, false);
    std::vector<int> out;
    for (engine::Transform* t : nodes) out.push_back(t->gameObject().layer());
    return out;
}

Statistics& RacerInSlot(const RaceManagerScene& scene, int slot) {
    for (Statistics* r : scene.Racers())
        if (scene.SlotOf(*r) == slot) return *r;
    // ADD_FAILURE marks the test as failed but lets it go on, and the first racer is returned only
    // so that the reference has something to bind to. Later failures in the same test may stem
    // from that. The racer list must not be empty.
    ADD_FAILURE() << "no racer stands on slot " << slot;
    return *scene.Racers().front();
}

TEST(RaceManagerKnockouts, KnockedOutOpponentIsAnnouncedAndPassesThroughTheOthers) {
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::LapKnockout; });
    ASSERT_TRUE(scene.RunUntilStarted());
    Statistics& last = RacerInSlot(scene, 4);
    last.racerDetails.racerName = "Dee";
    const int before = scene.ranking->currentRacers;
    scene.race->KnockoutRacer(last);

    EXPECT_TRUE(last.knockedOut);
    ASSERT_EQ(scene.ui->raceMessages.size(), 1u);
    EXPECT_EQ(scene.ui->raceMessages[0].info, "Dee knocked out.");
    EXPECT_FLOAT_EQ(scene.ui->raceMessages[0].seconds, 2);
    EXPECT_EQ(scene.ui->raceMessages[0].color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(ChildLayers(last.gameObject()), std::vector<int>{kIgnoreCollision});
    EXPECT_EQ(last.gameObject().layer(), kDefault) << "the racer's own object keeps its layer";
    EXPECT_EQ(scene.ranking->currentRacers, before - 1);
    // An opponent's knockout is only announced; the race state and the fail screen react to the
    // player's.
    EXPECT_EQ(scene.race->_raceState, RaceState::Racing);
    EXPECT_TRUE(scene.ui->failTitle.empty());
}

TEST(RaceManagerKnockouts, PlayerKnockoutShowsTheFailScreenOfTheRaceType) {
    struct Case {
        RaceType type;
        const char* title;
        const char* reason;
        const char* message;
    };
    // Circuit is expected to get the same time-out wording as Checkpoints, so that wording is not
    // tied to the one race type with a checkpoint clock.
    const Case cases[] = {
        {RaceType::Elimination, "ELIMINATED", "You were eliminated from the race.", "You eliminated."},
        {RaceType::LapKnockout, "KNOCKED OUT", "You were knocked out of the race.", "You knocked out."},
        {RaceType::Checkpoints, "TIMED OUT", "You ran out of time.", "You timed out."},
        {RaceType::Circuit, "TIMED OUT", "You ran out of time.", "You timed out."},
    };
    for (const Case& c : cases) {
        RaceManagerScene scene([&](RaceManager& race) { race._raceType = c.type; });
        ASSERT_TRUE(scene.RunUntilStarted());
        // Gives the recorder something to store, since TotalFrames must still be above zero after
        // the knockout has stopped the recording.
        scene.RunFor(1);
        Statistics& player = *scene.Player();
        scene.race->KnockoutRacer(player);
        const std::string type(engine::EnumName(c.type));
        EXPECT_EQ(scene.race->_raceState, RaceState::KnockedOut) << type;
        EXPECT_EQ(scene.ui->failTitle, c.title) << type;
        EXPECT_EQ(scene.ui->failReason, c.reason) << type;
        // Guards back(), which is undefined on an empty vector. A failed ASSERT leaves the whole
        // test function, so later rows of the table would not run.
        ASSERT_FALSE(scene.ui->raceMessages.empty()) << type;
        EXPECT_EQ(scene.ui->raceMessages.back().info, c.message) << type;
        auto* ai = player.GetComponent<OpponentControl>();
        ASSERT_NE(ai, nullptr) << "the AI drives the player's vehicle on";
        EXPECT_TRUE(ai->enabled());
        EXPECT_EQ(scene.replay->replayState, ReplayManager::ReplayState::NONE) << "the recording stops";
        EXPECT_GT(scene.replay->TotalFrames, 0);
    }
}

TEST(RaceManagerKnockouts, MessagesCanBeSwitchedOff) {
    RaceManagerScene scene([](RaceManager& race) { race.showRaceInfoMessages = false; });
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.race->KnockoutRacer(RacerInSlot(scene, 3));
    EXPECT_TRUE(scene.ui->raceMessages.empty());
}

TEST(RaceManagerKnockouts, LastPlaceIsTheLastRacerStillIn) {
    RaceManagerScene scene;
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.RunFor(1);  // ranks settle
    EXPECT_EQ(scene.race->GetLastPlace(), &RacerInSlot(scene, 4));
    scene.race->KnockoutRacer(RacerInSlot(scene, 4));
    // The ranking gets a frame to take in the knockout; after it the racer on slot 4 must be
    // passed over.
    scene.Frames(1);
    EXPECT_EQ(scene.race->GetLastPlace(), &RacerInSlot(scene, 3));
}

TEST(RaceManagerKnockouts, LastPlaceWithoutRankingIsNone) {
    RaceManagerScene scene;
    scene.ranking->gameObject().scene().Destroy(scene.ranking->gameObject());
    // Lets the destruction take effect, so that GetLastPlace meets a missing ranking and has to
    // answer null.
    scene.Frames(1);
    EXPECT_EQ(scene.race->GetLastPlace(), nullptr);
}

// Seconds of racing at which each knockout happened.
std::vector<float> RunEliminations(RaceManagerScene& scene, float seconds) {
    std::vector<float> at;
    const double start = engine::Time::timeAsDouble();
    // Counts from zero on each call, so racers already out when a later call begins are logged
    // again on its first frame.
    int out = 0;
    for (int k = 0; k < static_cast<int>(seconds / kTick); ++k) {
        scene.Frames(1);
        int now = 0;
        // Recounts from scratch each frame and compares with out, the number already logged. Two
        // knockouts in one frame give two equal times: with out at 1 and now at 3, the loop below
        // appends twice.
        for (Statistics* r : scene.Racers()) now += r->knockedOut ? 1 : 0;
        for (; out < now; ++out) at.push_back(static_cast<float>(engine::Time::timeAsDouble() - start));
    }
    return at;
}

TEST(RaceManagerKnockouts, EliminationTakesOutTheLastRacerEveryPeriodUntilThePlayerIsAlone) {
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::Elimination; });
    ASSERT_TRUE(scene.RunUntilStarted());
    // Four racers and a 30-second period put the knockouts at 30, 60 and 90; 95 seconds leave room
    // for the last one.
    const std::vector<float> at = RunEliminations(scene, 95);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 30, 0.05f);
    EXPECT_NEAR(at[1], 60, 0.05f);
    EXPECT_NEAR(at[2], 90, 0.05f);
    for (int slot : {4, 3, 2}) EXPECT_TRUE(RacerInSlot(scene, slot).knockedOut) << "slot " << slot;

    Statistics& player = *scene.Player();
    EXPECT_FALSE(player.knockedOut);
    EXPECT_TRUE(player.finishedRace) << "the last one left wins";
    EXPECT_EQ(player.rank, 1);
    EXPECT_TRUE(scene.race->raceCompleted);
    EXPECT_EQ(scene.ui->finishedText, "RACE COMPLETED");
    scene.RunFor(3);
    EXPECT_EQ(scene.race->_raceState, RaceState::Complete);
}

TEST(RaceManagerKnockouts, EliminatedPlayerIsHandedToTheAi) {
    RaceManagerScene scene([](RaceManager& race) {
        race._raceType = RaceType::Elimination;
        // Starting last makes the player the first to go at 30 seconds, which the 31-second run
        // just covers.
        race.playerStartRank = 4;
    });
    ASSERT_TRUE(scene.RunUntilStarted());
    const std::vector<float> at = RunEliminations(scene, 31);
    ASSERT_EQ(at.size(), 1u);
    Statistics& player = *scene.Player();
    EXPECT_TRUE(player.knockedOut);
    EXPECT_EQ(scene.race->_raceState, RaceState::KnockedOut);
    EXPECT_EQ(scene.ui->failTitle, "ELIMINATED");
    EXPECT_EQ(scene.ui->failReason, "You were eliminated from the race.");
    ASSERT_NE(player.GetComponent<OpponentControl>(), nullptr);
    EXPECT_TRUE(player.GetComponent<OpponentControl>()->enabled());
    EXPECT_FALSE(scene.race->raceCompleted);

    // Runs on to about 92 seconds in all, past the knockouts at 60 and 90, so four racers less
    // three leave one. The returned times are ignored because they would include the player's
    // knockout again.
    RunEliminations(scene, 61);
    int in = 0;
    for (Statistics* r : scene.Racers()) in += r->knockedOut ? 0 : 1;
    EXPECT_EQ(in, 1) << "the AI racers go on eliminating each other";
    EXPECT_FALSE(scene.race->raceCompleted) << "an AI winner ends nothing";
}

TEST(RaceManagerKnockouts, EliminationClockStandsWhilePaused) {
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::Elimination; });
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.RunFor(20);
    const float left = scene.race->eliminationCounter;
    scene.race->PauseRace();
    // About 10 of the 30 seconds remain at the pause, so a clock that kept running would expire
    // within this wait and knock a racer out.
    scene.RunFor(30);
    EXPECT_FLOAT_EQ(scene.race->eliminationCounter, left);
    for (Statistics* r : scene.Racers()) EXPECT_FALSE(r->knockedOut);
}

TEST(RaceManagerKnockouts, PlayerWinsOnTheCallThatFindsEveryOpponentOut) {
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::Elimination; });
    ASSERT_TRUE(scene.RunUntilStarted());
    ASSERT_EQ(scene.race->eliminationList.size(), 4u);
    // The flags are set directly, without KnockoutRacer, so that the clean-up is left to the call
    // below: it must drop three of the four list entries and find the player alone.
    for (int slot : {2, 3, 4}) RacerInSlot(scene, slot).knockedOut = true;
    scene.race->AllOpponentsEliminated();
    EXPECT_EQ(scene.race->eliminationList.size(), 1u);
    EXPECT_TRUE(scene.Player()->finishedRace);
}

TEST(RaceManagerKnockouts, LapKnockoutTakesOutTheLastWhenTheThirdCompletesALap) {
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::LapKnockout; });
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.RunFor(1);  // ranks settle
    Statistics& third = RacerInSlot(scene, 3);
    // With four racers, the third to complete a lap leaves just one behind. The knockout depends
    // on this rank, so a wrong one stops the test here instead of blurring the results below.
    ASSERT_EQ(third.rank, 3);
    third.NewLap();
    EXPECT_TRUE(RacerInSlot(scene, 4).knockedOut);
    EXPECT_FALSE(third.knockedOut);
    ASSERT_FALSE(scene.ui->raceMessages.empty());
    EXPECT_EQ(scene.ui->raceMessages.back().info, RacerInSlot(scene, 4).racerDetails.racerName + " knocked out.");
}

TEST(RaceManagerKnockouts, CheckpointRaceTimesOutRacersWhoseClockRunsOut) {
    RaceManagerScene scene([](RaceManager& race) {
        race._raceType = RaceType::Checkpoints;
        race.totalRacers = 2;
        race.initialCheckpointTime = 10;
    });
    ASSERT_TRUE(scene.RunUntilStarted());
    // 9.9 seconds is short of the 10-second limit and 9.9 + 0.2 = 10.1 is past it, so the two
    // checks enclose the moment of the time-out.
    scene.RunFor(9.9f);
    for (Statistics* r : scene.Racers()) EXPECT_FALSE(r->knockedOut);
    scene.RunFor(0.2f);
    for (Statistics* r : scene.Racers()) EXPECT_TRUE(r->knockedOut);
    EXPECT_EQ(scene.race->_raceState, RaceState::KnockedOut);
    EXPECT_EQ(scene.ui->failTitle, "TIMED OUT");
    EXPECT_EQ(scene.ui->failReason, "You ran out of time.");
    std::vector<std::string> messages;
    for (const auto& m : scene.ui->raceMessages) messages.push_back(m.info);
    const std::string opponent = RacerInSlot(scene, 2).racerDetails.racerName;
    // Comparing the whole list fixes the order too: the player's message comes before the
    // opponent's, and nothing else may be shown.
    EXPECT_EQ(messages, (std::vector<std::string>{"You timed out.", opponent + " timed out."}));
}

TEST(RaceManagerKnockouts, DisableRacerInputLeavesTheVehicleCoasting) {
    RaceManagerScene scene([](RaceManager& race) { race.totalRacers = 2; });
    // Added to the template before the start, so that the spawned player carries these controls as
    // well and each one can be seen to go off.
    scene.playerTemplate->AddComponent<OpponentControl>();
    scene.playerTemplate->AddComponent<VehiclePhysicsCar>();
    ASSERT_TRUE(scene.RunUntilStarted());
    Statistics& player = *scene.Player();
    scene.race->DisableRacerInput(player);
    EXPECT_FALSE(player.GetComponent<PlayerControl>()->enabled());
    EXPECT_FALSE(player.GetComponent<OpponentControl>()->enabled());
    EXPECT_FALSE(player.GetComponent<VehiclePhysicsCar>()->canControl);
    // The racer counts as finished, yet raceCompleted must stay untouched; that separates this
    // call from EndRace.
    EXPECT_TRUE(player.finishedRace);
    EXPECT_FALSE(scene.race->raceCompleted) << "no finish bookkeeping";
}

TEST(RaceManagerKnockouts, UnknownLayerIsReported) {
    engine::LogCapture log;
    RaceManagerScene scene;
    scene.Frames(1);
    scene.race->ChangeLayer(scene.Player()->gameObject(), "Ghosts");
    EXPECT_TRUE(log.Contains("RaceManager: the physics layer 'Ghosts' is not in the project's layers; 'Player Bike' keeps its layers"));
    EXPECT_EQ(ChildLayers(scene.Player()->gameObject()), std::vector<int>{kDefault});
}

TEST(RaceManagerKnockouts, ChangeLayerReachesEveryDescendant) {
    RaceManagerScene scene([](RaceManager& race) { race.totalRacers = 1; });
    engine::Transform& body = *scene.playerTemplate->transform().GetChild(0);
    // The wheel hangs below the body and is a grandchild of the racer, so changing direct children
    // alone would miss it. Body, wheel and rider give the three entries expected below.
    scene.assets.CreateGameObject("Wheel", &body);
    scene.assets.CreateGameObject("Rider", &scene.playerTemplate->transform());
    scene.Frames(1);
    engine::GameObject& player = scene.Player()->gameObject();
    scene.race->ChangeLayer(player, "IgnoreCollision");
    EXPECT_EQ(ChildLayers(player), (std::vector<int>{kIgnoreCollision, kIgnoreCollision, kIgnoreCollision}));
    scene.race->ChangeLayer(player, "Default");
    EXPECT_EQ(ChildLayers(player), (std::vector<int>{kDefault, kDefault, kDefault}));
    EXPECT_EQ(player.layer(), kDefault);
}

}  // namespace
}  // namespace Velrun::test

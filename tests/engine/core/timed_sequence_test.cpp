/*
 * These tests check when coroutines and delayed calls run in game time. A Sequencer component
 * notes each step with a timestamp, the fixture puts one into a fresh World, and each test starts
 * a sequence, advances the world in 0.02 s ticks and compares the notes. Time moves only through
 * Run or Tick, so the expected stamps are exact.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine::test {
namespace {

// Records when each step of its sequences runs, in game time.
class Sequencer : public Behaviour {
    ENGINE_COMPONENT(Sequencer)
public:
    std::vector<std::string> steps;
    bool flag = false;

    // Stamps the step in hundredths of a second. Adding 0.5 before the cast rounds to the nearest,
    // so drift such as 0.9999 s still gives "@100" and not "@99".
    void Note(const std::string& s) { steps.push_back(s + "@" + std::to_string(static_cast<int>(Time::time() * 100 + 0.5f))); }

    Coroutine Countdown() {
        Note("3");
        co_await WaitForSeconds{1};
        Note("2");
        co_await WaitForSeconds{1};
        Note("1");
        co_await WaitForSeconds{1};
        Note("GO");
    }
    Coroutine Inner() {
        Note("inner");
        co_await WaitForSeconds{0.5f};
        Note("inner-done");
    }
    Coroutine Outer() {
        Note("outer");
        co_await Inner();
        Note("outer-done");
        co_await WaitUntil{[this] { return flag; }};
        Note("flag");
        co_await NextFrame{};
        Note("next");
    }
    Coroutine StopsItself() {
        Note("a");
        co_await NextFrame{};
        // Called from inside the running coroutine, this cannot cut the current step short: "b" is
        // still noted, and the next co_await is where it ends.
        StopAllCoroutines();
        Note("b");
        co_await NextFrame{};
        Note("never");
    }
};

struct SequenceFixture : ::testing::Test {
    World world;
    Sequencer* seq = nullptr;
    void SetUp() override { seq = &world.activeScene().CreateGameObject("S").AddComponent<Sequencer>(); }
    void Run(float seconds) { world.RunFor(seconds, 0.02f); }
};

TEST_F(SequenceFixture, WaitsResumeOnTheFirstFrameAtOrPastTheirTime) {
    seq->StartCoroutine(seq->Countdown());
    Run(3.5f);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"3@0", "2@100", "1@200", "GO@300"}));
}

TEST_F(SequenceFixture, PauseFreezesScaledWaits) {
    seq->StartCoroutine(seq->Countdown());
    Run(0.5f);
    Time::SetTimeScale(0);
    Run(10);
    EXPECT_EQ(seq->steps.size(), 1u);
    Time::SetTimeScale(1);
    // 0.5 s before the pause plus 0.6 s after it makes 1.1 s of scaled time: past the wait that
    // ends at 1 s, short of the one at 2 s.
    Run(0.6f);
    EXPECT_EQ(seq->steps.size(), 2u);
}

TEST_F(SequenceFixture, InnerSequenceRunsToItsEndBeforeTheOuterGoesOn) {
    seq->StartCoroutine(seq->Outer());
    // Nothing has ticked yet, so StartCoroutine itself runs the body up to its first wait,
    // including the awaited Inner.
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"outer@0", "inner@0"}));
    Run(1);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"outer@0", "inner@0", "inner-done@50", "outer-done@50"}));
    seq->flag = true;
    // The tick to 1.02 s sees the flag and reaches NextFrame; the tick to 1.04 s resumes after it,
    // hence "next@104".
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_EQ(seq->steps.back(), "next@104");
}

TEST_F(SequenceFixture, DeactivationStopsSequencesButDisablingDoesNot) {
    CoroutineId id = seq->StartCoroutine(seq->Countdown());
    seq->SetEnabled(false);
    Run(1.1f);
    EXPECT_EQ(seq->steps.size(), 2u);
    EXPECT_TRUE(seq->IsRunning(id));
    seq->gameObject().SetActive(false);
    EXPECT_FALSE(seq->IsRunning(id));
    seq->gameObject().SetActive(true);
    // Three more seconds would have been enough for "1" and "GO", so the count shows that
    // reactivation does not revive a stopped sequence.
    Run(3);
    EXPECT_EQ(seq->steps.size(), 2u);
}

TEST_F(SequenceFixture, SequenceThatStopsItselfFinishesItsCurrentStepOnly) {
    seq->StartCoroutine(seq->StopsItself());
    Run(0.2f);
    EXPECT_EQ(seq->steps.size(), 2u);
    EXPECT_EQ(seq->steps[1].substr(0, 1), "b");
}

TEST_F(SequenceFixture, DestroyingTheOwnerEndsItsSequences) {
    seq->StartCoroutine(seq->Countdown());
    Destroy(seq->gameObject());
    world.Tick(0.02f);
    Run(5);  // would touch freed memory if the sequence outlived its owner
    SUCCEED();
}

TEST_F(SequenceFixture, DelayedCallsUseScaledTimeAndSurviveDeactivation) {
    int once = 0, repeats = 0;
    seq->Invoke("once", [&] { ++once; }, 0.5f);
    seq->InvokeRepeating("rank", [&] { ++repeats; }, 0.1f, 0.5f);
    Run(0.4f);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeats, 1);  // 0.1
    Time::SetTimeScale(0);
    Run(5);
    EXPECT_EQ(repeats, 1);
    Time::SetTimeScale(1);
    seq->gameObject().SetActive(false);
    // The pause added no game time, so this runs from 0.4 s to 1.6 s.
    Run(1.2f);  // 0.5, 0.6, 1.1, 1.6 have passed by game time 1.6
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 4);
    EXPECT_TRUE(seq->IsInvoking("rank"));
    seq->CancelInvoke("rank");
    Run(1);
    EXPECT_EQ(repeats, 4);
}

}  // namespace
}  // namespace engine::test

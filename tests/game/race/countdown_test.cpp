/*
 * Runs the race's start sequence frame by frame and checks what a player would notice: the
 * countdown text, the release of the vehicles, the sounds and the music. The scenes set the delay
 * and the number to count from before the race wakes, and then game time alone moves the sequence
 * on. With a delay of 3 the first number shows at 4.0 s and "GO!" one frame after 7.0 s, and the
 * tests time their checks around these moments. Pausing must hold the sequence where it is, and a
 * time trial must not run it at all.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

struct Shown {
    std::string text;
    double at;  // game time, s
    // Compares the times exactly, which works because WatchCountdown rounds them to hundredths,
    // giving the same doubles as literals such as 7.02.
    friend bool operator==(const Shown&, const Shown&) = default;
};

// GoogleTest finds this through the type's namespace and prints readable entries when two lists
// differ.
std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << '"' << s.text << "\" at " << s.at; }

// Runs frames and notes every change of the countdown text with the game time it appeared.
std::vector<Shown> WatchCountdown(RaceManagerScene& scene, float seconds) {
    std::vector<Shown> seen;
    // Starting from the text on screen means that only later changes are noted, not a number
    // already showing.
    std::string last = scene.ui->countdownText;
    // Adding 0.5 before the cast rounds to the nearest frame count; plain truncation could lose a
    // frame to float error.
    for (int k = 0; k < static_cast<int>(seconds / kTick + 0.5f); ++k) {
        scene.world.Tick(kTick);
        if (scene.ui->countdownText != last) {
            last = scene.ui->countdownText;
            seen.push_back({last, std::round(engine::Time::timeAsDouble() * 100) / 100});
        }
    }
    return seen;
}

RaceManagerScene DefaultCountdownScene() {
    return RaceManagerScene([](RaceManager& race) { race.countdownDelay = 3; });
}

TEST(Countdown, ShowsEachNumberForASecondThenGoForASecond) {
    RaceManagerScene scene = DefaultCountdownScene();
    const std::vector<Shown> seen = WatchCountdown(scene, 10);
    // The first number comes one second after the delay, 3 + 1 = 4.0, and the others follow at one
    // second each. "GO!" lands a frame past 7.0 and is cleared a second later.
    EXPECT_EQ(seen, (std::vector<Shown>{{"3", 4.0}, {"2", 5.0}, {"1", 6.0}, {"GO!", 7.02}, {"", 8.02}}));
}

TEST(Countdown, ReleasesTheRacersAtGo) {
    RaceManagerScene scene = DefaultCountdownScene();
    scene.Frames(1);
    EXPECT_EQ(scene.race->_raceState, RaceManager::RaceState::Racing) << "the race state switches when the countdown begins";
    EXPECT_EQ(EnabledCamera(*scene.cameras), "Player");
    for (Statistics* racer : scene.Racers()) EXPECT_FALSE(racer->GetComponent<Motorbike_Controller>()->controllable);

    // Together with the frame already run this makes 7.0 s, the last moment before "GO!"; the
    // single frame after it must release everyone.
    scene.RunFor(7.0f - kTick);
    EXPECT_FALSE(scene.race->raceStarted);
    scene.Frames(1);
    ASSERT_TRUE(scene.race->raceStarted);
    EXPECT_EQ(scene.ui->countdownText, "GO!");
    for (Statistics* racer : scene.Racers()) EXPECT_TRUE(racer->GetComponent<Motorbike_Controller>()->controllable);
}

TEST(Countdown, PlaysATickPerNumberAndTheStartSoundAtGo) {
    RaceManagerScene scene = DefaultCountdownScene();
    // Named clips let the played sounds be told apart. They are put in before any frame has run,
    // hence before the first number.
    scene.sound->defaultSounds.countdownSound.asset = engine::AudioClip::Create("tick", std::vector<float>(10, 0.0f), 1, 1000);
    scene.sound->defaultSounds.startRaceSound.asset = engine::AudioClip::Create("start", std::vector<float>(10, 0.0f), 1, 1000);
    scene.RunFor(9);
    std::vector<std::string> played;
    // A sound without a clip is listed as "(none)", so it fails the comparison instead of being
    // dereferenced.
    for (const auto& clip : scene.sound->playedSounds) played.push_back(clip ? clip->name() : "(none)");
    EXPECT_EQ(played, (std::vector<std::string>{"tick", "tick", "tick", "start"}));
}

TEST(Countdown, StartsTheMusicWhenItsModeSays) {
    using MusicStart = SoundManager::MusicStart;
    struct Case {
        MusicStart mode;
        // Running totals of music starts, so a final 1 also rules out a second start at "GO!".
        int atFirstFrame, beforeGo, afterGo;
    };
    for (const Case c : {Case{MusicStart::Immediate, 1, 1, 1}, Case{MusicStart::BeforeCountdown, 1, 1, 1},
                         Case{MusicStart::AfterCountdown, 0, 0, 1}}) {
        RaceManagerScene scene = DefaultCountdownScene();
        // Must be set before the first frame, since two of the modes have to start the music
        // within it.
        scene.sound->musicStart = c.mode;
        scene.Frames(1);
        EXPECT_EQ(scene.sound->musicStarts, c.atFirstFrame) << engine::EnumName(c.mode);
        scene.RunFor(7.0f - kTick);
        EXPECT_EQ(scene.sound->musicStarts, c.beforeGo) << engine::EnumName(c.mode);
        scene.RunFor(1);
        EXPECT_EQ(scene.sound->musicStarts, c.afterGo) << engine::EnumName(c.mode);
    }
}

TEST(Countdown, FreezesWhilePaused) {
    RaceManagerScene scene = DefaultCountdownScene();
    // Half-way through the "2", which shows from 5.0 to 6.0 s.
    scene.RunFor(5.5f);
    ASSERT_EQ(scene.ui->countdownText, "2");
    scene.race->PauseRace();
    ASSERT_EQ(engine::Time::timeScale(), 0);
    scene.RunFor(20);
    EXPECT_EQ(scene.ui->countdownText, "2");
    EXPECT_FALSE(scene.race->raceStarted);
    // PauseRace toggles, so this second call resumes the race.
    scene.race->PauseRace();
    const std::vector<Shown> seen = WatchCountdown(scene, 2);
    ASSERT_FALSE(seen.empty());
    // Game time stood at 5.5 s during the pause, so "1" still comes at 6.0 whatever the number of
    // paused frames.
    EXPECT_EQ(seen.front(), (Shown{"1", 6.0})) << "half a second of the step was left";
}

TEST(Countdown, CountsFromTheConfiguredNumber) {
    RaceManagerScene scene([](RaceManager& race) {
        race.countdownFrom = 1;
        race.countdownDelay = 0.5f;
    });
    const std::vector<Shown> seen = WatchCountdown(scene, 5);
    // The same sum as for the default: 0.5 + 1 = 1.5 for the only number, then "GO!" a second and
    // a frame later.
    EXPECT_EQ(seen, (std::vector<Shown>{{"1", 1.5}, {"GO!", 2.52}, {"", 3.52}}));
}

TEST(Countdown, DoesNothingInATimeTrial) {
    RaceManagerScene scene([](RaceManager& race) {
        race._raceType = RaceManager::RaceType::TimeTrial;
        race.countdownDelay = 3;
    });
    // Long enough for a countdown with this delay to be over, had one run.
    scene.RunFor(10);
    // Only the flying start moves a time trial on: Racing with the clocks standing.
    EXPECT_EQ(scene.race->_raceState, RaceManager::RaceState::Racing);
    EXPECT_FALSE(scene.race->raceStarted);
    EXPECT_TRUE(scene.ui->countdownText.empty());
}

}  // namespace
}  // namespace Velrun::test

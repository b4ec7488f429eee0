/*
 * Checks what happens to lap times when a lap ends: the racer's own previous and best lap, the
 * ghost recording that follows the best lap, and the best time stored for the track. Most tests
 * skip the driving and call EndLap, which puts a time on the lap clock and calls NewLap. The
 * stored best lives in the global preferences under two keys, one for the formatted text and one
 * for the number, and the two must change together. Laps build on each other within a test, so the
 * rows of a table depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/prefs/preference_store.h"
#include "game/replay/ghost_vehicle.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

// Both keys end in the scene name, so each track has its own best time.
const std::string kBestTimeKey = std::string("BestTime") + kTrackScene;
const std::string kBestTimeFloatKey = std::string("BestTimeFloat") + kTrackScene;

// Ends a lap that took seconds on the lap clock, as the finish line does.
void EndLap(Statistics& racer, float seconds) {
    // The number and its text must both be in place before NewLap, which takes the finished lap
    // from them.
    racer.lapTimeCounter = seconds;
    racer.currentLapTime = RaceManager::FormatTime(seconds);
    racer.NewLap();
}

RaceScene TimeTrialScene() {
    return RaceScene([](RaceManager& race) { race._raceType = RaceManager::RaceType::TimeTrial; });
}

TEST(Statistics, BestLapIsTheFastestLapAndGhostFollowsIt) {
    RaceScene scene = TimeTrialScene();
    Statistics& s = scene.AddRacer("Player", 0, true);
    // The recorder is attached before the first frame and logs the calls it gets by name, in
    // order.
    GhostVehicle& recorder = s.gameObject().AddComponent<GhostVehicle>();
    scene.Frames(1);
    struct Case {
        float lap;
        float best;
        std::vector<std::string> ghostCalls;
    };
    // A new best caches the lap just driven, while a slower lap brings the cached one back; in
    // both cases the values are cleared afterwards.
    const std::vector<std::string> cache{"CacheValues", "ClearValues"};
    const std::vector<std::string> reuse{"UseCachedValues", "ClearValues"};
    const Case laps[] = {
        {62.5f, 62.5f, cache},  // the first lap is the best so far
        {65, 62.5f, reuse},     // slower: the ghost shows the best lap again
        {62.5f, 62.5f, {}},     // equal: nothing changes, no ghost
        {58.25f, 58.25f, cache},
    };
    for (const Case& c : laps) {
        // Emptied before each lap, so the comparison sees the calls of this lap alone.
        recorder.calls.clear();
        EndLap(s, c.lap);
        EXPECT_FLOAT_EQ(s.prevLapCounter, c.lap);
        EXPECT_EQ(s.prevLapTime, RaceManager::FormatTime(c.lap));
        EXPECT_FLOAT_EQ(s.bestLapCounter, c.best) << "after a lap of " << c.lap;
        EXPECT_EQ(s.bestLapTime, RaceManager::FormatTime(c.best));
        EXPECT_EQ(recorder.calls, c.ghostCalls) << "after a lap of " << c.lap;
    }
}

TEST(Statistics, GhostIsLeftAloneWhenSwitchedOff) {
    RaceScene scene([](RaceManager& race) {
        race._raceType = RaceManager::RaceType::TimeTrial;
        race.enableGhostVehicle = false;
    });
    Statistics& s = scene.AddRacer("Player", 0, true);
    GhostVehicle& recorder = s.gameObject().AddComponent<GhostVehicle>();
    scene.Frames(1);
    // As a first lap this is a new best, which would have called the recorder with the ghost
    // switched on.
    EndLap(s, 60);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(Statistics, PlayersFirstLapIsStoredAndLaterOnesOnlyWhenStrictlyFaster) {
    RaceScene scene = TimeTrialScene();
    Statistics& s = scene.AddRacer("Player", 0, true);
    scene.Frames(1);
    engine::PreferenceStore& prefs = engine::Prefs();
    struct Case {
        float lap;
        float stored;
        int messages;  // "New best time!" so far
    };
    // The third lap equals the stored 75.456 and must not announce a new best, so the count stays
    // at 1 until 70.5 beats it.
    const Case laps[] = {{75.456f, 75.456f, 1}, {80, 75.456f, 1}, {75.456f, 75.456f, 1}, {70.5f, 70.5f, 2}};
    for (const Case& c : laps) {
        EndLap(s, c.lap);
        // The number keeps its thousandths, while the text below stops at hundredths.
        EXPECT_FLOAT_EQ(prefs.GetFloat(kBestTimeFloatKey), c.stored) << "after a lap of " << c.lap;
        EXPECT_EQ(prefs.GetString(kBestTimeKey), RaceManager::FormatTime(c.stored));
        const std::vector<std::string> shown = scene.Messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "New best time!"), c.messages);
    }
    // Spells out the format once without FormatTime: 70.5 s is 1 minute, 10 seconds and 50
    // hundredths.
    EXPECT_EQ(prefs.GetString(kBestTimeKey), "01:10:50");
}

TEST(Statistics, StoredBestTimeOfTheTrackIsBeatenOnlyByAFasterLap) {
    RaceScene scene = TimeTrialScene();
    engine::Prefs().SetString(kBestTimeKey, "00:55:00");
    // The text and the number are set to the same time, as a stored best would have them.
    engine::Prefs().SetFloat(kBestTimeFloatKey, 55);
    Statistics& s = scene.AddRacer("Player", 0, true);
    scene.Frames(1);
    // This is the racer's own first and best lap, yet 60 is slower than the stored 55, so neither
    // key changes and no message appears.
    EndLap(s, 60);
    EXPECT_FLOAT_EQ(engine::Prefs().GetFloat(kBestTimeFloatKey), 55);
    EXPECT_EQ(engine::Prefs().GetString(kBestTimeKey), "00:55:00");
    EXPECT_TRUE(scene.Messages().empty());
    EndLap(s, 54);
    EXPECT_FLOAT_EQ(engine::Prefs().GetFloat(kBestTimeFloatKey), 54);
}

TEST(Statistics, OpponentsLapsAreNotStored) {
    RaceScene scene = TimeTrialScene();
    Statistics& s = scene.AddRacer("Opponent", 0);
    scene.Frames(1);
    EndLap(s, 60);
    // The opponent still keeps a best lap of its own; just the track record is reserved for the
    // player.
    EXPECT_FLOAT_EQ(s.bestLapCounter, 60);
    EXPECT_FALSE(engine::Prefs().HasKey(kBestTimeFloatKey));
    EXPECT_FALSE(engine::Prefs().HasKey(kBestTimeKey));
}

// A count-down clock holds the time left (in an elimination race it runs below zero);
// it is no lap time and must not replace the track's stored best.
TEST(Statistics, CountDownClockNeverReplacesTheStoredBestTime) {
    // Each race type gets a new scene and the same stored 65 s again.
    for (const auto type : {RaceManager::RaceType::Elimination, RaceManager::RaceType::Checkpoints}) {
        RaceScene scene([type](RaceManager& race) { race._raceType = type; });
        engine::Prefs().SetString(kBestTimeKey, "01:05:00");
        engine::Prefs().SetFloat(kBestTimeFloatKey, 65);
        Statistics& s = scene.AddRacer("Player", 0, true);
        scene.Frames(1);
        // Both clock values, -12.5 and 4, are below 65, so a plain "is it smaller" test would take
        // either for a record.
        EndLap(s, -12.5f);
        EndLap(s, 4);
        EXPECT_FLOAT_EQ(engine::Prefs().GetFloat(kBestTimeFloatKey), 65) << engine::EnumName(type);
        EXPECT_EQ(engine::Prefs().GetString(kBestTimeKey), "01:05:00");
        const std::vector<std::string> shown = scene.Messages();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "New best time!"), 0);
    }
}

}  // namespace
}  // namespace Velrun::test

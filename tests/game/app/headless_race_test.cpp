// The headless race command as a script runs it: exit statuses, the JSON results and
// their repeatability.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Runs the VELRUN_BINARY executable through a shell and judges it by its exit status and printed
// text, sharing no memory with it. RunVelrun fills one of the two text fields per call: all when
// stderr is merged in, out when it is dropped; the other stays empty. Tests that parse JSON drop
// stderr so that stray messages cannot break the parse, while the bad-argument test merges it to
// find the error text. A status of 0 means the race was completed, 1 that the time limit came
// first, and 2 that the arguments were refused.
struct Outcome {
    int status;
    std::string out;  // stdout only
    std::string all;  // stdout and stderr
};

Outcome RunVelrun(const std::string& arguments, bool withErrors) {
    const std::string command = std::string(VELRUN_BINARY) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one; it stands for a pipe that
    // did not open or a process that did not exit normally.
    Outcome o{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    std::array<char, 4096> buffer{};
    std::string text;
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
    // pclose waits for the process and returns a wait status, which has to be decoded before it
    // can be compared with an exit code.
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    (withErrors ? o.all : o.out) = text;
    return o;
}

// The shortest circuit, one lap, one opponent: a whole race in well under a second.
const std::string kShortRace = "--headless --scene HarbourLoop --laps 1 --opponents 1 --seed 7 --json";

TEST(HeadlessRace, BadArgumentsExitWithTwoAndNameTheProblem) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {
             Case{"--headless --race-type Rally", "Circuit, Sprint, LapKnockout, TimeTrial, SpeedTrap, Checkpoints, Elimination, Drift"},
             Case{"--headless --difficulty Medium", "Easy, Meduim, Hard"},
             Case{"--headless --laps 0", "--laps"},
             Case{"--headless --opponents -1", "--opponents"},
             Case{"--headless --max-seconds 0", "--max-seconds"},
             Case{"--headless --laps 1 --seconds 5", "--max-seconds"},
             Case{"--headless --scene NoSuchTrack --laps 1", "NoSuchTrack"},
             Case{"--headless --scene HarbourLoop --vehicle NoSuchBike", "NoSuchBike"},
             Case{"--headless --scene Demo --laps 1", "not a race scene"},
         }) {
        const Outcome o = RunVelrun(c.args, true);
        EXPECT_EQ(o.status, 2) << c.args << "\n" << o.all;
        // The wanted text is a fragment, such as the option's name or the list of accepted values,
        // so the wording around it may change freely.
        EXPECT_NE(o.all.find(c.message), std::string::npos) << c.args << "\n" << o.all;
    }
}

TEST(HeadlessRace, JsonHasEveryKeyAndRanksWithoutGaps) {
    const Outcome o = RunVelrun(kShortRace, false);
    ASSERT_EQ(o.status, 0) << o.out;
    // Malformed output makes parse throw, which fails the test.
    const nlohmann::json doc = nlohmann::json::parse(o.out);
    for (const char* key : {"raceType", "scene", "laps", "seed", "simulatedSeconds", "wallSeconds", "racers"})
        EXPECT_TRUE(doc.contains(key)) << key;
    EXPECT_EQ(doc["raceType"], "Circuit");
    EXPECT_EQ(doc["scene"], "HarbourLoop");
    EXPECT_EQ(doc["laps"], 1);
    EXPECT_EQ(doc["seed"], 7);
    ASSERT_FALSE(doc["racers"].empty());
    // Racers must be listed in finishing order: the first has rank 1, the next 2, so a gap, a tie
    // or a wrong order fails.
    int expectedRank = 1;
    bool playerSeen = false;
    for (const auto& racer : doc["racers"]) {
        for (const char* key : {"rank", "name", "vehicle", "finished", "knockedOut", "totalTime", "bestLap", "lapsCompleted", "respawns"})
            EXPECT_TRUE(racer.contains(key)) << key;
        EXPECT_EQ(racer["rank"], expectedRank++);
        // The race only ends once everyone has finished or is out.
        EXPECT_TRUE(racer["finished"].get<bool>() || racer["knockedOut"].get<bool>()) << racer.dump();
        // A knocked-out racer may have stopped before completing a lap, so the lap count and best
        // lap are checked just for those who went the distance.
        if (racer["finished"].get<bool>() && !racer["knockedOut"].get<bool>()) {
            EXPECT_EQ(racer["lapsCompleted"], 1) << racer.dump();
            EXPECT_TRUE(racer["bestLap"].is_number()) << racer.dump();
        }
        if (racer["name"] == "You") playerSeen = true;
    }
    EXPECT_TRUE(playerSeen) << "the AI drove the player's vehicle to the end";
}

// Under the sanitizers the race is cut short (and exits with 1): its JSON must repeat all the same.
#ifdef VELRUN_SANITIZE
constexpr const char* kRepeatLimit = " --max-seconds 25";
// The same status as any race stopped by its time limit.
constexpr int kRepeatStatus = 1;
#else
constexpr const char* kRepeatLimit = "";
constexpr int kRepeatStatus = 0;
#endif

TEST(HeadlessRace, SameSeedGivesTheSameResultsByteForByteApartFromWallTime) {
    // Two processes, the player in a car among motorbikes: grid, names, AI and physics all repeat.
    const std::string race = std::string("--headless --scene HarbourLoop --vehicle Wren16 --laps 1 --opponents 3 --seed 11 --json") + kRepeatLimit;
    // Cuts from the key up to, but not including, the next comma:
    // "seed":11,"wallSeconds":0.8,"racers" becomes "seed":11,,"racers". That is no longer valid
    // JSON, but it is only compared as text. With no comma after the key, everything to the end
    // goes.
    const auto withoutWallTime = [](std::string text) {
        const std::size_t at = text.find("\"wallSeconds\":");
        if (at == std::string::npos) return text;
        const std::size_t end = text.find(',', at);
        return text.erase(at, end - at);
    };
    const Outcome first = RunVelrun(race, false);
    const Outcome second = RunVelrun(race, false);
    // Checked before the comparison, since two runs that failed in the same way would also print
    // equal text.
    ASSERT_EQ(first.status, kRepeatStatus) << first.out;
    ASSERT_EQ(second.status, kRepeatStatus) << second.out;
    // Without the key the lambda returns its text unchanged, so a renamed field would leave the
    // wall time in the comparison.
    ASSERT_NE(first.out.find("\"wallSeconds\":"), std::string::npos);
    EXPECT_EQ(withoutWallTime(first.out), withoutWallTime(second.out));
}

TEST(HeadlessRace, TimeLimitRunningOutFirstExitsWithOne) {
    const Outcome o = RunVelrun("--headless --scene HarbourLoop --laps 1 --opponents 1 --max-seconds 0.5 --json", false);
    EXPECT_EQ(o.status, 1) << o.out;
    // Running out of time still has to print a complete JSON document, with the racers marked as
    // unfinished.
    const nlohmann::json doc = nlohmann::json::parse(o.out);
    for (const auto& racer : doc["racers"]) EXPECT_FALSE(racer["finished"].get<bool>());
}

TEST(HeadlessRace, TablePrintsOneLinePerRacerWithItsStatus) {
    // Leaving out --json selects the table; the short limit stops the race while racers are still
    // on the track, so "running" has to appear as a status.
    const Outcome o = RunVelrun("--headless --scene HarbourLoop --laps 1 --opponents 1 --max-seconds 0.5", false);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("pos"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("running"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("time limit"), std::string::npos) << o.out;
}

}  // namespace

// The velrun program as a user runs it: exit statuses and what it prints.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/app/velrun_process.h"

namespace {

using Outcome = Velrun::test::VelrunOutcome;

// Leaves the other parameters at their defaults, so error output is merged into the text the tests
// search.
Outcome RunVelrun(const std::string& arguments) { return Velrun::test::RunVelrunProcess(arguments); }

TEST(VelrunCommand, ListsTheBuildListOneNameALine) {
    const Outcome o = RunVelrun("--list-scenes");
    EXPECT_EQ(o.status, 0);
    // The newline in the search text requires the name to end its line.
    EXPECT_NE(o.output.find("CarMenu\n"), std::string::npos);
    EXPECT_NE(o.output.find("Demo\n"), std::string::npos);
}

TEST(VelrunCommand, HeadlessRunStepsTheSceneForTheSimulatedTime) {
    const Outcome o = RunVelrun("--headless --scene Demo --seconds 2 --frame-time 0.02");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("scene: Demo"), std::string::npos);
    // 2 s at 0.02 s a frame is 100 frames; 100 fixed steps over the same time is one step per
    // frame.
    EXPECT_NE(o.output.find("frames: 100"), std::string::npos);
    EXPECT_NE(o.output.find("fixed steps: 100"), std::string::npos);
}

TEST(VelrunCommand, BadArgumentsPrintUsageAndExitWithTwo) {
    // An unknown flag, a value that is no number, a missing value, a zero frame time, a stray word
    // and a repeated flag must all end in the usage text.
    for (const char* args : {"--bogus", "--seconds abc", "--seconds", "--frame-time 0", "stray", "--headless --headless"}) {
        const Outcome o = RunVelrun(args);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_NE(o.output.find("usage: velrun"), std::string::npos) << args;
    }
}

TEST(VelrunCommand, UnknownSceneIsNamedAndExitsWithTwo) {
    const Outcome o = RunVelrun("--headless --scene NoSuchTrack --seconds 1");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("NoSuchTrack"), std::string::npos);
}

TEST(VelrunCommand, ValidatesATrackDescription) {
    // Starting from a std::string makes + join the pieces, since two character pointers cannot be
    // added.
    const Outcome good = RunVelrun(std::string("--validate-track ") + VELRUN_CONTENT_DIR + "/tracks/sunvale_ring.json");
    EXPECT_EQ(good.status, 0) << good.output;
    const Outcome missing = RunVelrun("--validate-track /nonexistent/track.json");
    // A file that cannot be found shares status 2 with bad arguments, so the path in the output
    // tells them apart.
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("/nonexistent/track.json"), std::string::npos);
}

}  // namespace

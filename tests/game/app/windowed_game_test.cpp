// velrun with no job flags is the game in its window; on a machine with no display it
// must still run the race (headless) and say why.

#include <gtest/gtest.h>

#include "tests/game/app/velrun_process.h"

namespace Velrun::test {
namespace {

constexpr const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

TEST(WindowedGame, WithoutADisplayItSaysSoAndRunsTheRaceHeadless) {
    const VelrunOutcome o = RunVelrunProcess("--scene HarbourLoop --laps 1 --opponents 1 --max-seconds 2", kNoDisplay);
    EXPECT_EQ(o.status, 1) << o.output;  // the race's own status: the time limit ran out first
    EXPECT_NE(o.output.find("no display to open a window on"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("running the race headless instead"), std::string::npos);
    EXPECT_NE(o.output.find("Circuit race on HarbourLoop"), std::string::npos) << o.output;
}

TEST(WindowedGame, TheFallbackKeepsTheRaceFlagsChecks) {
    const VelrunOutcome o = RunVelrunProcess("--scene HarbourLoop --vehicle NoSuchBike", kNoDisplay);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("NoSuchBike"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace Velrun::test

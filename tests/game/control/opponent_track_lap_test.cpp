// The AI driver on the shipped tracks: a shipped AI motorbike and AI car, spawned on the
// first two grid slots of a race scene as it loads from content, race three laps under
// the race rules with nothing but their drive inputs: no stuck respawn, and never off the
// road for more than a moment. The sanitizer build drives a short stretch of the circuits.

#include <gtest/gtest.h>

#include <string>

#include "tests/game/control/track_drive.h"

namespace Velrun::track_drive {
namespace {

#ifdef VELRUN_SANITIZE
constexpr bool kFullLength = false;
#else
constexpr bool kFullLength = true;
#endif
constexpr int kLaps = 3;
constexpr float kLapsLimit = 1200;   // s of race time: three laps of the longest track at a crawl
// The sanitizer build drives only the circuits, and only this long: the ladder levels
// come from the same builder and the same code paths.
constexpr float kShortDrive = 20;    // s of race time
constexpr float kShortDistance = 50;  // m of route: under way, even with a hairpin off the grid
// Running wide over the verge in a bend and back is racing (up to 3.4 s, measured on
// every track and template over three seeds and two grid slots); driving on through
// the grass is leaving the road (tens of seconds when it happens).
constexpr float kLongestOffRoad = 5;  // s off the road in one stretch

struct Pairing {
    const char* name;   // of the test case
    const char* scene;
    int level;          // ladder level index for the "Race" scene, -1 for a circuit scene
    const char* bike;   // AI templates, as a race spawns them
    const char* car;
};

class OpponentTrackLap : public ::testing::TestWithParam<Pairing> {};

TEST_P(OpponentTrackLap, AnAiMotorbikeAndAnAiCarRaceCleanly) {
    const Pairing& p = GetParam();
    if (!kFullLength && p.level >= 0) GTEST_SKIP() << "ladder levels run in the release build only";
    TrackDrive drive;
    ASSERT_TRUE(drive.Load(p.scene, p.level)) << p.scene;
    ASSERT_GE(drive.GridSlots(), 2);
    ASSERT_NE(drive.Spawn(p.bike, 0, OpponentControl::AiDifficulty::Hard), nullptr) << p.bike;
    ASSERT_NE(drive.Spawn(p.car, 1, OpponentControl::AiDifficulty::Hard), nullptr) << p.car;
    drive.Go();
    if (kFullLength) drive.DriveLaps(kLaps, kLapsLimit);
    else drive.DriveFor(kShortDrive);

    for (const auto& r : drive.racers) {
        SCOPED_TRACE(r->name);
        if (kFullLength) {
            EXPECT_EQ(r->LapsDone(), kLaps) << "next node " << r->stats->currentNodeNumber << " of " << r->stats->path.size()
                                            << " after " << drive.time << " s";
        } else {
            EXPECT_GT(r->progress->progressDistance, kShortDistance);
        }
        EXPECT_EQ(r->stuckRespawns, 0);
        EXPECT_EQ(r->respawns, 0) << "driven all the way, never put back";
        EXPECT_LT(r->longestOffRoad, kLongestOffRoad) << "s off the road in one go";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ShippedTracks, OpponentTrackLap,
    ::testing::Values(Pairing{"SunvaleRing", "SunvaleRing", -1, "OpponentVehicles/Tempest1000", "OpponentVehicles/SolanoGT"},
                      Pairing{"RidgebackPass", "RidgebackPass", -1, "OpponentVehicles/Kestrel125", "OpponentVehicles/Wren16"},
                      Pairing{"HarbourLoop", "HarbourLoop", -1, "OpponentVehicles/Kestrel125", "OpponentVehicles/Wren16"},
                      Pairing{"Level01", "Race", 0, "OpponentVehicles/Tempest1000", "OpponentVehicles/Wren16"},
                      Pairing{"Level09", "Race", 8, "OpponentVehicles/Kestrel125", "OpponentVehicles/Wren16"},
                      Pairing{"Level24", "Race", 23, "OpponentVehicles/Tempest1000", "OpponentVehicles/SolanoGT"}),
    [](const ::testing::TestParamInfo<Pairing>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Velrun::track_drive

// The scenes the game ships, as the build list names them: each loads without a warning
// or an error with a track whose description validates, and every race type can be set
// up on every circuit from the menu's preferences alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/math/vector_math.h"
#include "engine/prefs/preference_store.h"
#include "game/race/checkpoint.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/race/time_trial_config.h"
#include "tests/game/race/track/shipped_scene.h"

namespace Velrun::test {
namespace {

// Loads the shipped scenes through ShippedScene and checks them at two depths. The first tests
// compare the scene folder with the build list and load each file, looking at the log and the
// active track. The later ones store a race type in the preferences, load a race scene, run one
// tick and then count racers, checkpoints and laps. Order matters there: the preference must be
// stored before the load, and the scene's own field size must be read before the tick.
constexpr float kStep = 0.02f;  // s, the project's fixed step

// The scene files under content/scenes; a new file must be added here and to the build list.
const std::vector<std::string> kSceneFiles{"Race", "SunvaleRing", "RidgebackPass", "HarbourLoop", "Demo"};
// The race scenes a player can pick a race type for: the circuits and the ladder's scene.
const std::vector<std::string> kRaceScenes{"SunvaleRing", "RidgebackPass", "HarbourLoop", "Race"};

// Initialise has to run first, as it is what reads the content root. The list is returned by
// value, so it outlives the local world. EXPECT is used because a gtest ASSERT cannot return from
// a function that has a result.
std::vector<std::string> BuildList() {
    engine::World world;
    EXPECT_TRUE(engine::SceneManager::Initialise(world, engine::Resources::ContentRoot()));
    return engine::SceneManager::BuildList();
}

TEST(ShippedSceneFiles, AreTheBuildListsSceneFilesWithTheLadderSceneAtIndexTwo) {
    std::set<std::string> files;
    // The iterator does not enter subfolders, and stem() drops the extension, so Race.json is
    // compared as Race.
    for (const auto& entry : std::filesystem::directory_iterator(engine::Resources::ContentRoot() / "scenes"))
        if (entry.path().extension() == ".json") files.insert(entry.path().stem().string());
    EXPECT_EQ(files, std::set<std::string>(kSceneFiles.begin(), kSceneFiles.end()));

    const std::vector<std::string> buildList = BuildList();
    // Fatal, since the next line indexes element 2.
    ASSERT_GE(buildList.size(), 3u);
    EXPECT_EQ(buildList[2], "Race");
    for (const std::string& scene : kSceneFiles)
        EXPECT_NE(std::find(buildList.begin(), buildList.end(), scene), buildList.end()) << scene << " is not in the build list";
}

class ShippedSceneFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSceneFile, LoadsWithoutAWarningOrAnErrorAndItsTrackValidates) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    EXPECT_TRUE(s.problems.empty()) << Joined(s.problems);
    // Objects also collects inactive builders while builder holds only an active one. A scene
    // without track builders therefore passes here, and one whose builders are all inactive fails.
    if (s.builder == nullptr) {
        EXPECT_EQ(s.Objects<TrackBuilder>().size(), 0u) << "a scene with track builders has none active";
        return;
    }
    EXPECT_TRUE(s.track.ok()) << s.builder->track << ": " << (s.track.ok() ? "" : s.track.issues.front().ToString());
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedSceneFile, ::testing::ValuesIn(kSceneFiles));

// One race scene with the menu's race type stored, after its first frame (the race-type
// adjustments and the spawn).
class RaceTypeOnCircuit : public ::testing::TestWithParam<std::tuple<std::string, RaceManager::RaceType>> {};

TEST_P(RaceTypeOnCircuit, SetsUpWithItsGridCheckpointsAndStart) {
    const auto [scene, type] = GetParam();
    // The lambda runs after the fresh in-memory store replaces the old one and before the scene
    // loads. Stored earlier, the race type would be lost with the old store.
    ShippedScene s(scene, 0, 0, [type] { engine::Prefs().SetString("RaceType", engine::EnumName(type)); });
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    RaceManager* race = RaceManager::instance.Get();
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(race->_raceType, type);
    // Read before the tick, because the race type's adjustments in the first frame may change the
    // field.
    const int asked = race->totalRacers;  // the scene's field size
    ASSERT_TRUE(race->spawnpointContainer);
    EXPECT_GE(race->spawnpointContainer->transform().childCount(), std::max(asked, 2)) << "the grid is smaller than the field";

    // A new capture begins after the load, so only messages of this tick count. Warnings are let
    // through here; errors are not.
    engine::LogCapture log;
    s.world.Tick(kStep);
    std::vector<std::string> errors;
    for (const engine::LogEntry& e : log.Entries())
        if (e.level == engine::LogLevel::Error) errors.push_back(e.text);
    EXPECT_TRUE(errors.empty()) << Joined(errors);

    using RaceType = RaceManager::RaceType;
    // Drift runs alone. The two knockout types need an opponent, so a scene asking for 1 racer
    // gets 2, while one asking for 6 keeps 6. Other types take the scene's number as it is.
    const int field = type == RaceType::Drift ? 1 : (type == RaceType::LapKnockout || type == RaceType::Elimination) ? std::max(asked, 2) : asked;
    EXPECT_EQ(s.Objects<Statistics>().size(), static_cast<std::size_t>(field));
    EXPECT_GT(race->raceDistance, 0);
    engine::GameObject* player = s.scene().FindWithTag("Player");
    ASSERT_NE(player, nullptr);

    std::vector<Checkpoint*> checkpoints;
    // Only checkpoints below the race's own container count; any elsewhere in the scene are left
    // out.
    for (Checkpoint* c : s.Objects<Checkpoint>())
        if (c->transform().IsChildOf(race->checkpointContainer->transform())) checkpoints.push_back(c);
    ASSERT_GE(checkpoints.size(), 2u);
    const auto countOf = [&](Checkpoint::CheckpointType t) {
        return std::count_if(checkpoints.begin(), checkpoints.end(), [t](const Checkpoint* c) { return c->checkpointType == t; });
    };
    switch (type) {
        case RaceType::Checkpoints:
            // Every checkpoint must be a time checkpoint in this type, whereas SpeedTrap below
            // needs just one speed trap among them.
            EXPECT_EQ(countOf(Checkpoint::CheckpointType::TimeCheckpoint), static_cast<long>(checkpoints.size()));
            for (const Checkpoint* c : checkpoints) EXPECT_GT(c->timeToAdd, 0) << c->name();
            EXPECT_GT(race->initialCheckpointTime, 0);
            break;
        case RaceType::SpeedTrap:
            EXPECT_GE(countOf(Checkpoint::CheckpointType::Speedtrap), 1);
            break;
        case RaceType::TimeTrial: {
            ASSERT_TRUE(race->timeTrialStartPoint);
            // The player must have been placed at the time trial's start point, to within half a
            // metre, and not on the grid.
            EXPECT_LT(engine::Magnitude(player->transform().position() - race->timeTrialStartPoint->transform().position()), 0.5f);
            EXPECT_NE(player->GetComponent<TimeTrialConfig>(), nullptr);
            break;
        }
        case RaceType::LapKnockout:
            // A field of 6 gives 5 laps, enough to leave one racer when one drops out per lap.
            EXPECT_EQ(race->totalLaps, field - 1);
            break;
        default:
            break;
    }
}

// gtest needs unique case names without punctuation; scene plus race type gives one for each pair.
std::string RaceTypeCaseName(const ::testing::TestParamInfo<std::tuple<std::string, RaceManager::RaceType>>& info) {
    return std::get<0>(info.param) + std::string(engine::EnumName(std::get<1>(info.param)));
}

// Four scenes by eight race types make 32 cases, each with a scene load of its own.
INSTANTIATE_TEST_SUITE_P(Content, RaceTypeOnCircuit,
                         ::testing::Combine(::testing::ValuesIn(kRaceScenes),
                                            ::testing::Values(RaceManager::RaceType::Circuit, RaceManager::RaceType::Sprint,
                                                              RaceManager::RaceType::LapKnockout, RaceManager::RaceType::TimeTrial,
                                                              RaceManager::RaceType::SpeedTrap, RaceManager::RaceType::Checkpoints,
                                                              RaceManager::RaceType::Elimination, RaceManager::RaceType::Drift)),
                         RaceTypeCaseName);

}  // namespace
}  // namespace Velrun::test

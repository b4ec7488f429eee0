/*
 * Checks how a level loader turns the static menu choices, levelNo and daynighttime, into one
 * active track, one active environment and a sky. LevelScene resets those statics and builds
 * inactive objects; a test then makes its choices, calls Prepared to wire a loader inside an open
 * batch, and calls Finish to let it work. Choices have to be made after the scene is constructed
 * and before Finish, or they are reset or come too late.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/render/render_settings.h"
#include "game/app/menu_manager.h"
#include "game/race/level_selection.h"
#include "game/race/load_level.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

// A race scene's level loader with 24 inactive track objects and the two environments.
struct LevelScene {
    explicit LevelScene(int levels = 24) {
        // The level and daylight choices are static and outlive a scene, so a previous test's
        // values would leak in without this.
        ResetClassWideRaceValues();
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        for (int k = 0; k < levels; ++k) {
            tracks.push_back(&s.CreateGameObject("Level " + std::to_string(k)));
            // Tracks and environments start inactive, so whatever is active after Finish was
            // switched on by the loader.
            tracks.back()->SetActive(false);
        }
        day = &s.CreateGameObject("Day");
        day->SetActive(false);
        night = &s.CreateGameObject("Night");
        night->SetActive(false);
        s.EndBatch();
        engine::RenderSettings::Reset();
        daySky = std::make_shared<engine::Material>(engine::Shader::Find("Skybox/Procedural"));
        nightSky = std::make_shared<engine::Material>(engine::Shader::Find("Skybox/Procedural"));
    }
    // The render settings are global; clearing them keeps this scene's sky from reaching the next
    // test.
    ~LevelScene() { engine::RenderSettings::Reset(); }
    // A loader wired to the scene's objects; it does its work when the batch ends (Finish).
    LoadLevel& Prepared() {
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        LoadLevel& loader = s.CreateGameObject("Level Loader").AddComponent<LoadLevel>();
        for (engine::GameObject* t : tracks) loader.Levels.emplace_back(t);
        loader.DayEnv = day;
        loader.NightEnv = night;
        loader.daySky.asset = daySky;
        loader.nightSky.asset = nightSky;
        return loader;
    }
    void Finish() { world.activeScene().EndBatch(); }
    std::vector<int> ActiveLevels() const {
        std::vector<int> out;
        for (std::size_t k = 0; k < tracks.size(); ++k)
            if (tracks[k]->activeSelf()) out.push_back(static_cast<int>(k));
        return out;
    }

    engine::World world;
    // Plain pointers to objects created in the world's scene; an index here is the level index.
    std::vector<engine::GameObject*> tracks;
    engine::GameObject* day = nullptr;
    engine::GameObject* night = nullptr;
    std::shared_ptr<engine::Material> daySky, nightSky;
};

TEST(LoadLevel, ShowsTheChosenLevelInTheChosenDaylight) {
    for (int daynight : {0, 1}) {
        LevelScene scene;
        LevelSelection::levelNo = 7;
        MenuManager::daynighttime = daynight;
        scene.Prepared();
        scene.Finish();
        EXPECT_EQ(scene.ActiveLevels(), std::vector<int>{7});
        EXPECT_EQ(scene.day->activeSelf(), daynight == 0);
        EXPECT_EQ(scene.night->activeSelf(), daynight != 0);
        EXPECT_EQ(engine::RenderSettings::skybox, daynight ? scene.nightSky : scene.daySky);
    }
}

// Level 26 lies past the 24 tracks, so the loader picks one at random. Over 80 fixed seeds the
// ordered set must begin at 5 and end at 20, which pins both ends of the range as inclusive.
TEST(LoadLevel, LevelsBeyondTheTracksReplayOneOfTheMiddleLevels) {
    std::set<int> shown;
    for (std::uint64_t seed = 1; seed <= 80; ++seed) {
        LevelScene scene;
        // Seeded before Finish, where the loader makes its draw, so each round is repeatable.
        engine::SeedGlobalRandom(seed);
        LevelSelection::levelNo = 26;
        scene.Prepared();
        scene.Finish();
        const std::vector<int> active = scene.ActiveLevels();
        ASSERT_EQ(active.size(), 1u);
        shown.insert(active[0]);
    }
    EXPECT_EQ(*shown.begin(), 5);
    EXPECT_EQ(*shown.rbegin(), 20);
}

// Index 6 is a valid level but this scene has just 4 tracks: the loader logs the gap and activates
// no track in its place.
TEST(LoadLevel, LevelWithoutTrackObjectIsReported) {
    engine::LogCapture log;
    LevelScene scene(4);
    LevelSelection::levelNo = 6;
    scene.Prepared();
    scene.Finish();
    EXPECT_TRUE(scene.ActiveLevels().empty());
    EXPECT_TRUE(log.Contains("LoadLevel 'Level Loader': level 6 has no track object (Levels has 4 entries); add one per level index 0..23"));
    EXPECT_TRUE(scene.day->activeSelf()) << "the environment still shows";
}

TEST(LoadLevel, MissingSkyIsReportedAndTheRestStillShows) {
    engine::LogCapture log;
    LevelScene scene;
    MenuManager::daynighttime = 1;
    // Clears the sky while the batch is still open, before the loader reads it.
    scene.Prepared().nightSky.asset.reset();
    scene.Finish();
    EXPECT_TRUE(log.Contains("LoadLevel 'Level Loader': nightSky is not set; the sky stays as it is"));
    // Null is what the reset in the LevelScene constructor left, so the loader did not touch the
    // sky.
    EXPECT_EQ(engine::RenderSettings::skybox, nullptr);
    EXPECT_TRUE(scene.night->activeSelf());
    // No level was chosen here; 0 comes from the reset of the static values.
    EXPECT_EQ(scene.ActiveLevels(), std::vector<int>{0});
}

}  // namespace
}  // namespace Velrun::test

/*
 * Checks how stored preferences replace the values a race scene was built with. Each scene writes
 * its preferences in the configure callback, and the race manager reads them while the scene is
 * being built, so most tests look at the results without running a frame. A key that is absent, of
 * the wrong type or holds an unknown text leaves the scene's value alone, and the log tells which
 * keys were taken. The control scheme is a case apart: the race manager applies it without a
 * DataLoader, to a static setting that outlives the scene.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/race/data_loader.h"
#include "tests/engine/content/content_dir.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;
using AiDifficulty = RaceManager::AiDifficulty;

// A race scene whose race manager loads the preferences that store writes before it wakes.
RaceManagerScene LoadingScene(const std::function<void(engine::PreferenceStore&)>& store,
                              const std::function<void(RaceManager&)>& configure = {}) {
    // Captures by reference, so the callback has to run before the constructor returns, while the
    // arguments still exist.
    return RaceManagerScene([&](RaceManager& race) {
        race.loadRacePreferences = true;
        race.gameObject().AddComponent<DataLoader>();
        // An empty configure tests false and is skipped. It runs before the race wakes, so what it
        // sets counts as the scene's own values.
        if (configure) configure(race);
        store(engine::Prefs());
    });
}

// Keeps the loader's progress lines in the order they were logged and drops the rest, such as
// reports of a key with the wrong type.
std::vector<std::string> InfoLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& e : log.Entries())
        if (e.text.starts_with("Loading ")) out.push_back(e.text);
    return out;
}

TEST(DataLoader, WithoutStoredKeysEverySceneValueStays) {
    // The capture has to exist before the scene, because loading happens and logs during the
    // scene's construction.
    engine::LogCapture log;
    RaceManagerScene scene = LoadingScene([](engine::PreferenceStore&) {}, [](RaceManager& race) {
        // 7 laps differ from the scene's usual 3, so a fallback to a default would be noticed.
        race.totalLaps = 7;
        race.totalRacers = 3;
        race.playerName = "Scene Name";
        race.aiDifficulty = AiDifficulty::Hard;
        race._raceType = RaceType::Sprint;
        VehiclePhysicsSettings::mobileController = VehiclePhysicsSettings::MobileController::Gyro;
    });
    const RaceManager& race = *scene.race;
    EXPECT_EQ(race.totalLaps, 7);
    EXPECT_EQ(race.totalRacers, 3);
    EXPECT_EQ(race.playerName, "Scene Name");
    EXPECT_EQ(race.aiDifficulty, AiDifficulty::Hard);
    EXPECT_EQ(race._raceType, RaceType::Sprint);
    // With no vehicle stored, the template that the scene supplied stays the player's car.
    EXPECT_EQ(race.playerCar.Get(), scene.playerTemplate);
    EXPECT_TRUE(InfoLines(log).empty());
    EXPECT_EQ(VehiclePhysicsSettings::mobileController, VehiclePhysicsSettings::MobileController::TouchScreen)
        << "no Controls key selects the touch screen";
}

TEST(DataLoader, ReadsEveryKeyInOrderAndLogsIt) {
    engine::LogCapture log;
    // Created and filled before the scene so that the vehicle can be found while the preferences
    // load. The key holds just "Racer"; folder and extension are added by the lookup.
    engine::content_test::ContentDir dir;
    dir.Write("PlayerVehicles/Racer.json", R"({ "root": { "name": "Racer", "tag": "Player" } })");
    // Stored in another order than the one expected in the log, so the log shows the loader's own
    // order and not that of writing.
    RaceManagerScene scene = LoadingScene([](engine::PreferenceStore& prefs) {
        prefs.SetString("RaceType", "Elimination");
        prefs.SetString("AiDifficulty", "Meduim");
        prefs.SetInt("Opponents", 5);
        prefs.SetInt("Laps", 2);
        prefs.SetString("PlayerName", "Rider");
        prefs.SetString("PlayerVehicle", "Racer");
    });
    const RaceManager& race = *scene.race;
    ASSERT_NE(race.playerCar.Get(), nullptr);
    EXPECT_EQ(race.playerCar->name, "Racer");
    EXPECT_EQ(race.playerName, "Rider");
    EXPECT_EQ(race.totalLaps, 2);
    // The 5 stored opponents plus the player.
    EXPECT_EQ(race.totalRacers, 6);
    EXPECT_EQ(race.aiDifficulty, AiDifficulty::Meduim);
    EXPECT_EQ(race._raceType, RaceType::Elimination);
    EXPECT_EQ(InfoLines(log), (std::vector<std::string>{"Loading Player Vehicle : Racer", "Loading Player Name : Rider",
                                                        "Loading Laps : 2", "Loading Racers : 6",
                                                        "Loading AI Difficulty : Meduim", "Loading Race Type : Elimination"}));
}

TEST(DataLoader, KeepsSceneValuesForTextsItDoesNotKnow) {
    struct Case {
        const char* key;
        const char* text;
        const char* logLine;  // expected, or null for none starting with "Loading"
    };
    // Texts must match exactly, including case: "hard" does not select Hard, nor "circuit"
    // Circuit.
    const Case cases[] = {
        {"AiDifficulty", "Custom", nullptr},        {"AiDifficulty", "hard", nullptr},
        {"RaceType", "circuit", nullptr},           {"RaceType", "Drag", nullptr},
        {"PlayerName", "", "Loading Player Name : "},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        RaceManagerScene scene = LoadingScene([&](engine::PreferenceStore& prefs) { prefs.SetString(c.key, c.text); },
                                              [](RaceManager& race) {
                                                  // Both values are preset and both are checked in
                                                  // every case, so a text for one key that changed the
                                                  // other setting would also fail.
                                                  race.aiDifficulty = AiDifficulty::Easy;
                                                  race._raceType = RaceType::Drift;
                                              });
        EXPECT_EQ(scene.race->aiDifficulty, AiDifficulty::Easy) << c.key << " = " << c.text;
        EXPECT_EQ(scene.race->_raceType, RaceType::Drift) << c.key << " = " << c.text;
        EXPECT_EQ(scene.race->playerName, "You") << c.key << " = " << c.text;
        const std::vector<std::string> lines = InfoLines(log);
        // Compares the whole list, so exactly one line may be logged.
        if (c.logLine) { EXPECT_EQ(lines, std::vector<std::string>{c.logLine}); }
        else EXPECT_TRUE(lines.empty()) << c.key << " = " << c.text;
    }
}

TEST(DataLoader, OpponentsCountTheRacersWithThePlayer) {
    engine::LogCapture log;
    // A stored 0 is a value like any other and not a missing key: 0 opponents plus the player give
    // 1 racer.
    RaceManagerScene scene = LoadingScene([](engine::PreferenceStore& prefs) { prefs.SetInt("Opponents", 0); });
    EXPECT_EQ(scene.race->totalRacers, 1);
    EXPECT_TRUE(log.Contains("Loading Racers : 1"));
}

TEST(DataLoader, EmptyRaceTypeIsReported) {
    engine::LogCapture log;
    RaceManagerScene scene = LoadingScene([](engine::PreferenceStore& prefs) { prefs.SetString("RaceType", ""); });
    EXPECT_EQ(scene.race->_raceType, RaceType::Circuit);
    EXPECT_TRUE(log.Contains("Race type was not loaded"));
}

TEST(DataLoader, VehicleThatNamesNoTemplateLeavesNoPlayerAndNoRace) {
    engine::LogCapture log;
    // Nothing is written to this directory, so the vehicle's name has no template to find.
    engine::content_test::ContentDir dir;
    RaceManagerScene scene = LoadingScene([](engine::PreferenceStore& prefs) { prefs.SetString("PlayerVehicle", "Hovercraft"); });
    EXPECT_TRUE(log.Contains("Loading Player Vehicle : Hovercraft"));
    // Unlike an unknown text for the race type, a failed lookup does replace the scene's value:
    // the template is gone and the car is null.
    EXPECT_EQ(scene.race->playerCar.Get(), nullptr);
    // The complaint about the missing player is expected once the race has run its first frame,
    // not at load time.
    scene.Frames(1);
    EXPECT_TRUE(log.Contains("Please add a player vehicle!"));
    EXPECT_TRUE(scene.Racers().empty());
    scene.RunFor(5);
    EXPECT_FALSE(scene.race->raceStarted) << "no countdown without a player";
}

TEST(DataLoader, KeyStoredWithAnotherTypeIsReportedAndSkipped) {
    engine::LogCapture log;
    RaceManagerScene scene = LoadingScene([](engine::PreferenceStore& prefs) {
        // Each key gets the other's type. Nothing is converted: the text "5" does not become 5
        // laps, and the number does not pick a race type by its index.
        prefs.SetString("Laps", "5");
        prefs.SetInt("RaceType", 2);
    });
    EXPECT_EQ(scene.race->totalLaps, 3);
    EXPECT_EQ(scene.race->_raceType, RaceType::Circuit);
    EXPECT_TRUE(log.Contains("DataLoader: the preference 'Laps' is not stored as an integer; the scene's value stays"));
    EXPECT_TRUE(log.Contains("DataLoader: the preference 'RaceType' is not stored as a text; the scene's value stays"));
}

TEST(DataLoader, MissingLoaderIsReportedAndSceneValuesStay) {
    engine::LogCapture log;
    RaceManagerScene scene([](RaceManager& race) {
        // The race asks for its preferences, but no loader is added, so the stored 9 laps must not
        // get through.
        race.loadRacePreferences = true;
        engine::Prefs().SetInt("Laps", 9);
    });
    EXPECT_TRUE(log.Contains("Add a DataLoader component to your scene to load race preferences!"));
    EXPECT_EQ(scene.race->totalLaps, 3);
}

TEST(DataLoader, RunsOnlyWhenTheRaceAsksForIt) {
    RaceManagerScene scene([](RaceManager& race) {
        // The reverse of the test above: the loader is there, but loadRacePreferences is left
        // unset, so the 9 laps are ignored.
        race.gameObject().AddComponent<DataLoader>();
        engine::Prefs().SetInt("Laps", 9);
    });
    EXPECT_EQ(scene.race->totalLaps, 3);
}

TEST(RaceManagerControls, SetsThePackagesMobileControllerType) {
    using MobileController = VehiclePhysicsSettings::MobileController;
    struct Case {
        int controls;
        MobileController before, after;
    };
    // Where a change is expected, before differs from after, so a setting left untouched fails.
    // Only 0, 1 and 2 select a type; 3 and -1 keep what was there.
    const Case cases[] = {{0, MobileController::Gyro, MobileController::TouchScreen},
                          {1, MobileController::TouchScreen, MobileController::SteeringWheel},
                          {2, MobileController::TouchScreen, MobileController::Gyro},
                          {3, MobileController::SteeringWheel, MobileController::SteeringWheel},
                          {-1, MobileController::Gyro, MobileController::Gyro}};
    for (const Case& c : cases) {
        RaceManagerScene scene([&](RaceManager&) {
            engine::Prefs().SetInt("Controls", c.controls);
            // Set anew for every case because the setting is static and would otherwise still hold
            // the previous case's result.
            VehiclePhysicsSettings::mobileController = c.before;
        });
        EXPECT_EQ(VehiclePhysicsSettings::mobileController, c.after) << "Controls = " << c.controls;
    }
}

}  // namespace
}  // namespace Velrun::test

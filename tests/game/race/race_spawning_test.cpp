/*
 * Checks how the race manager fills the starting grid: how many racers it spawns, on which slots,
 * from which templates, and with what names, difficulty, markers and race type components. Racers
 * are spawned on the first frame, not when the scene is built, so a test can still change
 * templates, fields or the random seed between the constructor and Frames(1). After that frame it
 * looks at the racers, at what is left in the manager's lists and at the log. Set-ups that lack
 * something must be reported and, where possible, still lead to a race.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "game/race/drift_point_controller.h"
#include "game/race/time_trial_config.h"
#include "game/replay/ghost_vehicle.h"
#include "game/ui/racer_name.h"
#include "game/ui/racer_pointer.h"
#include "tests/engine/content/content_dir.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;
using AISpawnType = RaceManager::AISpawnType;
using PlayerSpawnPosition = RaceManager::PlayerSpawnPosition;

TEST(RaceManagerSpawning, ClampsLapsAndRacersToWhatTheGridHolds) {
    struct Case {
        int laps, racers;
        int expectLaps, expectRacers;
    };
    // The grid has four slots, so 6 racers become 4 and 0 become 1. Laps are held between 1 and
    // 1000: 5000 is cut to 1000, and 0 and -2 are raised to 1.
    const Case cases[] = {{3, 6, 3, 4}, {0, 4, 1, 4}, {5000, 2, 1000, 2}, {-2, 0, 1, 1}, {1000, 1, 1000, 1}};
    for (const Case& c : cases) {
        RaceManagerScene scene([&](RaceManager& race) {
            race.totalLaps = c.laps;
            race.totalRacers = c.racers;
        });
        scene.Frames(1);
        EXPECT_EQ(scene.race->totalLaps, c.expectLaps) << c.laps << " laps";
        EXPECT_EQ(scene.race->totalRacers, c.expectRacers) << c.racers << " racers";
        EXPECT_EQ(static_cast<int>(scene.Racers().size()), c.expectRacers) << c.racers << " racers";
        EXPECT_EQ(scene.ranking->totalRacers, c.expectRacers) << "the ranking is refreshed after spawning";
    }
}

TEST(RaceManagerSpawning, SelectedSlotIsCutToTheRacers) {
    RaceManagerScene scene([](RaceManager& race) {
        race.totalRacers = 3;
        // The rank is limited by the three racers, not by the four slots: 9 becomes 3.
        race.playerStartRank = 9;
    });
    scene.Frames(1);
    EXPECT_EQ(scene.race->playerStartRank, 3);
    EXPECT_EQ(scene.SlotOf(*scene.Player()), 3);
}

TEST(RaceManagerSpawning, RandomPlayerSlotIsNeverTheLast) {
    std::set<int> slots;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        RaceManagerScene scene([](RaceManager& race) { race._playerSpawnPosition = PlayerSpawnPosition::Randomized; });
        // The scene's constructor seeds the generator with 7, so the test's seed has to come after
        // it and before the frame that spawns.
        engine::SeedGlobalRandom(seed);
        scene.Frames(1);
        slots.insert(scene.SlotOf(*scene.Player()));
    }
    // With four racers the draw covers slots 1 to 3; 60 seeds are plenty for each of the three to
    // turn up.
    EXPECT_EQ(slots, (std::set<int>{1, 2, 3}));
}

TEST(RaceManagerSpawning, RandomPlayerSlotOfALoneRacerIsTheFirst) {
    RaceManagerScene scene([](RaceManager& race) {
        race._playerSpawnPosition = PlayerSpawnPosition::Randomized;
        // A draw that leaves out the last slot has nothing to pick from with one racer, so this
        // case must fall back to slot 1.
        race.totalRacers = 1;
    });
    scene.Frames(1);
    ASSERT_EQ(scene.Racers().size(), 1u);
    EXPECT_EQ(scene.SlotOf(*scene.Player()), 1);
}

TEST(RaceManagerSpawning, OrderTakesTemplatesInListOrderAroundThePlayer) {
    RaceManagerScene scene([](RaceManager& race) {
        race._aiSpawnType = AISpawnType::Order;
        race.playerStartRank = 2;
    });
    scene.Frames(1);
    std::vector<std::string> bySlot(4);
    // Sorting the names by slot makes the check independent of spawn order; SlotOf counts from 1,
    // the vector from 0.
    for (Statistics* racer : scene.Racers()) bySlot[static_cast<std::size_t>(scene.SlotOf(*racer) - 1)] = racer->gameObject().name;
    EXPECT_EQ(bySlot, (std::vector<std::string>{"Opponent A", "Player Bike", "Opponent B", "Opponent C"}));
    EXPECT_TRUE(scene.race->opponentCars.empty()) << "each used template leaves the list";
    EXPECT_EQ(scene.race->_aiSpawnType, AISpawnType::Order);
}

TEST(RaceManagerSpawning, TooFewTemplatesAreReusedAtRandom) {
    // Three opponents are needed but two templates exist. The manager then turns duplicates on and
    // gives up list order for random picks.
    RaceManagerScene scene(RaceManagerScene::Options{.opponentTemplates = 2}, [](RaceManager& race) { race._aiSpawnType = AISpawnType::Order; });
    scene.Frames(1);
    EXPECT_TRUE(scene.race->allowDuplicateRacers);
    EXPECT_EQ(scene.race->_aiSpawnType, AISpawnType::Randomized);
    EXPECT_EQ(scene.race->opponentCars.size(), 2u) << "reused templates stay in the list";
    EXPECT_EQ(scene.Racers().size(), 4u);
    for (const std::string& name : scene.RacerObjectNames())
        EXPECT_TRUE(name == "Player Bike" || name == "Opponent A" || name == "Opponent B") << name;
}

TEST(RaceManagerSpawning, RandomizedUsesEachTemplateOnceUnlessDuplicatesAreAllowed) {
    for (bool duplicates : {false, true}) {
        std::set<std::vector<std::string>> orders;
        for (std::uint64_t seed = 1; seed <= 12; ++seed) {
            RaceManagerScene scene([&](RaceManager& race) { race.allowDuplicateRacers = duplicates; });
            engine::SeedGlobalRandom(seed);
            scene.Frames(1);
            std::vector<std::string> names = scene.RacerObjectNames();
            ASSERT_EQ(names.size(), 4u);
            // The names go in as spawned, before the sort below would make every order look alike.
            orders.insert(names);
            // Without duplicates each pick takes its template off the list, so three opponents
            // empty it; with duplicates all three templates stay.
            EXPECT_EQ(scene.race->opponentCars.size(), duplicates ? 3u : 0u);
            if (!duplicates) {
                std::sort(names.begin(), names.end());
                EXPECT_EQ(names, (std::vector<std::string>{"Opponent A", "Opponent B", "Opponent C", "Player Bike"})) << "seed " << seed;
            }
        }
        EXPECT_GT(orders.size(), 1u) << "the draw depends on the random generator";
    }
}

TEST(RaceManagerSpawning, EmptyGridSlotsStayEmptyWhenTheTemplatesRunOut) {
    // With no template at all there is nothing to reuse, so the player is spawned alone.
    RaceManagerScene scene(RaceManagerScene::Options{.opponentTemplates = 0}, {});
    scene.Frames(1);
    EXPECT_EQ(scene.RacerObjectNames(), std::vector<std::string>{"Player Bike"});
}

TEST(RaceManagerSpawning, TimeTrialPlayerStartsAtTheStartPointWithItsComponents) {
    for (bool ghost : {true, false}) {
        RaceManagerScene scene([&](RaceManager& race) {
            race._raceType = RaceType::TimeTrial;
            race.enableGhostVehicle = ghost;
            // The start point is made while the scene is still being put together, so it exists
            // before the race manager wakes.
            engine::GameObject& start = race.gameObject().scene().CreateGameObject("Time Trial Start");
            start.transform().SetPosition({0, 0, 380});
            race.timeTrialStartPoint = &start;
        });
        scene.Frames(1);
        Statistics* player = scene.Player();
        ASSERT_NE(player, nullptr);
        EXPECT_NEAR(glm::distance(player->transform().position(), engine::Vec3{0, 0, 380}), 0, 1e-4f);
        // The slots lie between 30 m and 60 m, so a player at 380 m stands on none of them and
        // SlotOf gives 0.
        EXPECT_EQ(scene.SlotOf(*player), 0);
        EXPECT_NE(player->GetComponent<TimeTrialConfig>(), nullptr);
        EXPECT_EQ(player->GetComponent<GhostVehicle>() != nullptr, ghost);
        for (Statistics* racer : scene.Racers())
            if (racer != player) { EXPECT_EQ(racer->GetComponent<TimeTrialConfig>(), nullptr); }
    }
}

TEST(RaceManagerSpawning, TimeTrialWithoutStartPointIsReportedAndStartsOnTheGrid) {
    engine::LogCapture log;
    RaceManagerScene scene([](RaceManager& race) { race._raceType = RaceType::TimeTrial; });
    scene.Frames(1);
    // The missing start point is reported but doesn't stop the spawning: the player takes the grid
    // slot instead.
    EXPECT_TRUE(log.Contains("RaceManager: a TimeTrial race needs timeTrialStartPoint; the player starts on grid slot 1"));
    EXPECT_EQ(scene.SlotOf(*scene.Player()), 1);
}

TEST(RaceManagerSpawning, DriftPlayerRacesAloneWithOneDriftController) {
    for (bool templateHasOne : {false, true}) {
        RaceManagerScene scene([&](RaceManager& race) { race._raceType = RaceType::Drift; });
        // Adding the controller now is early enough, as the template is copied on the first frame.
        // Spawning must then use the copy's own controller and not add a second.
        if (templateHasOne) scene.playerTemplate->AddComponent<DriftPointController>();
        scene.Frames(1);
        // Nothing here lowers the number of racers or removes templates: the drift race type alone
        // keeps the opponents out.
        ASSERT_EQ(scene.Racers().size(), 1u);
        std::vector<DriftPointController*> controllers;
        scene.Player()->gameObject().GetComponents(controllers);
        EXPECT_EQ(controllers.size(), 1u) << (templateHasOne ? "template brings one" : "spawning adds one");
    }
}

TEST(RaceManagerSpawning, NamesTheRacersOnceEachAndStripsTheCloneSuffix) {
    RaceManagerScene scene([](RaceManager& race) {
        race.playerName = "Rider";
        // Three names for three opponents: a set of three afterwards means that none was given
        // twice.
        race.opponentNamesList = {"Ann", "Ben", "Cid"};
    });
    scene.Frames(1);
    std::set<std::string> aiNames;
    for (Statistics* racer : scene.Racers()) {
        EXPECT_EQ(racer->gameObject().name.find("(Clone)"), std::string::npos);
        if (racer == scene.Player()) { EXPECT_EQ(racer->racerDetails.racerName, "Rider"); }
        else aiNames.insert(racer->racerDetails.racerName);
    }
    EXPECT_EQ(aiNames, (std::set<std::string>{"Ann", "Ben", "Cid"}));
    EXPECT_TRUE(scene.race->opponentNamesList.empty()) << "each name is used once";
}

TEST(RaceManagerSpawning, NameSwitchesOffKeepTheTemplatesNames) {
    RaceManagerScene scene([](RaceManager& race) {
        race.assignAiRacerNames = false;
        race.assignPlayerName = false;
    });
    scene.Frames(1);
    // The object keeps its template's name, so the expected text can be built from it, such as
    // "Template Opponent A".
    for (Statistics* racer : scene.Racers()) EXPECT_EQ(racer->racerDetails.racerName, "Template " + racer->gameObject().name);
}

TEST(RaceManagerSpawning, RunningOutOfNamesIsReportedAndTheRestOfTheSetUpStillRuns) {
    engine::LogCapture log;
    RaceManagerScene scene([](RaceManager& race) {
        // One name for three opponents: one is called Ann, and the other two keep their template
        // names and cause one log entry each. The check doesn't depend on which one gets the name.
        race.opponentNamesList = {"Ann"};
        race.aiDifficulty = RaceManager::AiDifficulty::Hard;
    });
    scene.Frames(1);
    int named = 0;
    for (Statistics* racer : scene.Racers()) {
        if (racer == scene.Player()) continue;
        if (racer->racerDetails.racerName == "Ann") ++named;
        else EXPECT_EQ(racer->racerDetails.racerName, "Template " + racer->gameObject().name);
        // Difficulty is checked on named and unnamed racers alike, since a missing name must not
        // cut short the rest of a racer's set-up.
        EXPECT_EQ(racer->GetComponent<OpponentControl>()->difficulty, RaceManager::AiDifficulty::Hard);
    }
    EXPECT_EQ(named, 1);
    EXPECT_EQ(log.Count("no racer name left"), 2);
    EXPECT_TRUE(scene.RunUntilStarted()) << "the countdown still runs";
}

TEST(RaceManagerSpawning, GivesEveryAiRacerTheRaceDifficulty) {
    struct Case {
        RaceManager::AiDifficulty race, expected;
    };
    using D = RaceManager::AiDifficulty;
    // Easy and Hard reach the racers unchanged, while a Custom race gives them Meduim. The player
    // has no OpponentControl and is passed over below.
    for (const Case c : {Case{D::Easy, D::Easy}, Case{D::Hard, D::Hard}, Case{D::Custom, D::Meduim}}) {
        RaceManagerScene scene([&](RaceManager& race) { race.aiDifficulty = c.race; });
        scene.Frames(1);
        for (Statistics* racer : scene.Racers())
            if (auto* ai = racer->GetComponent<OpponentControl>()) { EXPECT_EQ(ai->difficulty, c.expected); }
    }
}

TEST(RaceManagerSpawning, GivesMarkersToRacersAsConfigured) {
    struct Case {
        bool pointers, names;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        RaceManagerScene scene([&](RaceManager& race) {
            race.showRacerPointers = c.pointers;
            race.showRacerNames = c.names;
        });
        // The marker templates live in the asset scene, which never starts, so the searches below
        // find the spawned copies and not the templates. They can be set after construction
        // because markers are made on the first frame.
        engine::GameObject& pointer = scene.assets.CreateGameObject("Pointer");
        pointer.AddComponent<RacerPointer>();
        engine::GameObject& tag = scene.assets.CreateGameObject("Name Tag");
        tag.AddComponent<RacerName>();
        scene.race->playerPointer = &pointer;
        scene.race->opponentPointer = &pointer;
        scene.race->racerName = &tag;
        scene.Frames(1);

        std::set<const engine::Transform*> pointed, tagged;
        for (RacerPointer* p : engine::FindObjectsOfType<RacerPointer>()) pointed.insert(p->target.Get());
        for (RacerName* n : engine::FindObjectsOfType<RacerName>()) {
            tagged.insert(n->target.Get());
            EXPECT_EQ(n->transform().parent(), n->target.Get()) << "the tag rides along with its racer";
        }
        std::set<const engine::Transform*> all, opponents;
        for (Statistics* racer : scene.Racers()) {
            all.insert(&racer->transform());
            if (racer != scene.Player()) opponents.insert(&racer->transform());
        }
        // Pointers go to every racer, the player included, while name tags go to opponents alone.
        // With a switch off, its set must be empty even though the template is set.
        EXPECT_EQ(pointed, c.pointers ? all : std::set<const engine::Transform*>{});
        EXPECT_EQ(tagged, c.names ? opponents : std::set<const engine::Transform*>{});
    }
}

TEST(RaceManagerSpawning, MarkerTemplateWithoutItsComponentIsReported) {
    engine::LogCapture log;
    RaceManagerScene scene([](RaceManager& race) { race.totalRacers = 1; });
    engine::GameObject& plain = scene.assets.CreateGameObject("Plain Marker");
    // The copy is still made from a template without RacerPointer, but it has no target to follow,
    // hence the log entry.
    scene.race->playerPointer = &plain;
    scene.Frames(1);
    EXPECT_TRUE(log.Contains("RaceManager: the marker template 'Plain Marker' has no RacerPointer component; its copy follows no racer"));
}

TEST(RaceManagerSpawning, LoadsRacerNamesLineByLineKeepingEmptyLines) {
    // Declared before the scene, the directory outlives it; the scene's destructor resets the
    // content root.
    engine::content_test::ContentDir dir;
    dir.Write("RacerNames.txt", "Ann\n\nBob\r\nCat\n");
    RaceManagerScene scene([](RaceManager& race) { race.opponentNamesList.clear(); });
    scene.race->LoadRacerNames();
    // The blank second line stays as an empty name, the carriage return after Bob is dropped, and
    // the final line break adds no further entry. The raw text is kept unchanged in opponentNames.
    EXPECT_EQ(scene.race->opponentNamesList, (std::vector<std::string>{"Ann", "", "Bob", "Cat"}));
    EXPECT_EQ(scene.race->opponentNames, "Ann\n\nBob\r\nCat\n");
}

TEST(RaceManagerSpawning, SpawnedRacersAreNamedFromTheNamesResourceWhenTheListIsEmpty) {
    engine::content_test::ContentDir dir;
    dir.Write("RacerNames.txt", "Ann\nBob\nCat\nDan\n");
    // An empty list makes the manager load the resource by itself. Three of the four names are
    // handed out, which leaves one in the list.
    RaceManagerScene scene([](RaceManager& race) { race.opponentNamesList.clear(); });
    scene.Frames(1);
    std::set<std::string> names;
    for (Statistics* racer : scene.Racers())
        if (racer != scene.Player()) names.insert(racer->racerDetails.racerName);
    EXPECT_EQ(names.size(), 3u);
    for (const std::string& n : names) EXPECT_TRUE(n == "Ann" || n == "Bob" || n == "Cat" || n == "Dan") << n;
    EXPECT_EQ(scene.race->opponentNamesList.size(), 1u);
}

TEST(RaceManagerSpawning, MissingNamesResourceIsReported) {
    engine::LogCapture log;
    engine::content_test::ContentDir dir;
    RaceManagerScene scene([](RaceManager& race) {
        race.opponentNamesList.clear();
        // Naming is switched off, yet the missing resource is still reported: loading depends on
        // the empty list and not on this switch.
        race.assignAiRacerNames = false;
    });
    scene.Frames(1);
    EXPECT_TRUE(log.Contains("Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder."));
    EXPECT_TRUE(scene.race->opponentNamesList.empty());
}

TEST(RaceManagerSpawning, WithoutPlayerVehicleNothingIsSpawned) {
    engine::LogCapture log;
    RaceManagerScene scene([](RaceManager& race) { race.playerCar.Reset(); });
    // Six seconds are 300 frames. Without a player vehicle the race stays in the StartingGrid
    // state however long it runs.
    scene.RunFor(6);
    EXPECT_TRUE(log.Contains("Please add a player vehicle!"));
    EXPECT_TRUE(scene.Racers().empty());
    EXPECT_FALSE(scene.race->raceStarted);
    EXPECT_EQ(scene.race->_raceState, RaceManager::RaceState::StartingGrid);
}

TEST(RaceManagerSpawning, GridWithoutSlotsIsReported) {
    engine::LogCapture log;
    RaceManagerScene scene(RaceManagerScene::Options{.gridSlots = 0}, {});
    scene.Frames(1);
    EXPECT_TRUE(log.Contains("RaceManager: the starting grid 'Grid' has no slots; add child objects to its SpawnpointContainer, one per racer"));
    EXPECT_TRUE(scene.Racers().empty());
}

TEST(RaceManagerSpawning, StartingGridWaitsForItsStartControl) {
    RaceManagerScene scene([](RaceManager& race) { race.showStartingGrid = true; });
    // The scene has no countdown delay, so after 3 s it is the starting grid display that holds
    // the race back.
    scene.RunFor(3);
    EXPECT_EQ(EnabledCamera(*scene.cameras), "StartingGrid");
    EXPECT_EQ(scene.race->_raceState, RaceManager::RaceState::StartingGrid);
    EXPECT_FALSE(scene.race->raceStarted);
    // This call starts the countdown. The state changes to Racing at once, while raceStarted
    // follows when the racers are released, so the two must not be taken for the same thing.
    scene.ui->StartCountDown(0);
    EXPECT_EQ(scene.race->_raceState, RaceManager::RaceState::Racing);
    EXPECT_TRUE(scene.RunUntilStarted());
}

TEST(RaceManagerSpawning, SceneWithoutRouteOrGridIsReported) {
    engine::LogCapture log;
    engine::World world;
    // Added outside a batch, the manager wakes straight away, so the three reports about the scene
    // are there before any frame has run. The player vehicle is looked at when spawning, one frame
    // later.
    world.activeScene().CreateGameObject("Race Manager").AddComponent<RaceManager>();
    EXPECT_TRUE(log.Contains("RaceManager 'Race Manager': the scene has no route; add an object with a WaypointCircuit"));
    EXPECT_TRUE(log.Contains(
        "RaceManager 'Race Manager': the scene has no starting grid; add an object with a SpawnpointContainer whose children are the grid slots"));
    EXPECT_TRUE(log.Contains("RaceManager 'Race Manager': the scene has no CheckpointContainer; add one (it may have no checkpoints)"));
    world.Tick(kTick);
    EXPECT_TRUE(log.Contains("Please add a player vehicle!"));
}

}  // namespace
}  // namespace Velrun::test

/*
 * Drives scene changes through SceneManager with JSON written to a content directory, and checks
 * when a switch takes effect, what a failed load reports and what survives. The fixture registers
 * the component types, writes a project file and two scenes, then initialises the manager on its
 * World; tests that need Race.json write it themselves. Control alternates between a load request
 * and World::Tick, because queued and background loads switch inside a frame, while LoadSceneNow
 * has switched by the time it returns. Probes and the switcher append to one shared journal, so
 * its entries give the order of the callbacks.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/content/content_dir.h"
#include "tests/engine/content/test_components.h"

namespace engine::content_test {
namespace {

// Joins the JSON by plain concatenation, so neither argument may contain quotes or backslashes.
// The name is that of the object, not of the scene: CarMenu.json holds an object called Menu,
// while the loaded scene is named CarMenu.
std::string OneObjectScene(std::string_view name, std::string_view component = "Probe") {
    return R"({ "objects": [ { "name": ")" + std::string(name) + R"(", "components": [ { "type": ")" + std::string(component) + R"(" } ] } ] })";
}

// A scene of many objects, so that reading and parsing take a while.
std::string LargeScene(int objects) {
    // The array stays open until the return. Each filler brings its own leading comma, so zero
    // fillers still give valid JSON.
    std::string text = R"({ "objects": [ { "name": "Arrived", "components": [ { "type": "Probe" } ] })";
    for (int i = 0; i < objects; ++i)
        text += R"(, { "name": "Filler )" + std::to_string(i) + R"(", "transform": { "position": [1.5, 2.5, 3.5], "rotation": [10, 20, 30] } })";
    return text + "] }";
}

// Records what it sees of the frame in which it asks for a scene change.
class SceneSwitcher : public Behaviour {
    ENGINE_COMPONENT(SceneSwitcher)
public:
    // Must be set before a switcher runs, as the callbacks dereference it without a check.
    static inline std::vector<std::string>* journal = nullptr;
    std::string next;
    void Update() override {
        // An empty name means there is nothing to ask for, so each assignment to next leads to one
        // request.
        if (next.empty()) return;
        // The view points into next, so the string may be cleared only after this call has
        // returned.
        SceneManager::LoadScene(std::string_view(next));
        next.clear();
        journal->push_back("asked while " + SceneManager::GetActiveScene().name() + " is active");
    }
    void LateUpdate() override { journal->push_back("LateUpdate in " + SceneManager::GetActiveScene().name()); }
    void OnDestroy() override { journal->push_back("OnDestroy"); }
};

struct SceneLoading : ::testing::Test {
    // Registration and the journal pointers come before any load, since loading a scene creates
    // its probes and wakes them.
    void SetUp() override {
        RegisterTestTypes();
        Probe::journal = &journal;
        SceneSwitcher::journal = &journal;
        // Race is listed here without a scene file; one test relies on the file being absent.
        dir.Write("project.json", TestProject(R"("Splash", "CarMenu", "Race")"));
        dir.Write("scenes/Splash.json", OneObjectScene("Splash Screen"));
        dir.Write("scenes/CarMenu.json", OneObjectScene("Menu"));
        ASSERT_TRUE(SceneManager::Initialise(world, dir.Path()));
    }
    // The pointers are static and outlive the fixture. The journal is also declared after the
    // world and so destroyed before it, which would leave them dangling during the world's own
    // teardown.
    void TearDown() override {
        Probe::journal = nullptr;
        SceneSwitcher::journal = nullptr;
    }

    // Frames until the operation reports the given progress; parsing runs on its own
    // thread, so the loop yields between frames (bounded, so a stuck load fails).
    void TickUntil(const AsyncOperation& op, float progress, std::vector<float>& seen) {
        // The isDone test ends the wait for a load that fails below the target. The bound of 20000
        // rounds at 500 microseconds each allows at least 10 seconds.
        for (int i = 0; i < 20000 && op.progress() < progress && !op.isDone(); ++i) {
            world.Tick(0.02f);
            seen.push_back(op.progress());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    World world;
    ContentDir dir;
    std::vector<std::string> journal;
};

TEST_F(SceneLoading, BuildListComesFromTheProjectFile) {
    EXPECT_EQ(SceneManager::BuildList(), (std::vector<std::string>{"Splash", "CarMenu", "Race"}));
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    EXPECT_EQ(SceneManager::SceneNameByIndex(1), "CarMenu");
    // An index on either side of 0..2 gives an empty name.
    EXPECT_EQ(SceneManager::SceneNameByIndex(3), "");
    EXPECT_EQ(SceneManager::SceneNameByIndex(-1), "");
    EXPECT_EQ(SceneManager::BuildIndexOf("Race"), 2);
    // Names are matched with case, and -1 stands for a name that is not listed.
    EXPECT_EQ(SceneManager::BuildIndexOf("race"), -1);
    EXPECT_EQ(world.time.fixedDeltaTime, 0.02f);
    EXPECT_EQ(world.settings.NameToLayer("IgnoreCollision"), 8);
}

TEST_F(SceneLoading, ByIndexAndByNameSwitchAtTheEndOfTheFrame) {
    world.activeScene().CreateGameObject("Switcher").AddComponent<SceneSwitcher>().next = "CarMenu";
    world.Tick(0.02f);
    // The request made in Update leaves the old scene active through LateUpdate. Only then is it
    // torn down, and the probe of the new scene wakes after that, still within the same Tick.
    EXPECT_EQ(journal, (std::vector<std::string>{"asked while Untitled is active", "LateUpdate in Untitled", "OnDestroy", "Menu.Probe"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "CarMenu");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);

    // A request made between frames waits for the next Tick in the same way.
    SceneManager::LoadScene(0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "CarMenu");
    world.Tick(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Splash");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    EXPECT_NE(SceneManager::GetActiveScene().Find("Splash Screen"), nullptr);
}

TEST_F(SceneLoading, UnknownSceneIsLoggedByNameAndTheCurrentSceneGoesOn) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("CarMenu"));
    // Kept as a pointer so that the later comparison tells the same object from a reloaded one of
    // the same name.
    GameObject* menu = SceneManager::GetActiveScene().Find("Menu");
    LogCapture log;
    SceneManager::LoadScene("Garage");
    SceneManager::LoadScene(7);
    EXPECT_FALSE(SceneManager::LoadSceneNow("Race"));  // listed, but there is no file
    // Even for an unknown name the caller gets an operation to inspect rather than null; it ends
    // with an error and progress 0.
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Garage");
    world.Tick(0.02f);
    EXPECT_EQ(SceneManager::GetActiveScene().Find("Menu"), menu);
    ASSERT_EQ(log.Entries().size(), 4u);
    EXPECT_NE(log.Entries()[0].text.find("scene 'Garage' is not in the build list"), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[1].text.find("scene index 7 is not in the build list (0..2)"), std::string::npos) << log.Entries()[1].text;
    EXPECT_NE(log.Entries()[2].text.find("Race.json: cannot open the file"), std::string::npos) << log.Entries()[2].text;
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->isDone());
    ASSERT_TRUE(op->error().has_value());
    EXPECT_EQ(op->progress(), 0);
}

TEST_F(SceneLoading, BackgroundLoadRisesToOneAndSwitchesDuringATickOnTheMainThread) {
    dir.Write("scenes/Race.json", LargeScene(3000));
    ASSERT_TRUE(SceneManager::LoadSceneNow("CarMenu"));
    Probe::survivingValue = 0;
    Handle<GameObject> menuObject(SceneManager::GetActiveScene().Find("Menu"));
    Probe::survivingValue = 17;
    // A default id belongs to no thread, so the later comparison can pass only if a probe of the
    // new scene has woken.
    Probe::awakeThread = {};

    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(2);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->sceneName(), "Race");
    // Set before the first Tick, so that the switch cannot happen during the wait. Progress then
    // stops at 0.9 until activation is allowed.
    op->allowSceneActivation = false;
    std::vector<float> seen{op->progress()};
    TickUntil(*op, 0.9f, seen);
    ASSERT_FLOAT_EQ(op->progress(), 0.9f);
    // Parsed, but held back: the menu keeps running.
    for (int i = 0; i < 3; ++i) world.Tick(0.02f);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_TRUE(menuObject);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "CarMenu");

    op->allowSceneActivation = true;
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "CarMenu");  // nothing happens outside a frame
    // One Tick is enough, because the file was already parsed while activation was held back.
    world.Tick(0.02f);
    seen.push_back(op->progress());
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->error().has_value());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Race");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 2);
    // The 3000 fillers plus the one object named Arrived.
    EXPECT_EQ(SceneManager::GetActiveScene().objectCount(), 3001u);
    // Components wake on the thread that calls Tick, not on the one that parses.
    EXPECT_EQ(Probe::awakeThread, std::this_thread::get_id());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress went down";
    // Only the class-wide value outlives the scene change.
    EXPECT_EQ(Probe::survivingValue, 17);
    EXPECT_FALSE(menuObject);
}

TEST_F(SceneLoading, BackgroundLoadOfABrokenFileFailsWithoutLeavingTheScene) {
    // Well-formed JSON, but Probe reflects no field called speed, so the failure lies in the
    // content. The text has no line break, hence the line number 1 expected in the error.
    dir.Write("scenes/Race.json", R"({ "objects": [ { "name": "Bad", "components": [ { "type": "Probe", "speed": 1 } ] } ] })");
    ASSERT_TRUE(SceneManager::LoadSceneNow("CarMenu"));
    LogCapture log;
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Race");
    std::vector<float> seen;
    TickUntil(*op, 1.0f, seen);
    EXPECT_TRUE(op->isDone());
    ASSERT_TRUE(op->error().has_value());
    EXPECT_NE(op->error()->ToString().find("Race.json:1:"), std::string::npos) << op->error()->ToString();
    EXPECT_TRUE(log.Contains("unknown field 'speed'"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "CarMenu");
    EXPECT_NE(SceneManager::GetActiveScene().Find("Menu"), nullptr);
}

// The order applies across the whole file rather than object by object: A is listed first, yet its
// probes wake after the EarlyProbe of C, a child of B.
TEST_F(SceneLoading, ObjectsCreatedTogetherWakeInExecutionOrder) {
    dir.Write("scenes/Race.json", R"({ "objects": [
      { "name": "A", "components": [ { "type": "LateProbe" }, { "type": "Probe" } ] },
      { "name": "B", "components": [ { "type": "EarlyProbe" } ],
        "children": [ { "name": "C", "components": [ { "type": "LateProbe" }, { "type": "EarlyProbe" } ] } ] }
    ] })");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Race"));
    // EarlyProbe (-10), then Probe (0), then LateProbe (10); ties in file order.
    EXPECT_EQ(journal, (std::vector<std::string>{"B.EarlyProbe", "C.EarlyProbe", "A.Probe", "A.LateProbe", "C.LateProbe"}));
}

// Uses its own World and directory, because the fixture's SetUp insists on a project file that
// loads.
TEST(SceneManagerSetUp, BrokenProjectFileIsLoggedAndChangesNothing) {
    World world;
    ContentDir dir;
    // Only buildList is missing. The timestep and layers are readable, so comparing them with the
    // earlier copy checks that a rejected file is not applied in part.
    dir.Write("project.json", R"({ "layers": {"Default": 0}, "tags": ["Untagged"], "fixedTimestep": 0.01, "queriesHitTriggers": false })");
    const ProjectSettings before = world.settings;
    LogCapture log;
    EXPECT_FALSE(SceneManager::Initialise(world, dir.Path()));
    EXPECT_TRUE(log.Contains("project.json"));
    EXPECT_TRUE(log.Contains("\"buildList\" is missing"));
    EXPECT_EQ(world.settings.fixedTimestep, before.fixedTimestep);
    EXPECT_EQ(world.settings.layers, before.layers);
}

}  // namespace
}  // namespace engine::content_test

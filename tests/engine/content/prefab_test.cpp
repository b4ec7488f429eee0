/*
 * Loads templates and text from files in a temporary folder and checks what Resources hands back.
 * A template is built once, served again by its path and kept in a scene that does not run;
 * Instantiate or a "prefab" entry in a scene file makes a copy that wakes. Identity is the main
 * concern: references inside a copy must reach the copy's own parts, while a field naming a
 * template holds the template itself. The text tests need no World, just a content root.
 */
#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/content/content_dir.h"
#include "tests/engine/content/test_components.h"

namespace engine::content_test {
namespace {

// A bike whose root component points at the bike's own wheel, and at the wheel's
// component, so that a copy must point at its own wheel.
constexpr const char* kBike = R"({
  "root": { "name": "Bike", "tag": "Player",
    "components": [ { "type": "Everything", "point": "Bike/Wheel", "peer": {"id": "wheel"}, "count": 2 } ],
    "children": [ { "name": "Wheel", "id": "wheel", "transform": { "position": [0, 0.5, 1] },
                    "components": [ { "type": "Everything", "target": "Bike" } ] } ] }
})";

// The folder is declared after the World, so it is destroyed first, clearing the content root
// while the World still exists. SetUp writes the project before Initialise reads it, but no Garage
// scene; a test that loads Garage must write that file itself.
struct Prefabs : ::testing::Test {
    void SetUp() override {
        RegisterTestTypes();
        dir.Write("project.json", TestProject(R"("Garage")"));
        dir.Write("PlayerVehicles/Bike.json", kBike);
        dir.Write("PlayerVehicles/Car.json", R"({ "root": { "name": "Car" } })");
        dir.Write("PlayerVehicles/notes.txt", "not a template");
        ASSERT_TRUE(SceneManager::Initialise(world, dir.Path()));
    }
    World world;
    ContentDir dir;
};

TEST_F(Prefabs, TemplateIsLoadedOnceAndNeverWakes) {
    GameObject* bike = Resources::Load<GameObject>("PlayerVehicles/Bike");
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("PlayerVehicles/Bike"), bike);
    EXPECT_EQ(Resources::Load<Everything>("PlayerVehicles/Bike"), bike->GetComponent<Everything>());
    EXPECT_EQ(bike->tag, "Player");
    // The template lives apart from the active scene, in one that is not running. That is why
    // ticking the World below leaves its awakeCount at 0.
    EXPECT_NE(&bike->scene(), &world.activeScene());
    EXPECT_FALSE(bike->scene().running());
    EXPECT_EQ(bike->GetComponent<Everything>()->awakeCount, 0);
    world.Tick(0.02f);
    EXPECT_EQ(bike->GetComponent<Everything>()->awakeCount, 0);
    EXPECT_EQ(Resources::PrefabPathOf(*bike), "PlayerVehicles/Bike");
}

TEST_F(Prefabs, InstanceReferencesPointAtTheInstanceNotTheTemplate) {
    GameObject* bike = Resources::Load<GameObject>("PlayerVehicles/Bike");
    ASSERT_NE(bike, nullptr);
    GameObject& copy = Instantiate(*bike, {10, 0, 0}, kQuatIdentity);
    EXPECT_EQ(copy.name, "Bike(Clone)");
    Transform* wheel = copy.transform().Find("Wheel");
    ASSERT_NE(wheel, nullptr);
    auto* e = copy.GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 2);
    // Copying has to map these handles from the template's parts to the copy's. Looking the names
    // up again would not do: the wheel's target was written as "Bike", but the copy's root is now
    // called Bike(Clone).
    EXPECT_EQ(e->point.Get(), wheel);
    EXPECT_EQ(e->peer.Get(), wheel->gameObject().GetComponent<Everything>());
    EXPECT_EQ(wheel->gameObject().GetComponent<Everything>()->target.Get(), &copy);
    EXPECT_EQ(e->awakeCount, 1);
    // The template keeps pointing at its own wheel.
    EXPECT_EQ(bike->GetComponent<Everything>()->point.Get(), bike->transform().Find("Wheel"));
}

TEST_F(Prefabs, SceneReferencesTemplatesAndPlacesCopiesOfThem) {
    dir.Write("scenes/Garage.json", R"({ "objects": [
      { "name": "Spawner", "components": [ { "type": "Everything", "target": {"prefab": "PlayerVehicles/Bike"} } ] },
      { "prefab": "PlayerVehicles/Bike", "transform": { "position": [5, 0, 0] },
        "children": [ { "name": "Rider" } ],
        "components": [ { "type": "Probe" } ] },
      { "prefab": "PlayerVehicles/Bike", "name": "Parked", "tag": "Untagged" },
      { "name": "Watcher", "components": [ { "type": "Everything", "point": "Bike/Wheel" } ] }
    ] })");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Garage"));
    Scene& scene = SceneManager::GetActiveScene();
    GameObject* bike = Resources::Load<GameObject>("PlayerVehicles/Bike");
    EXPECT_EQ(scene.Find("Spawner")->GetComponent<Everything>()->target.Get(), bike);

    GameObject* placed = scene.Find("Bike");
    ASSERT_NE(placed, nullptr);
    // This entry gives no tag, so Player comes from the template, and the entry's child and Probe
    // are added to what the template has. For Parked, below, the entry's own name and tag replace
    // the template's.
    EXPECT_EQ(placed->tag, "Player");
    EXPECT_EQ(placed->transform().position(), Vec3(5, 0, 0));
    EXPECT_NE(placed->GetComponent<Probe>(), nullptr);
    EXPECT_NE(placed->transform().Find("Rider"), nullptr);
    Transform* placedWheel = placed->transform().Find("Wheel");
    ASSERT_NE(placedWheel, nullptr);
    EXPECT_EQ(placed->GetComponent<Everything>()->point.Get(), placedWheel);
    EXPECT_EQ(placed->GetComponent<Everything>()->awakeCount, 1);
    // Paths reach into copies; the first root of the name wins.
    EXPECT_EQ(scene.Find("Watcher")->GetComponent<Everything>()->point.Get(), placedWheel);
    GameObject* parked = scene.Find("Parked");
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->tag, "Untagged");
}

TEST_F(Prefabs, MissingTemplateIsNullWithTheReasonLogged) {
    LogCapture log;
    EXPECT_EQ(Resources::Load<GameObject>("PlayerVehicles/Tank"), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.Entries()[0].text.find("template 'PlayerVehicles/Tank' not found"), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[0].text.find("Tank.json"), std::string::npos);
    // A parent step, an absolute path, an empty folder name and an empty path give the same result
    // as a missing template: null and one log entry. Clearing first keeps the counts apart.
    for (const char* bad : {"../Bike", "/etc/Bike", "PlayerVehicles//Bike", ""}) {
        log.Clear();
        EXPECT_EQ(Resources::Load<GameObject>(bad), nullptr) << bad;
        EXPECT_EQ(log.Entries().size(), 1u) << bad;
    }
}

TEST_F(Prefabs, FolderListsItsTemplatesInNameOrder) {
    // notes.txt is in the same folder and must be left out. The names keep the folder and drop
    // .json, so they can be passed straight to Load.
    EXPECT_EQ(Resources::ListPrefabs("PlayerVehicles"), (std::vector<std::string>{"PlayerVehicles/Bike", "PlayerVehicles/Car"}));
    const std::vector<GameObject*> all = Resources::LoadAll("PlayerVehicles/");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "Bike");
    EXPECT_EQ(all[1]->name, "Car");
    EXPECT_TRUE(Resources::ListPrefabs("Nowhere").empty());
}

TEST_F(Prefabs, UnloadingDestroysTemplatesAndHandlesReadAbsent) {
    // The handle can still be asked after its object is gone, which a raw pointer could not. The
    // Load after UnloadAll has to build the template again from the file.
    Handle<GameObject> bike(Resources::Load<GameObject>("PlayerVehicles/Bike"));
    ASSERT_TRUE(bike);
    Resources::UnloadAll();
    EXPECT_FALSE(bike);
    EXPECT_NE(Resources::Load<GameObject>("PlayerVehicles/Bike"), nullptr);
}

TEST(TextResources, NameResolvesToTxtThenJsonAndMissingIsQuiet) {
    ContentDir dir;
    dir.Write("RacerNames.txt", "Ann\n\nBo\n");
    dir.Write("Tuning.json", "{}");
    dir.Write("Both.txt", "text");
    dir.Write("Both.json", "json");
    EXPECT_EQ(Resources::LoadText("RacerNames"), "Ann\n\nBo\n");
    EXPECT_EQ(Resources::LoadText("RacerNames.txt"), "Ann\n\nBo\n");
    EXPECT_EQ(Resources::LoadText("Tuning"), "{}");
    EXPECT_EQ(Resources::LoadText("Both"), "text");
    // Capture starts after the successful loads. Unlike a missing template, a missing text is
    // reported by nullopt alone, with no log entry.
    LogCapture log;
    EXPECT_EQ(Resources::LoadText("Nobody"), std::nullopt);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(TextResources, ContentRootComesFromTheSetterThenTheEnvironment) {
    ContentDir a;
    a.Write("Which.txt", "setter");
    ContentDir b;
    b.Write("Which.txt", "environment");
    const char* old = std::getenv("VELRUN_CONTENT_DIR");
    // The value is copied before setenv runs, because changing the environment may invalidate the
    // pointer that getenv returned.
    const std::string saved = old != nullptr ? old : "";
    setenv("VELRUN_CONTENT_DIR", b.Path().c_str(), 1);
    // Constructing b moved the root to b, so it must be set back to a for the setter and the
    // variable to disagree.
    Resources::SetContentRoot(a.Path());
    EXPECT_EQ(Resources::LoadText("Which"), "setter");
    Resources::SetContentRoot({});
    EXPECT_EQ(Resources::ContentRoot(), b.Path());
    EXPECT_EQ(Resources::LoadText("Which"), "environment");
    // With neither setter nor variable, the root falls back to the macro of the same name, which
    // is fixed when the tests are built.
    unsetenv("VELRUN_CONTENT_DIR");
    EXPECT_EQ(Resources::ContentRoot(), std::filesystem::path(VELRUN_CONTENT_DIR));
    if (old != nullptr) setenv("VELRUN_CONTENT_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace engine::content_test

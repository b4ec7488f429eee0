/*
 * Reads project files and checks the settings that come out, first from the shipped content and
 * then from small files written for one rule at a time. A good file must give the expected layers,
 * tags, time step and collision pairs. A bad one must give an error with file name and line, and
 * leave the caller's settings untouched. The demo scene is also loaded and run, so the shipped
 * project and scene are tested together.
 */
#include <gtest/gtest.h>

#include "engine/content/project_file.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "tests/engine/content/content_dir.h"

namespace engine::content_test {
namespace {

const std::filesystem::path kShippedContent = VELRUN_CONTENT_DIR;

TEST(ProjectFile, ShippedSettingsKeepIgnoreCollisionOffTheRacersButOnTheTrack) {
    ProjectSettings s;
    Result<> r = LoadProjectSettings(kShippedContent / "project.json", s);
    ASSERT_TRUE(r.ok()) << r.error->ToString();
    const int ignore = s.NameToLayer("IgnoreCollision");
    const int track = s.NameToLayer("Track");
    const int def = s.NameToLayer("Default");
    EXPECT_EQ(ignore, 8);
    EXPECT_EQ(def, 0);
    ASSERT_GE(track, 0);
    // Both argument orders are checked because the answer must not depend on which layer is named
    // first. IgnoreCollision does not collide with itself either.
    EXPECT_FALSE(s.LayersCollide(ignore, def));
    EXPECT_FALSE(s.LayersCollide(def, ignore));
    EXPECT_FALSE(s.LayersCollide(ignore, ignore));
    EXPECT_TRUE(s.LayersCollide(ignore, track));
    EXPECT_TRUE(s.LayersCollide(def, def));
    EXPECT_TRUE(s.LayersCollide(def, track));
    for (const char* tag : {"Untagged", "Player", "FinishLine", "Finish", "MainCamera", "Respawn"}) EXPECT_TRUE(s.HasTag(tag)) << tag;
    EXPECT_EQ(s.fixedTimestep, 0.02f);
    EXPECT_FALSE(s.queriesHitTriggers);
}

TEST(ProjectFile, ShippedDemoSceneLoadsByName) {
    World world;
    ASSERT_TRUE(SceneManager::Initialise(world, kShippedContent));
    ASSERT_TRUE(SceneManager::LoadSceneNow("Demo"));
    Scene& demo = SceneManager::GetActiveScene();
    EXPECT_EQ(demo.name(), "Demo");
    GameObject* tower = demo.Find("Tower");
    ASSERT_NE(tower, nullptr);
    Transform* top = tower->transform().Find("Floor 1/Floor 2");
    ASSERT_NE(top, nullptr);
    // This is the position in the world, added up through the parent floors, so it is compared
    // with a small tolerance.
    EXPECT_NEAR(top->position().y, 6, 1e-4);
    EXPECT_EQ(demo.FindWithTag("MainCamera")->name, "Main Camera");
    world.RunFor(0.1f, 0.02f);
    // No ContentDir is used here whose destructor would clear the root, so it is cleared by hand
    // for the tests that follow.
    Resources::SetContentRoot({});
}

TEST(ProjectFile, CollisionListsMustAgreeForAPairToCollide) {
    ContentDir dir;
    dir.Write("project.json", R"({
      "layers": {"Default": 0, "A": 1, "B": 2, "C": 3},
      "collidesOnlyWith": {"A": ["B", "A"], "B": ["C"]},
      "tags": ["Untagged"], "fixedTimestep": 0.01, "queriesHitTriggers": true, "buildList": [],
      "executionOrder": {"RaceManager": -100}
    })");
    Result<ProjectFile> p = LoadProjectFile(dir.Path() / "project.json");
    ASSERT_TRUE(p.ok()) << p.error->ToString();
    const ProjectSettings& s = p.value.settings;
    // A pair collides when neither side's list leaves the other out, and a layer without a list
    // accepts the rest. So 2 and 3 collide, as B lists C and C has no list, while 0 and 1 do not,
    // as A's list lacks Default.
    EXPECT_TRUE(s.LayersCollide(1, 1));
    EXPECT_FALSE(s.LayersCollide(1, 2));  // A lists B, but B does not list A
    EXPECT_TRUE(s.LayersCollide(2, 3));
    EXPECT_FALSE(s.LayersCollide(0, 1));
    EXPECT_TRUE(s.LayersCollide(0, 3));
    EXPECT_EQ(s.NameToLayer("Water"), -1);  // the file names every layer in use
    EXPECT_EQ(s.ExecutionOrderOf("RaceManager"), -100);
    EXPECT_EQ(s.fixedTimestep, 0.01f);
    EXPECT_TRUE(s.queriesHitTriggers);
    EXPECT_TRUE(p.value.buildList.empty());
}

struct BadProject {
    const char* what;
    const char* member;  // on line 3, after the defaults
    int line;
    const char* mentions;
};

TEST(ProjectFile, BrokenMembersAreReportedWithLineAndSettingsStayAsTheyWere) {
    // The numeric cases sit just past the limit: slots end at 31, so 32 is the first one too high,
    // and a time step of 0 is the largest that is refused.
    const BadProject cases[] = {
        {"unknown member", R"("layer": {})", 3, "unknown member 'layer'"},
        {"shared slot", R"("layers": {"Default": 0, "Road": 0})", 3, "share slot 0"},
        {"slot out of range", R"("layers": {"Default": 0, "Sky": 32})", 3, "layer 'Sky': the slot must be a whole number 0..31"},
        {"unknown collision layer", R"("collidesOnlyWith": {"Default": ["Track"]})", 3, "unknown layer \"Track\""},
        {"fraction order", R"("executionOrder": {"RaceManager": 1.5})", 3, "execution order of RaceManager"},
        {"no step", R"("fixedTimestep": 0)", 3, "\"fixedTimestep\" must be a number of seconds above 0"},
        {"duplicate scene", R"("buildList": ["Race", "Race"])", 3, "the scene 'Race' is listed twice"},
        {"untagged missing", R"("tags": ["Player"])", 3, "must include \"Untagged\""},
    };
    for (const BadProject& c : cases) {
        ContentDir dir;
        // Of duplicate members the last one counts, so each case replaces one default.
        const std::string text = R"({
  "layers": {"Default": 0}, "tags": ["Untagged"], "fixedTimestep": 0.02, "queriesHitTriggers": false, "buildList": ["Race"],
  )" + std::string(c.member) + R"(
})";
        dir.Write("project.json", text);
        ProjectSettings s;
        // The file's defaults say 0.02, so finding 0.5 after the failure shows that values read
        // before the fault was found were not stored.
        s.fixedTimestep = 0.5f;
        Result<> r = LoadProjectSettings(dir.Path() / "project.json", s);
        ASSERT_FALSE(r.ok()) << c.what;
        const std::string message = r.error->ToString();
        EXPECT_NE(message.find("project.json:" + std::to_string(c.line) + ":"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.mentions), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(s.fixedTimestep, 0.5f) << c.what;
    }
}

}  // namespace
}  // namespace engine::content_test

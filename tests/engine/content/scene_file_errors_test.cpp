/*
 * Feeds faulty scene and template files to the loader and checks both the report and what is left
 * behind. A table of cases fills one scene text with a single fault; loading it must fail with one
 * log entry that names file, line and field, while the running scene carries on unchanged.
 * Separate tests cover faults that pass from a template to the scene using it, templates that
 * contain each other, and a wrong top level.
 */
#include <gtest/gtest.h>

#include "engine/content/scene_file.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/content/content_dir.h"
#include "tests/engine/content/test_components.h"

namespace engine::content_test {
namespace {

// A scene whose object, component type and field lines are filled in per case; the
// field sits on line 8, the type on line 7 and the object's own members on line 5.
std::string BrokenScene(std::string_view objectMembers, std::string_view type, std::string_view field) {
    // The caller's objectMembers must end with a comma, because "components" follows it, while the
    // field text is last in its object and must not. Manager comes second in the list, after
    // Plain, which is why the expected paths begin with /objects/1.
    return std::string(R"({
  "objects": [
    { "name": "Plain" },
    { "name": "Manager",
      )") + std::string(objectMembers) + R"(
      "components": [
        { "type": ")" + std::string(type) + R"(",
          )" + std::string(field) + R"( }
      ],
      "children": [ { "name": "Child" } ]
    }
  ]
}
)";
}

// The first four texts are pointers to literals, so a case can be copied freely. what serves as
// the printed value and, once its spaces are replaced, as the test's name.
struct BrokenCase {
    const char* what;
    const char* objectMembers;
    const char* type;
    const char* field;
    int line;
    std::vector<std::string> mentions;  // besides the file and line
};

// GoogleTest finds this overload by argument type and prints the case's title instead of the raw
// bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenSceneFile : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override { RegisterTestTypes(); }
    World world;
    ContentDir dir;
};

TEST_P(BrokenSceneFile, IsReportedWithFileLineAndFieldAndLeavesTheSceneRunning) {
    const BrokenCase& c = GetParam();
    dir.Write("project.json", TestProject(R"("Broken")"));
    dir.Write("scenes/Broken.json", BrokenScene(c.objectMembers, c.type, c.field));
    ASSERT_TRUE(SceneManager::Initialise(world, dir.Path()));
    GameObject& running = world.activeScene().CreateGameObject("Still Here");
    Scene* before = &world.activeScene();
    // Counted once Still Here exists, so the equality below can hold only if objects built before
    // the fault was found have been destroyed again.
    const std::size_t liveBefore = Object::LiveCount();

    // Capture starts after Initialise, so the single entry must come from the failed load. One
    // fault may not produce a chain of follow-up messages.
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Broken"));
    ASSERT_EQ(log.Entries().size(), 1u);
    const LogEntry& entry = log.Entries()[0];
    EXPECT_EQ(entry.level, LogLevel::Error);
    EXPECT_NE(entry.text.find("Broken.json:" + std::to_string(c.line) + ":"), std::string::npos) << entry.text;
    for (const std::string& m : c.mentions) EXPECT_NE(entry.text.find(m), std::string::npos) << "missing '" << m << "' in: " << entry.text;

    // Nothing of the broken file is left behind, and the old scene goes on.
    EXPECT_EQ(&world.activeScene(), before);
    EXPECT_EQ(world.activeScene().Find("Still Here"), &running);
    EXPECT_EQ(Object::LiveCount(), liveBefore);
    world.Tick(0.02f);
    EXPECT_EQ(world.activeScene().Find("Still Here"), &running);
}

// The syntax case lacks the comma between two members. Plain exists but has no components, so the
// "peer" case fails on the missing component and not on the path. In "laps" the empty first
// element is valid, so the report has to carry index 1, both in the field name and in the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSceneFile,
    ::testing::Values(
        BrokenCase{"syntax", R"("active": true,)", "Everything", R"("count": 1 "speed": 2)", 8, {"JSON syntax error"}},
        BrokenCase{"unknown component", R"("active": true,)", "NoSuchThing", R"("count": 1)", 7, {"unknown component type 'NoSuchThing'", "'Manager'"}},
        BrokenCase{"unknown field", R"("active": true,)", "Everything", R"("totalLap": 3)", 8,
                   {"unknown field 'totalLap'", "Everything on 'Manager'", "/objects/1/components/0/totalLap"}},
        BrokenCase{"wrong type", R"("active": true,)", "Everything", R"("count": "three")", 8,
                   {"field 'count'", "expected a whole number", "Everything on 'Manager'"}},
        BrokenCase{"fraction for a whole number", R"("active": true,)", "Everything", R"("count": 2.5)", 8, {"field 'count'", "whole number"}},
        BrokenCase{"bad enum", R"("active": true,)", "Everything", R"("mode": "Sprnt")", 8,
                   {"field 'mode'", "unknown value 'Sprnt'", "Circuit, Sprint, Drift"}},
        BrokenCase{"bad enum inside a list of structs", R"("active": true,)", "Everything", R"("laps": [ {}, {"mode": 2} ])", 8,
                   {"field 'laps[1].mode'", "/objects/1/components/0/laps/1/mode"}},
        BrokenCase{"dangling path", R"("active": true,)", "Everything", R"("target": "Manager/Nobody")", 8, {"field 'target'", "'Manager/Nobody'"}},
        BrokenCase{"dangling id", R"("active": true,)", "Everything", R"("point": {"id": "ghost"})", 8, {"field 'point'", "id 'ghost'"}},
        BrokenCase{"reference without the component", R"("active": true,)", "Everything", R"("peer": "Plain")", 8,
                   {"field 'peer'", "has no Everything component"}},
        BrokenCase{"missing prefab", R"("active": true,)", "Everything", R"("target": {"prefab": "PlayerVehicles/Missing"})", 8,
                   {"field 'target'", "PlayerVehicles/Missing", "not found"}},
        BrokenCase{"missing asset", R"("active": true,)", "Everything", R"("blob": {"asset": "blobs/none.txt"})", 8,
                   {"field 'blob'", "blobs/none.txt", "no such blob"}},
        BrokenCase{"unknown tag", R"("tag": "Plyer",)", "Everything", R"("count": 1)", 5, {"object 'Manager'", "unknown tag \"Plyer\"", "Player"}},
        BrokenCase{"unknown layer", R"("layer": "Ground",)", "Everything", R"("count": 1)", 5, {"object 'Manager'", "unknown layer \"Ground\"", "\"Track\""}},
        BrokenCase{"unknown object member", R"("colour": 1,)", "Everything", R"("count": 1)", 5, {"object 'Manager'", "unknown member 'colour'"}},
        BrokenCase{"bad rotation", R"("transform": {"rotation": [1, 2]},)", "Everything", R"("count": 1)", 5, {"object 'Manager'", "rotation", "Euler"}}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
        std::string name = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names, so "bad enum"
        // becomes bad_enum. The titles must stay different after this replacement. The cast is
        // needed because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SceneFile, BrokenPrefabIsReportedThroughTheSceneThatUsesIt) {
    RegisterTestTypes();
    World world;
    ContentDir dir;
    dir.Write("project.json", TestProject(R"("Uses")"));
    dir.Write("PlayerVehicles/Bike.json", R"({
  "root": { "name": "Bike",
    "components": [ { "type": "Everything", "speed": "fast" } ] }
})");
    dir.Write("scenes/Uses.json", R"({ "objects": [ { "name": "Spawner", "components": [ { "type": "Everything", "target": {"prefab": "PlayerVehicles/Bike"} } ] } ] })");
    ASSERT_TRUE(SceneManager::Initialise(world, dir.Path()));
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Uses"));
    ASSERT_EQ(log.Entries().size(), 1u);
    const std::string& text = log.Entries()[0].text;
    // The outer file and field, then the template's own file, line and field.
    EXPECT_NE(text.find("Uses.json:1:"), std::string::npos) << text;
    EXPECT_NE(text.find("field 'target'"), std::string::npos) << text;
    EXPECT_NE(text.find("Bike.json:3:"), std::string::npos) << text;
    EXPECT_NE(text.find("field 'speed'"), std::string::npos) << text;
    // A broken template is not cached: fixing the file fixes the next load.
    dir.Write("PlayerVehicles/Bike.json", R"({ "root": { "name": "Bike" } })");
    // Nothing is unloaded in between, so this passes only if the failed template is read from disk
    // again.
    EXPECT_TRUE(SceneManager::LoadSceneNow("Uses"));
}

TEST(SceneFile, TemplateThatContainsItselfIsAnErrorNotARecursion) {
    RegisterTestTypes();
    World world;
    ContentDir dir;
    // The circle uses both kinds of link: A places a copy of B as a child, and B refers to A
    // through a component field. Following either one loads the other template, so both have to
    // count towards the chain A -> B -> A.
    dir.Write("A.json", R"({ "root": { "name": "A", "children": [ { "prefab": "B" } ] } })");
    dir.Write("B.json", R"({ "root": { "name": "B", "components": [ { "type": "Everything", "target": {"prefab": "A"} } ] } })");
    Result<GameObject*> a = Resources::LoadPrefab("A");
    ASSERT_FALSE(a.ok());
    EXPECT_NE(a.error->ToString().find("template 'A' contains itself: A -> B -> A"), std::string::npos) << a.error->ToString();
}

TEST(SceneFile, TopLevelMustHoldTheObjectsList) {
    World world;
    const ProjectSettings settings;
    // The three texts are valid JSON, so parsing succeeds and the fault is left to BuildScene: a
    // list at the top, a misspelt member, and "objects" holding an object instead of a list.
    for (const char* text : {R"([1, 2])", R"({ "object": [] })", R"({ "objects": {} })"}) {
        Result<JsonDocument> doc = ParseJson("Top.json", text);
        ASSERT_TRUE(doc.ok());
        Result<std::unique_ptr<Scene>> scene = BuildScene(doc.value, "Top", 0, settings);
        ASSERT_FALSE(scene.ok()) << text;
        EXPECT_EQ(scene.error->file, "Top.json");
        EXPECT_EQ(scene.error->line, 1);
    }
}

}  // namespace
}  // namespace engine::content_test

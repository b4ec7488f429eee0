/*
 * Checks that values pass between JSON and live components without change. One scene is written by
 * hand with the various spellings a field accepts and compared with the objects it produces.
 * Another is built in memory, saved, loaded through SceneManager and compared with its source,
 * including references between objects. The last tests call the value reader and writer directly
 * for rotations and colours, where several forms mean the same value and malformed ones must be
 * refused.
 */
#include <gtest/gtest.h>

#include "engine/content/json_values.h"
#include "engine/content/scene_file.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "tests/engine/content/content_dir.h"
#include "tests/engine/content/test_components.h"

namespace engine::content_test {
namespace {

using nlohmann::json;

// Both scene names must be in the project before Initialise reads it, although the scene files are
// written later by the tests. Written comes first, which gives it build index 0.
struct SceneFields : ::testing::Test {
    void SetUp() override {
        RegisterTestTypes();
        dir.Write("project.json", TestProject(R"("Written", "Saved")"));
        dir.Write("blobs/engine.txt", "vroom");
        dir.Write("PlayerVehicles/Bike.json", R"({ "root": { "name": "Bike", "children": [ { "name": "Wheel" } ] } })");
        ASSERT_TRUE(SceneManager::Initialise(world, dir.Path()));
    }
    World world;
    ContentDir dir;
};

// The dot product of two unit quaternions is the cosine of half the angle between the rotations,
// so a size of 1 means they are equal.
void ExpectQuatNear(Quat a, Quat b) {
    // q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ")";
}

TEST_F(SceneFields, EveryKindOfFieldIsReadFromAHandWrittenFile) {
    dir.Write("scenes/Written.json", R"({
  // Comments are allowed.
  "objects": [
    { "name": "Track", "id": "track", "tag": "FinishLine", "layer": "Track", "active": false,
      "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": {"x": 2, "y": 2, "z": 2} },
      "children": [ { "name": "Gate", "children": [ { "name": "Post" } ] } ] },
    { "name": "Racer",
      "components": [ { "type": "Everything", "enabled": false,
        "flag": true, "count": -7, "speed": 12.5, "distance": 1e9, "label": "Zoë \"Z\"",
        "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3}, "v4": [1, 2, 3, 4],
        "rotation": {"euler": [10, 20, 30]}, "tint": "#FF800040", "mode": "Drift",
        "target": {"id": "track"}, "point": "Track/Gate/Post", "peer": "Racer",
        "blob": {"asset": "blobs/engine.txt"},
        "numbers": [3, 1, 2], "modes": ["Sprint", "Circuit"], "points": ["Track", {"id": "track"}, null],
        "laps": [ {"time": 61.5, "number": 1, "mode": "Sprint", "marker": "Track/Gate"}, {} ],
        "best": {"time": 59.25, "marker": {"prefab": "PlayerVehicles/Bike"}} } ] }
  ]
})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Written"));
    Scene& scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "Written");
    EXPECT_EQ(scene.buildIndex(), 0);

    std::vector<GameObject*> all;
    scene.CollectObjects(all, true);
    // Track, Gate, Post and Racer. Track is inactive, and it is still collected together with its
    // children.
    ASSERT_EQ(all.size(), 4u);
    GameObject& track = *all[0];
    EXPECT_EQ(track.tag, "FinishLine");
    EXPECT_EQ(track.layer(), 9);
    EXPECT_FALSE(track.activeSelf());
    EXPECT_EQ(track.transform().localPosition(), Vec3(1, 2, 3));
    ExpectQuatNear(track.transform().localRotation(), Euler(0, 90, 0));
    EXPECT_EQ(track.transform().localScale(), Vec3(2, 2, 2));
    Transform* post = track.transform().Find("Gate/Post");
    ASSERT_NE(post, nullptr);

    auto* e = scene.Find("Racer")->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->enabled());
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, -7);
    EXPECT_EQ(e->speed, 12.5f);
    EXPECT_EQ(e->distance, 1e9);
    EXPECT_EQ(e->label, "Zoë \"Z\"");
    EXPECT_EQ(e->v2, Vec2(1, 2));
    EXPECT_EQ(e->v3, Vec3(1, 2, 3));
    EXPECT_EQ(e->v4, Vec4(1, 2, 3, 4));
    ExpectQuatNear(e->rotation, Euler(10, 20, 30));
    // The eight digits are read as red, green, blue and alpha: FF is 255/255 = 1, 80 is 128/255,
    // 00 is 0 and 40 is 64/255.
    EXPECT_EQ(e->tint, (Color{1, 128 / 255.0f, 0, 64 / 255.0f}));
    EXPECT_EQ(e->mode, Mode::Drift);
    EXPECT_EQ(e->target.Get(), &track);
    EXPECT_EQ(e->point.Get(), post);
    // "Racer" names an object, but the handle wants a component, so the Everything on that object
    // is taken. Here that is the very component being read.
    EXPECT_EQ(e->peer.Get(), e);
    ASSERT_TRUE(e->blob);
    EXPECT_EQ(e->blob.path, "blobs/engine.txt");
    EXPECT_EQ(e->blob->contents, "vroom");
    EXPECT_EQ(e->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(e->modes, (std::vector<Mode>{Mode::Sprint, Mode::Circuit}));
    ASSERT_EQ(e->points.size(), 3u);
    EXPECT_EQ(e->points[0].Get(), &track.transform());
    EXPECT_EQ(e->points[1].Get(), &track.transform());
    EXPECT_FALSE(e->points[2]);
    ASSERT_EQ(e->laps.size(), 2u);
    EXPECT_EQ(e->laps[0].time, 61.5f);
    EXPECT_EQ(e->laps[0].number, 1);
    EXPECT_EQ(e->laps[0].mode, Mode::Sprint);
    // Post's parent is Gate, the object that "Track/Gate" names.
    EXPECT_EQ(e->laps[0].marker.Get(), &post->parent()->gameObject().transform());
    EXPECT_EQ(e->laps[1].time, 0);  // absent members keep their defaults
    EXPECT_FALSE(e->laps[1].marker);
    EXPECT_EQ(e->best.time, 59.25f);
    GameObject* bike = Resources::Load<GameObject>("PlayerVehicles/Bike");
    ASSERT_NE(bike, nullptr);
    // A prefab reference also works for a Transform handle: it gives the root Transform of the
    // shared template, not of a copy.
    EXPECT_EQ(e->best.marker.Get(), &bike->transform());
    // The disabled component still woke with its object.
    EXPECT_EQ(e->awakeCount, 1);
}

TEST_F(SceneFields, SavedSceneLoadsBackWithTheSameValues) {
    // The scene is built in an unstarted scene, as a content tool would.
    Scene source("Tool");
    // These objects belong to source and not to the World, so loading Saved later does not destroy
    // them, and e can still be compared with what was loaded.
    GameObject& track = source.CreateGameObject("Track");
    track.tag = "FinishLine";
    track.SetLayer(8);
    track.SetActive(false);
    track.transform().SetLocalPosition({1, 2, 3});
    track.transform().SetLocalRotation(Euler(5, 10, 15));
    track.transform().SetLocalScale({1, 3, 1});
    GameObject& gate = source.CreateGameObject("Gate", &track.transform());
    GameObject& twin = source.CreateGameObject("Gate", &track.transform());  // same name: paths could not tell them apart
    GameObject& racer = source.CreateGameObject("Racer");
    auto& e = racer.AddComponent<Everything>();
    e.SetEnabled(false);
    e.flag = true;
    e.count = 42;
    // Values such as 0.1 and a third have no exact binary form. They are compared for equality
    // later, so the file has to hold enough digits to restore the same bits.
    e.speed = 0.1f;
    e.distance = 1.0 / 3.0;
    e.label = "line\nbreak";
    e.v2 = {0.5f, -1};
    e.v3 = {1e-7f, 2, 3};
    e.v4 = {4, 3, 2, 1};
    e.rotation = Euler(33, 44, 55);
    e.tint = {0.1f, 0.2f, 0.3f, 0.4f};
    e.mode = Mode::Sprint;
    // The target is the second of two objects with the same path. A saver that wrote "Track/Gate"
    // would bring back the first one, and the check on loadedTwin would fail.
    e.target = &twin;
    e.point = &gate.transform();
    e.peer = &e;
    e.blob.path = "blobs/engine.txt";
    e.blob.asset = Assets::Load<Blob>("blobs/engine.txt");
    e.numbers = {5, 6};
    e.modes = {Mode::Drift};
    e.points = {Handle<Transform>(&twin.transform()), Handle<Transform>()};
    e.laps = {Lap{1.5f, 2, Mode::Drift, Handle<Transform>(&gate.transform())}};
    GameObject* bike = Resources::Load<GameObject>("PlayerVehicles/Bike");
    ASSERT_NE(bike, nullptr);
    e.best = Lap{9, 9, Mode::Sprint, Handle<Transform>(&bike->transform())};

    Result<json> saved = SceneToJson(source, world.settings);
    ASSERT_TRUE(saved.ok()) << saved.error->ToString();
    ASSERT_TRUE(SaveJsonFile(saved.value, dir.Path() / "scenes/Saved.json").ok());
    ASSERT_TRUE(SceneManager::LoadSceneNow("Saved"));

    Scene& loaded = SceneManager::GetActiveScene();
    GameObject* t = loaded.RootObjects()[0];
    EXPECT_EQ(t->name, "Track");
    EXPECT_EQ(t->tag, "FinishLine");
    EXPECT_EQ(t->layer(), 8);
    EXPECT_FALSE(t->activeSelf());
    EXPECT_EQ(t->transform().localPosition(), Vec3(1, 2, 3));
    ExpectQuatNear(t->transform().localRotation(), Euler(5, 10, 15));
    EXPECT_EQ(t->transform().localScale(), Vec3(1, 3, 1));
    ASSERT_EQ(t->transform().childCount(), 2);
    // The two children share a name, so they are told apart by index, which relies on child order
    // surviving the save.
    Transform* loadedGate = t->transform().GetChild(0);
    Transform* loadedTwin = t->transform().GetChild(1);

    auto* r = loaded.Find("Racer")->GetComponent<Everything>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->enabled());
    EXPECT_EQ(r->flag, e.flag);
    EXPECT_EQ(r->count, e.count);
    EXPECT_EQ(r->speed, e.speed);
    EXPECT_EQ(r->distance, e.distance);
    EXPECT_EQ(r->label, e.label);
    EXPECT_EQ(r->v2, e.v2);
    EXPECT_EQ(r->v3, e.v3);
    EXPECT_EQ(r->v4, e.v4);
    // Unlike the object's own rotation above, this one must come back exactly, component for
    // component and with the same sign.
    EXPECT_EQ(r->rotation, e.rotation);
    EXPECT_EQ(r->tint, e.tint);
    EXPECT_EQ(r->mode, e.mode);
    EXPECT_EQ(r->target.Get(), &loadedTwin->gameObject());
    EXPECT_EQ(r->point.Get(), loadedGate);
    EXPECT_EQ(r->peer.Get(), r);
    EXPECT_EQ(r->blob.path, "blobs/engine.txt");
    EXPECT_EQ(r->blob.get(), e.blob.get());  // one cached asset
    EXPECT_EQ(r->numbers, e.numbers);
    EXPECT_EQ(r->modes, e.modes);
    ASSERT_EQ(r->points.size(), 2u);
    EXPECT_EQ(r->points[0].Get(), loadedTwin);
    EXPECT_FALSE(r->points[1]);
    ASSERT_EQ(r->laps.size(), 1u);
    EXPECT_EQ(r->laps[0].time, 1.5f);
    EXPECT_EQ(r->laps[0].number, 2);
    EXPECT_EQ(r->laps[0].mode, Mode::Drift);
    EXPECT_EQ(r->laps[0].marker.Get(), loadedGate);
    // The reference leads back to the cached template, so saving must write it as a prefab and not
    // treat it as an object outside the scene.
    EXPECT_EQ(r->best.marker.Get(), &bike->transform());
}

TEST_F(SceneFields, ObjectOutsideTheSavedSceneCannotBeWritten) {
    Scene source("Tool");
    GameObject& racer = source.CreateGameObject("Racer");
    // This object lives in the World's active scene, so the file made from source has no entry
    // that the field could refer to. The error must name the holder, component, field and target.
    GameObject& elsewhere = world.activeScene().CreateGameObject("Elsewhere");
    racer.AddComponent<Everything>().target = &elsewhere;
    Result<json> saved = SceneToJson(source, world.settings);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error->message.find("object 'Racer', Everything: field 'target': 'Elsewhere'"), std::string::npos) << saved.error->message;
}

TEST(JsonValues, RotationFormsGiveTheSameRotation) {
    const Quat expected = Euler(30, 60, 90);
    // The third form is whatever the writer produces, so this also checks that the reader accepts
    // the writer's own output. An empty string from ReadJsonValue means success.
    const std::string quat = WriteJsonValue(expected).dump();
    for (const std::string& text : {std::string("[30, 60, 90]"), std::string(R"({"euler": [30, 60, 90]})"), quat}) {
        Quat q = kQuatIdentity;
        EXPECT_EQ(ReadJsonValue(json::parse(text), q), "") << text;
        ExpectQuatNear(q, expected);
    }
    // A length other than 1 is accepted and scaled: w = 2 divided by the length 2 gives w = 1, the
    // identity.
    Quat unnormalised = kQuatIdentity;
    EXPECT_EQ(ReadJsonValue(json::parse(R"({"x": 0, "y": 0, "z": 0, "w": 2})"), unnormalised), "");
    EXPECT_EQ(unnormalised, kQuatIdentity);
    // Four bare numbers are refused although a quaternion has four parts, and the all-zero one is
    // refused because it has no length to divide by.
    for (const char* bad : {R"([1, 2, 3, 4])", R"({"x": 0, "y": 0, "z": 0, "w": 0})", R"({"euler": [1, 2]})", R"("up")"}) {
        Quat q = kQuatIdentity;
        EXPECT_NE(ReadJsonValue(json::parse(bad), q), "") << bad;
    }
}

TEST(JsonValues, ColourFormsAndTheirErrors) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Without an alpha, both the hex and the member form give 1. Small hex letters count like
    // capitals, and 80 is 128/255.
    for (const Case& c : {Case{R"("#FF0000")", {1, 0, 0, 1}}, Case{R"("#00ff0080")", {0, 1, 0, 128 / 255.0f}},
                          Case{R"({"r": 0.5, "g": 0.25, "b": 1})", {0.5f, 0.25f, 1, 1}}, Case{R"({"r": 0, "g": 0, "b": 0, "a": 0})", {0, 0, 0, 0}}}) {
        Color got{};
        EXPECT_EQ(ReadJsonValue(json::parse(c.text), got), "") << c.text;
        EXPECT_EQ(got, c.expected) << c.text;
    }
    // Wrong digit count, no hash sign, letters that are not hex, a missing blue, an unknown member
    // and a plain list.
    for (const char* bad : {R"("#FF00")", R"("FF0000")", R"("#GG0000")", R"({"r": 1, "g": 1})", R"({"r": 1, "g": 1, "b": 1, "x": 1})", R"([1, 1, 1])"}) {
        Color got{};
        EXPECT_NE(ReadJsonValue(json::parse(bad), got), "") << bad;
    }
    // Written colours read back exactly, in whichever form the writer picked.
    for (const Color c : {Color{1, 128 / 255.0f, 0, 1}, Color{0.1f, 0.2f, 0.3f, 0.4f}}) {
        // The first colour fits whole bytes. The second does not, as 0.1 * 255 = 25.5, so hex
        // digits could not hold it and exact equality needs the numeric form.
        Color back{};
        EXPECT_EQ(ReadJsonValue(WriteJsonValue(c), back), "");
        EXPECT_EQ(back, c);
    }
}

}  // namespace
}  // namespace engine::content_test

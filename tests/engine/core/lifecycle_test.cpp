#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/engine/core/recorder.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

// Keeps only the entries with the given suffix, e.g. ".Update".
Journal Only(const Journal& j, std::string_view suffix) {
    Journal out;
    for (const auto& e : j)
        if (e.ends_with(suffix)) out.push_back(e);
    return out;
}

TEST(Lifecycle, FirstFrameRunsCallbacksInDocumentedOrder) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    world.time.fixedDeltaTime = 0.02f;
    GameObject& go = world.activeScene().CreateGameObject("A");
    AddRecorder(go, j);
    EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable"}));
    j.clear();
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST(Lifecycle, FixedStepsFollowAccumulatedTime) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    world.time.fixedDeltaTime = 0.02f;
    AddRecorder(world.activeScene().CreateGameObject("A"), j);
    world.Tick(0.01f);
    EXPECT_EQ(Only(j, ".FixedUpdate").size(), 0u);
    world.Tick(0.01f);
    EXPECT_EQ(Only(j, ".FixedUpdate").size(), 1u);
    world.Tick(0.05f);  // 0.05 more: two steps, 0.01 left over
    EXPECT_EQ(Only(j, ".FixedUpdate").size(), 3u);
    world.Tick(0.01f);
    EXPECT_EQ(Only(j, ".FixedUpdate").size(), 4u);
}

// Behaviours that define only some of the three per-step and per-frame callbacks; the
// frame loop learns which ones a class leaves empty and must still call the others.
class OnlyFixed : public Behaviour {
    ENGINE_COMPONENT(OnlyFixed)
public:
    int calls = 0;
    void FixedUpdate() override { ++calls; }
};
class OnlyUpdate : public Behaviour {
    ENGINE_COMPONENT(OnlyUpdate)
public:
    int calls = 0;
    void Update() override { ++calls; }
};
class OnlyLate : public Behaviour {
    ENGINE_COMPONENT(OnlyLate)
public:
    int calls = 0;
    void LateUpdate() override { ++calls; }
};
// Inherits its one callback and adds none.
class InheritsLate : public OnlyLate {
    ENGINE_COMPONENT(InheritsLate)
};
class Silent : public Behaviour {
    ENGINE_COMPONENT(Silent)
};

TEST(Lifecycle, EachCallbackReachesEveryBehaviourThatDefinesIt) {
    World world;
    world.time.fixedDeltaTime = 0.02f;
    GameObject& go = world.activeScene().CreateGameObject("A");
    go.AddComponent<Silent>();
    auto& fixed = go.AddComponent<OnlyFixed>();
    auto& update = go.AddComponent<OnlyUpdate>();
    auto& late = go.AddComponent<OnlyLate>();
    auto& inherited = go.AddComponent<InheritsLate>();
    world.RunFor(0.2f, 0.02f);
    // A copy made after the originals' first frames is served the same way.
    GameObject& copy = world.activeScene().Instantiate(go);
    OnlyFixed& copiedFixed = *copy.GetComponent<OnlyFixed>();
    OnlyUpdate& copiedUpdate = *copy.GetComponent<OnlyUpdate>();
    InheritsLate& copiedInherited = *copy.GetComponent<InheritsLate>();
    copiedFixed.calls = copiedUpdate.calls = copiedInherited.calls = 0;
    world.RunFor(0.2f, 0.02f);
    EXPECT_EQ(fixed.calls, 20);
    EXPECT_EQ(update.calls, 20);
    EXPECT_EQ(late.calls, 20);
    EXPECT_EQ(inherited.calls, 20);
    EXPECT_EQ(copiedFixed.calls, 10);
    EXPECT_EQ(copiedUpdate.calls, 10);
    EXPECT_EQ(copiedInherited.calls, 10);
}

TEST(Lifecycle, PausedTimeRunsNoFixedStepsButStillUpdates) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    AddRecorder(world.activeScene().CreateGameObject("A"), j);
    Time::SetTimeScale(0);
    world.RunFor(1.0f, 0.02f);
    EXPECT_EQ(Only(j, ".FixedUpdate").size(), 0u);
    EXPECT_EQ(Only(j, ".Update").size(), 50u);
    EXPECT_FLOAT_EQ(Time::time(), 0.0f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4);
}

TEST(Lifecycle, LongFrameIsCappedInsteadOfSpiralling) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    world.time.fixedDeltaTime = 0.02f;
    world.time.maximumDeltaTime = 0.1f;
    AddRecorder(world.activeScene().CreateGameObject("A"), j);
    world.Tick(5.0f);
    EXPECT_EQ(Only(j, ".FixedUpdate").size(), 5u);
    EXPECT_NEAR(Time::time(), 0.1f, 1e-6);
}

TEST(Lifecycle, ExecutionOrderByTypeWakesObjectsCreatedTogether) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    world.settings.executionOrder["EarlyRecorder"] = -100;
    Scene& s = world.activeScene();
    s.BeginBatch();
    AddRecorder(s.CreateGameObject("Late"), j);
    AddRecorder<EarlyRecorder>(s.CreateGameObject("Early"), j);
    s.EndBatch();
    EXPECT_EQ(j, (Journal{"Early.Awake", "Early.OnEnable", "Late.Awake", "Late.OnEnable"}));
    j.clear();
    world.Tick(0.02f);
    EXPECT_EQ(Only(j, ".Update"), (Journal{"Early.Update", "Late.Update"}));
}

// Instantiates a copy of a template during its Update.
class Spawner : public Behaviour {
    ENGINE_COMPONENT(Spawner)
public:
    Journal* journal = nullptr;
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        AddRecorder(CreateGameObject("Spawned"), *journal);
    }
};

TEST(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    GameObject& go = world.activeScene().CreateGameObject("S");
    go.AddComponent<Spawner>().journal = &j;
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"Spawned.Awake", "Spawned.OnEnable"}));
    j.clear();
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"Spawned.Start", "Spawned.FixedUpdate", "Spawned.Update", "Spawned.LateUpdate"}));
}

// Destroys a list of objects during its Update.
class Destroyer : public Behaviour {
    ENGINE_COMPONENT(Destroyer)
public:
    std::vector<Handle<GameObject>> targets;
    void Update() override {
        for (auto& t : targets)
            if (t) Destroy(*t);
        targets.clear();
    }
};

TEST(Lifecycle, DestroyWhileIteratingIsDeferredToFrameEnd) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    Scene& s = world.activeScene();
    GameObject& killer = s.CreateGameObject("K");
    auto& d = killer.AddComponent<Destroyer>();
    GameObject& a = s.CreateGameObject("A");
    GameObject& child = s.CreateGameObject("Child", &a.transform());
    AddRecorder(a, j);
    AddRecorder(child, j);
    world.Tick(0.02f);  // first frame: Starts
    Handle<GameObject> ha(a), hc(child);
    d.targets = {ha, Handle<GameObject>(killer)};
    j.clear();
    world.Tick(0.02f);
    // The victims still finish the frame, then are torn down parent first.
    EXPECT_EQ(j, (Journal{"A.FixedUpdate", "Child.FixedUpdate", "A.Update", "Child.Update", "A.LateUpdate",
                          "Child.LateUpdate", "A.OnDisable", "Child.OnDisable", "A.OnDestroy", "Child.OnDestroy"}));
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hc);
    EXPECT_EQ(s.objectCount(), 0u);
    j.clear();
    world.Tick(0.02f);
    EXPECT_TRUE(j.empty());
}

TEST(Lifecycle, DeactivatedParentSilencesChildrenUntilReactivated) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    Scene& s = world.activeScene();
    GameObject& parent = s.CreateGameObject("P");
    GameObject& child = s.CreateGameObject("C", &parent.transform());
    AddRecorder(child, j);
    world.Tick(0.02f);
    j.clear();
    parent.SetActive(false);
    EXPECT_EQ(j, (Journal{"C.OnDisable"}));
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"C.OnDisable"}));
    parent.SetActive(true);
    world.Tick(0.02f);
    // Awake and Start run once in a lifetime; reactivation only enables.
    EXPECT_EQ(j, (Journal{"C.OnDisable", "C.OnEnable", "C.FixedUpdate", "C.Update", "C.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectDoesNotWakeUntilActivated) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    Scene& s = world.activeScene();
    s.BeginBatch();
    GameObject& go = s.CreateGameObject("A");
    go.SetActive(false);
    AddRecorder(go, j);
    s.EndBatch();
    world.Tick(0.02f);
    EXPECT_TRUE(j.empty());
    go.SetActive(true);
    EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable"}));
}

TEST(Lifecycle, DisabledComponentAwakesButGetsNoFrames) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    Scene& s = world.activeScene();
    s.BeginBatch();
    GameObject& go = s.CreateGameObject("A");
    AddRecorder(go, j).SetEnabled(false);
    s.EndBatch();
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"A.Awake"}));
    go.GetComponent<Recorder>()->SetEnabled(true);
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST(Lifecycle, SceneSwitchTearsDownOldSceneAndStartsNewOne) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    AddRecorder(world.activeScene().CreateGameObject("Old"), j);
    auto next = std::make_unique<Scene>("Next");
    AddRecorder(next->CreateGameObject("New"), j);
    EXPECT_EQ(j, (Journal{"Old.Awake", "Old.OnEnable"}));  // the new scene is not running yet
    world.QueueActiveScene(std::move(next));
    j.clear();
    world.Tick(0.02f);
    EXPECT_EQ(j, (Journal{"Old.Start", "Old.FixedUpdate", "Old.Update", "Old.LateUpdate", "Old.OnDisable", "Old.OnDestroy",
                          "New.Awake", "New.OnEnable"}));
    EXPECT_EQ(world.activeScene().name(), "Next");
}

TEST(Lifecycle, DontDestroyOnLoadSurvivesSceneSwitch) {
    Journal j;  // outlives the world, which journals its teardown
    World world;
    GameObject& keeper = world.activeScene().CreateGameObject("Keeper");
    AddRecorder(keeper, j);
    world.DontDestroyOnLoad(keeper);
    world.SetActiveScene(std::make_unique<Scene>("Next"));
    j.clear();
    world.Tick(0.02f);
    EXPECT_EQ(Only(j, ".Update"), (Journal{"Keeper.Update"}));
    EXPECT_NE(FindGameObject("Keeper"), nullptr);
}

}  // namespace
}  // namespace engine::test

/*
 * Builds small scenes holding up to four cameras and a CameraManager, then checks which camera is
 * enabled, where the audio listener hangs and whether the minimap shows. ManagerScene assembles
 * each scene; a test calls the manager's activations or its replay switch, or ticks the world, and
 * reads the outcome through EnabledCamera, ExpectListenerAt and ListedNames. The minimap follows
 * RaceManager::instance, which is shared between scenes, so the minimap tests assign or clear it
 * before they tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/race/race_manager.h"
#include "tests/game/camera/camera_rig.h"

namespace Velrun::test {
namespace {

constexpr float kFrame = 0.02f;  // s

// A scene with the cameras asked for (each at its own pose, with its own listener when
// asked) and a CameraManager whose fields are set before it wakes.
struct ManagerScene {
    struct Options {
        bool grid = true;
        bool player = true;
        bool cinematic = true;
        bool playerIsCinematic = false;  // one camera set in both fields
        bool minimap = false;
        bool listenersOnCameras = false;
    };

    explicit ManagerScene(Options o) {
        engine::Scene& s = world.activeScene();
        // Nothing made in the batch wakes until EndBatch. Without it the manager would wake inside
        // AddComponent, while its four camera fields are still null.
        s.BeginBatch();
        float x = 0;
        auto camera = [&](const char* name) {
            engine::GameObject& go = s.CreateGameObject(name);
            // With all four cameras x runs 10, 20, 30, 40 and the yaw 30, 60, 90, 120, so a
            // listener left at the wrong camera differs in both position and rotation.
            x += 10;
            go.transform().SetPositionAndRotation({x, 4, -3}, engine::Euler(10, x * 3, 0));
            if (o.listenersOnCameras) go.AddComponent<engine::AudioListener>();
            return &go.AddComponent<engine::Camera>();
        };
        if (o.grid) grid = camera("Grid Camera");
        if (o.player) player = camera("Player Camera");
        // The player camera has to exist by now, because playerIsCinematic reuses its pointer and
        // creates no third object.
        if (o.cinematic) cinematic = o.playerIsCinematic ? player : camera("Cinematic Camera");
        if (o.minimap) minimap = camera("Minimap Camera");
        if (o.listenersOnCameras) {  // and one switched off, which would come alive with its object
            engine::GameObject& spare = s.CreateGameObject("Spare Ear");
            spare.SetActive(false);
            spare.AddComponent<engine::AudioListener>();
        }
        manager = &s.CreateGameObject("Cameras").AddComponent<CameraManager>();
        manager->startingGridCamera = grid;
        manager->playerCamera = player;
        manager->cinematicCamera = cinematic;
        manager->minimapCamera = minimap;
        s.EndBatch();
    }

    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        // An empty entry becomes "(unset)", so it fails the comparison by name instead of being
        // dereferenced.
        for (const auto& c : manager->cameraList) names.push_back(c ? c->name() : "(unset)");
        return names;
    }
    engine::Transform& Listener() const { return manager->audioListener->transform(); }

    // Owns the objects behind the raw pointers below, which are good only as long as this scene
    // lives.
    engine::World world;
    engine::Camera* grid = nullptr;
    engine::Camera* player = nullptr;
    engine::Camera* cinematic = nullptr;
    engine::Camera* minimap = nullptr;
    CameraManager* manager = nullptr;
};

// A zero local pose is checked besides the parent, since reparenting that kept the world pose
// would leave the listener behind at the previous camera.
void ExpectListenerAt(const ManagerScene& scene, const engine::Camera& camera) {
    const engine::Transform& listener = scene.Listener();
    EXPECT_EQ(listener.parent(), &camera.transform());
    EXPECT_LT(engine::Distance(listener.localPosition(), {0, 0, 0}), 1e-6f);
    EXPECT_LT(engine::QuatAngle(listener.localRotation(), engine::kQuatIdentity), 1e-3f);
    EXPECT_LT(engine::Distance(listener.position(), camera.transform().position()), 1e-4f) << "the ear sits exactly at the camera";
}

TEST(CameraManager, ListsTheSetCamerasOnceInGridPlayerCinematicOrder) {
    struct Case {
        ManagerScene::Options options;
        std::vector<std::string> listed;
    };
    // The shared-camera row expects two names, not three, and the minimap row expects the same
    // list as the default: the minimap is not one of the cameras switched between.
    const Case cases[] = {
        {{}, {"Grid Camera", "Player Camera", "Cinematic Camera"}},
        {{.grid = false}, {"Player Camera", "Cinematic Camera"}},
        {{.player = false}, {"Grid Camera", "Cinematic Camera"}},
        {{.grid = false, .cinematic = false}, {"Player Camera"}},
        {{.playerIsCinematic = true}, {"Grid Camera", "Player Camera"}},
        {{.grid = false, .player = false, .cinematic = false}, {}},
        {{.minimap = true}, {"Grid Camera", "Player Camera", "Cinematic Camera"}},
    };
    for (const Case& c : cases) {
        ManagerScene scene(c.options);
        EXPECT_EQ(scene.ListedNames(), c.listed);
        // Each new scene's manager takes over the static instance, also right after the previous
        // row's scene is gone.
        EXPECT_EQ(CameraManager::instance.Get(), scene.manager);
    }
}

TEST(CameraManager, EachActivationEnablesOnlyItsCameraAndCarriesTheListener) {
    struct Case {
        void (CameraManager::*activate)();
        std::string enabled;
    };
    const Case cases[] = {
        {&CameraManager::ActivateStartingGridCamera, "StartingGrid"},
        {&CameraManager::ActivatePlayerCamera, "Player"},
        {&CameraManager::ActivateCinematicCamera, "Cinematic"},
    };
    // One scene serves all rows, so from the second row on an activation must also switch off the
    // camera the row before turned on.
    ManagerScene scene({});
    for (const Case& c : cases) {
        (scene.manager->*c.activate)();
        EXPECT_EQ(EnabledCamera(*scene.manager), c.enabled);
        const engine::Camera& active = c.enabled == "StartingGrid" ? *scene.grid : c.enabled == "Player" ? *scene.player : *scene.cinematic;
        ExpectListenerAt(scene, active);
    }
}

TEST(CameraManager, ActivatingAnUnsetCameraChangesNothing) {
    ManagerScene scene({.grid = false});
    scene.manager->ActivatePlayerCamera();
    scene.cinematic->SetEnabled(true);  // something else turned it on: the manager leaves it
    scene.manager->ActivateStartingGridCamera();
    // Had the manager disabled the others before finding its own field unset, this would be "" and
    // no main camera would be left on.
    EXPECT_EQ(EnabledCamera(*scene.manager), "Player+Cinematic");
    ExpectListenerAt(scene, *scene.player);
}

TEST(CameraManager, WithoutCamerasTheListenerStaysUnparentedAtTheOrigin) {
    ManagerScene scene({.grid = false, .player = false, .cinematic = false});
    scene.manager->ActivateStartingGridCamera();
    scene.manager->ActivatePlayerCamera();
    scene.manager->ActivateCinematicCamera();
    // A frame is run as well, so the per-frame update also has to cope with every camera field
    // being null.
    scene.world.Tick(kFrame);
    EXPECT_EQ(scene.Listener().parent(), nullptr);
    EXPECT_EQ(scene.Listener().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(scene.Listener().gameObject().name, "AudioListener");
}

TEST(CameraManager, ACameraSetAsPlayerAndCinematicIsEnabledByEither) {
    ManagerScene scene({.playerIsCinematic = true});
    scene.manager->ActivateStartingGridCamera();
    // The flags are read directly here, because EnabledCamera would name the shared camera twice,
    // as "Player+Cinematic".
    EXPECT_FALSE(scene.player->enabled());
    scene.manager->ActivateCinematicCamera();
    // Enabling the cinematic field and then disabling the player field would switch this same
    // camera off again; the order inside the activation must not matter.
    EXPECT_TRUE(scene.player->enabled());
    EXPECT_FALSE(scene.grid->enabled());
    scene.manager->ActivateStartingGridCamera();
    scene.manager->ActivatePlayerCamera();
    EXPECT_TRUE(scene.player->enabled());
    ExpectListenerAt(scene, *scene.player);
}

TEST(CameraManager, LeavesTheSceneWithOnlyItsOwnListener) {
    ManagerScene scene({.listenersOnCameras = true});
    scene.world.Tick(kFrame);

    // Before the manager wakes there are four other listeners: one on each of three cameras and
    // the spare. Passing true asks for inactive objects too, or the spare could survive unnoticed.
    std::vector<engine::AudioListener*> listeners = engine::FindObjectsOfType<engine::AudioListener>(true);
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners.front(), scene.manager->audioListener.Get());
    EXPECT_EQ(listeners.front()->transform().parent(), nullptr) << "created unparented";
    EXPECT_TRUE(listeners.front()->isActiveAndEnabled());
}

// A race manager that is only a holder of the race state (it never wakes).
RaceManager& RaceStateHolder(engine::World& world) {
    engine::GameObject& go = world.activeScene().CreateGameObject("Race Manager");
    go.SetActive(false);
    RaceManager& race = go.AddComponent<RaceManager>();
    // Assigned by hand, since an object that never wakes cannot register itself.
    RaceManager::instance = race;
    return race;
}

TEST(CameraManager, ShowsTheMinimapExactlyWhileRacing) {
    using State = RaceManager::RaceState;
    ManagerScene scene({.minimap = true});
    RaceManager& race = RaceStateHolder(scene.world);
    // Racing is put between the other states so that Paused, KnockedOut and Complete each have to
    // turn a visible minimap off, rather than find it off already.
    const struct {
        State state;
        bool shown;
    } steps[] = {
        {State::StartingGrid, false}, {State::Racing, true},   {State::Paused, false}, {State::Racing, true},
        {State::KnockedOut, false},   {State::Racing, true},   {State::Complete, false}, {State::Replay, false},
    };
    for (const auto& step : steps) {
        race._raceState = step.state;
        // Writing the state alone changes nothing; the manager reads it during the frame.
        scene.world.Tick(kFrame);
        EXPECT_EQ(scene.minimap->enabled(), step.shown) << engine::EnumName(step.state);
    }
    scene.manager->ActivatePlayerCamera();
    EXPECT_FALSE(scene.minimap->enabled()) << "activations never touch the minimap";
    EXPECT_EQ(scene.ListedNames().size(), 3u);
}

TEST(CameraManager, WithoutARaceManagerTheMinimapIsLeftAlone) {
    // An earlier test may have left a race manager here.
    RaceManager::instance = nullptr;
    // Both starting values are tried, so neither forcing the minimap on nor forcing it off would
    // pass.
    for (bool shown : {true, false}) {
        ManagerScene scene({.minimap = true});
        scene.minimap->SetEnabled(shown);
        scene.world.RunFor(0.1f, kFrame);
        EXPECT_EQ(scene.minimap->enabled(), shown);
    }
}

TEST(CameraManager, ReplaySwitchDoesNothingWhileNeitherReplayViewIsShown) {
    {
        ManagerScene scene({});
        scene.manager->ActivateStartingGridCamera();
        scene.manager->SwicthBetweenReplayCameras();
        EXPECT_EQ(EnabledCamera(*scene.manager), "StartingGrid");
        ExpectListenerAt(scene, *scene.grid);
    }
    // No activation is called in this scene: the grid camera is on simply because a new camera
    // starts enabled.
    ManagerScene unset({.player = false, .cinematic = false});
    unset.manager->SwicthBetweenReplayCameras();
    EXPECT_EQ(EnabledCamera(*unset.manager), "StartingGrid") << "an unset camera counts as not enabled";
}

TEST(CameraManager, ReplaySwitchFromTheCinematicViewShowsThePlayerCamera) {
    ManagerScene scene({});
    scene.manager->ActivateCinematicCamera();
    scene.manager->SwicthBetweenReplayCameras();
    EXPECT_EQ(EnabledCamera(*scene.manager), "Player");
    ExpectListenerAt(scene, *scene.player);
}

}  // namespace
}  // namespace Velrun::test

// The race scenes' cameras as the game loads them: the shipped camera rig under its
// manager, the scene's own camera as the starting-grid view, one listener riding with
// the active camera, and the player camera chasing the spawned player's vehicle with the
// viewpoints its template brings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip_loader.h"
#include "engine/audio/audio_listener.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/vector_math.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/render_settings.h"
#include "game/app/register_game_components.h"
#include "game/camera/camera_manager.h"
#include "game/camera/child_camera_position.h"
#include "game/camera/player_camera.h"
#include "tests/game/camera/camera_rig.h"

namespace Velrun::test {
namespace {

constexpr float kFrame = 0.02f;  // s

// The parameter is the name of the scene to load; each scene gets its own test run with a fresh
// world.
class RaceCameras : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The component types and asset loaders must be registered before a scene is loaded, since
        // loading builds the scene's objects from them.
        engine::RegisterEngineComponents();
        engine::RegisterRenderAssetLoaders();
        engine::RegisterAudioClipLoader();
        RegisterGameComponents();
        // Preferences held in memory keep the run from depending on, or changing, settings saved
        // on the machine.
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::RenderSettings::Reset();
    }
    void TearDown() override {
        engine::RenderSettings::Reset();
        // Drops loaded assets so that one scene's content does not carry over into the next run.
        engine::Resources::UnloadAll();
    }
    engine::World world;
};

TEST_P(RaceCameras, ThePlayerCameraTakesOverWithTheOneListenerAndChasesThePlayer) {
    // Starts before the load so that errors logged during it are caught. The entries are read
    // once, right after loading.
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::Initialise(world, engine::Resources::ContentRoot()));
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(GetParam()));
    for (const engine::LogEntry& e : log.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;

    CameraManager* manager = CameraManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> listed;
    for (const auto& camera : manager->cameraList) listed.push_back(camera->name());
    EXPECT_EQ(listed, (std::vector<std::string>{"Main Camera", "Player Camera", "Cinematic Camera"}));

    world.Tick(kFrame);  // the race manager's first frame spawns the racers and starts the countdown
    // The vehicle appears during the first frame, perhaps after the camera's turn in it; a second
    // frame lets the camera find it whichever runs first.
    world.Tick(kFrame);
    EXPECT_EQ(EnabledCamera(*manager), "Player");
    std::vector<engine::AudioListener*> listeners = engine::FindObjectsOfType<engine::AudioListener>(true);
    ASSERT_EQ(listeners.size(), 1u);
    EXPECT_EQ(listeners.front()->transform().parent(), &manager->playerCamera->transform());

    PlayerCamera* view = manager->playerCamera->GetComponent<PlayerCamera>();
    ASSERT_NE(view, nullptr);
    engine::GameObject* player = engine::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(view->target.Get(), &player->transform());
    // Stops the test here if the spawned vehicle brought too few viewpoints.
    ASSERT_GE(view->fixedCamPosition.size(), 2u) << "the template's viewpoints";
    bool firstPerson = false;
    for (const auto& node : view->fixedCamPosition)
        firstPerson = firstPerson || node->GetComponent<ChildCameraPosition>()->mode == PlayerCamera::CameraMode::FirstPerson;
    EXPECT_TRUE(firstPerson);

    // 150 frames let the smoothed height, distance and heading settle while the vehicle waits on
    // the grid.
    world.RunFor(3, kFrame);  // still on the grid, counting down
    const engine::Transform& bike = player->transform();
    engine::Vec3 behind = bike.position() - manager->playerCamera->transform().position();
    // The vector runs from the camera to the vehicle, so a camera above it gives a negative y.
    EXPECT_NEAR(behind.y, -view->height, 0.3f);
    behind.y = 0;
    EXPECT_NEAR(engine::Magnitude(behind), view->distance, 0.3f);
    // A dot product above 0.95 allows about 18 degrees between the view and the vehicle's heading.
    EXPECT_GT(engine::Dot(engine::Normalized(behind), bike.forward()), 0.95f) << "the camera is behind the vehicle";
}

// The lambda names each run after its scene. GoogleTest requires these names to be unique and made
// of letters, digits or underscores, so a new scene's name must fit that.
INSTANTIATE_TEST_SUITE_P(ShippedScenes, RaceCameras, ::testing::Values("SunvaleRing", "RidgebackPass", "HarbourLoop", "Race"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace Velrun::test

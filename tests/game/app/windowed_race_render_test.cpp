// A race frame drawn offscreen through the GL back end, as the window and the
// screenshot command draw it: the picture is a real scene, and the player's vehicle
// is in it where the camera projects it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/platform/window.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/screen_capture.h"
#include "game/app/race_scene_start.h"
#include "game/app/register_game_components.h"
#include "game/app/windowed_game.h"
#include "game/vehicle/look/vehicle_look.h"

namespace Velrun::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

class WindowedRaceRender : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        ViewChoice view;
        view.width = kWidth;
        view.height = kHeight;
        std::string error;
        window_ = OpenGameWindow(view, true, error);
        if (window_ == nullptr) GTEST_SKIP() << "no offscreen OpenGL context on this machine: " << error;
        engine::RegisterEngineComponents();
        engine::RegisterAudioClipLoader();
        engine::RegisterRenderAssetLoaders();
        RegisterGameComponents();
        ASSERT_TRUE(engine::SceneManager::Initialise(world_, engine::Resources::ContentRoot()));
    }
    void TearDown() override {
        engine::Renderer::Shutdown();
        window_.reset();
        engine::RenderSettings::Reset();
        engine::Screen::ReportSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight, false);
        engine::Resources::UnloadAll();
    }

    engine::Image Frame() {
        engine::Renderer::RenderFrame();
        engine::Image image;
        EXPECT_TRUE(engine::ScreenCapture::ReadPixels(image));
        return image;
    }

    engine::World world_;
    std::unique_ptr<engine::Window> window_;
};

int Difference(engine::Color32 a, engine::Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// A chase view of the player for as long as the race scenes bring no player camera.
void PlaceBehind(engine::Camera& camera, const engine::Transform& target) {
    const engine::Vec3 at = target.position() + engine::Vec3{0, 0.6f, 0};
    camera.transform().SetPosition(at - target.forward() * 5.0f + engine::Vec3{0, 1.6f, 0});
    camera.transform().SetRotation(engine::LookRotation(at - camera.transform().position()));
}

TEST_F(WindowedRaceRender, ARaceFrameShowsTheSceneAndThePlayersVehicleWhereTheCameraProjectsIt) {
    LaunchOptions options;
    options.scene = "HarbourLoop";
    options.race.opponents = 2;
    options.race.laps = 1;
    std::string scene, error;
    ASSERT_TRUE(StartRaceScene(options, scene, error)) << error;
    // The racers are on the grid after the first frames; no need to wait for the start.
    for (int i = 0; i < 30; ++i) {
        world_.Tick(1.0f / 60);
        KeepAIOnPlayer();
    }
    engine::GameObject* player = engine::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    PlaceBehind(*camera, player->transform());

    const engine::Image withVehicle = Frame();
    // Not blank: a sky, a road, a vehicle and the rest give many colours (a cleared screen one).
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const engine::Color32 c = withVehicle.Pixel(x, y);
            colours.insert(static_cast<uint32_t>(c.r / 8) << 10 | static_cast<uint32_t>(c.g / 8) << 5 | static_cast<uint32_t>(c.b / 8));
        }
    EXPECT_GT(colours.size(), 20u);

    const engine::Vec3 p = camera->WorldToScreenPoint(player->transform().TransformPoint({0, 0.5f, 0}));
    ASSERT_GT(p.z, 0);
    ASSERT_TRUE(p.x >= 4 && p.x < kWidth - 4 && p.y >= 4 && p.y < kHeight - 4) << "projected at " << p.x << ", " << p.y;

    // The same frame without the vehicle's look: only the pixels round its projection change.
    std::vector<engine::MeshRenderer*> parts;
    player->GetComponentsInChildren(parts);
    ASSERT_FALSE(parts.empty());
    for (engine::MeshRenderer* r : parts) r->SetEnabled(false);
    const engine::Image without = Frame();
    int changedNearVehicle = 0, changedInCorners = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
            changedNearVehicle += Difference(withVehicle.Pixel(x, y), without.Pixel(x, y)) > 30 ? 1 : 0;
        }
    for (int y : {0, kHeight - 1})
        for (int x : {0, kWidth - 1}) changedInCorners += Difference(withVehicle.Pixel(x, y), without.Pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(changedNearVehicle, 35);  // of 49
    EXPECT_EQ(changedInCorners, 0);
}

}  // namespace
}  // namespace Velrun::test

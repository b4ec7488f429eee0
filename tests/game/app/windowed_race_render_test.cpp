// A race frame drawn offscreen through the GL back end, as the window and the
// screenshot command draw it: the picture is a real scene, and the player's vehicle
// is in it where the camera projects it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/app/race_scene_start.h"
#include "game/camera/player_camera.h"
#include "game/vehicle/look/vehicle_look.h"
#include "tests/game/app/offscreen_race.h"

namespace Velrun::test {
namespace {

using WindowedRaceRender = OffscreenRace;

int Difference(engine::Color32 a, engine::Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST_F(WindowedRaceRender, ARaceFrameShowsTheSceneAndThePlayersVehicleWhereTheCameraProjectsIt) {
    LaunchOptions options;
    options.scene = "HarbourLoop";
    options.race.opponents = 2;
    options.race.laps = 1;
    std::string scene, error;
    ASSERT_TRUE(StartRaceScene(options, scene, error)) << error;
    // The racers are on the grid after the first frame, and the player camera is on at the
    // countdown; two seconds let the chase view pull back to its distance.
    for (int i = 0; i < 120; ++i) {
        world_.Tick(1.0f / 60);
        KeepAIOnPlayer();
    }
    engine::GameObject* player = engine::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const PlayerCamera* chase = engine::FindObjectOfType<PlayerCamera>();
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->target.Get(), &player->transform());
    engine::Camera* camera = chase->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->enabled());

    const engine::Image withVehicle = Frame();
    // Not blank: a sky, a road, trees and the vehicles give many colours (a cleared screen one).
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2) {
            const engine::Color32 c = withVehicle.Pixel(x, y);
            colours.insert(static_cast<uint32_t>(c.r / 8) << 10 | static_cast<uint32_t>(c.g / 8) << 5 | static_cast<uint32_t>(c.b / 8));
        }
    EXPECT_GT(colours.size(), 8u);
    // Sky above, road below.
    EXPECT_GT(Difference(withVehicle.Pixel(kWidth / 2, kHeight - 1), withVehicle.Pixel(kWidth / 2, 0)), 60);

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

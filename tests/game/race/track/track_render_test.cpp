// A shipped track drawn through the GL back end into an offscreen window (Mesa's
// software renderer when there is no GPU), seen from one of its trackside camera spots:
// the frame is a picture, not a blank, and the road shows where the route projects.
// With VELRUN_TRACK_RENDER_DUMP set to a folder, each frame is also written there as
// <Scene>.png, to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math/vector_math.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "game/race/race_manager.h"
#include "game/race/waypoint_circuit.h"
#include "tests/game/race/track/shipped_scene.h"

namespace Velrun::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Asphalt and its white markings: neutral greys from dark to white. Grass, dirt, the red
// kerbs and the blue sky are all strongly tinted.
bool RoadColoured(engine::Color32 p) {
    const int r = p.r, g = p.g, b = p.b;
    return std::abs(r - g) < 14 && std::abs(g - b) < 22 && std::abs(r - b) < 26 && r > 40;
}

class TrackRender : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string error;
        engine::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.offscreen = true;
        window_ = engine::Window::Open(settings, error);
        if (window_ == nullptr) GTEST_SKIP() << "no offscreen OpenGL context on this machine, so the GL tests do not run: " << error;
        if (!engine::Renderer::Initialise("gl")) GTEST_SKIP() << "the GL render back end does not start on this machine's offscreen context";
    }
    void TearDown() override {
        engine::Renderer::Shutdown();
        window_.reset();
    }

    std::unique_ptr<engine::Window> window_;
};

TEST_P(TrackRender, TracksideCameraSeesTheRoadWhereTheRouteProjects) {
    ShippedScene s(GetParam());
    ASSERT_TRUE(s.loaded) << Joined(s.problems);
    RaceManager::instance->SetEnabled(false);  // the track alone, no racers

    // The scene's camera on the first trackside spot, framing the road.
    engine::GameObject* spots = s.scene().Find("Camera Positions");
    ASSERT_TRUE(spots != nullptr && spots->transform().childCount() > 0);
    engine::Camera* camera = s.scene().FindObjectOfType<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const engine::Transform& spot = *spots->transform().GetChild(0);
    camera->transform().SetPositionAndRotation(spot.position(), spot.rotation());

    s.world.Tick(0.02f);
    engine::Renderer::RenderFrame();
    engine::Image image;
    ASSERT_TRUE(engine::ScreenCapture::ReadPixels(image));
    ASSERT_EQ(image.width, kWidth);
    if (const char* dump = std::getenv("VELRUN_TRACK_RENDER_DUMP")) {
        std::string error;
        image.WritePNG(std::string(dump) + "/" + GetParam() + ".png", error);
    }

    // A picture: many colours, and neither sky nor ground fills it.
    std::set<int> colours;
    int road = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const engine::Color32 p = image.Pixel(x, y);
            colours.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
            road += RoadColoured(p);
        }
    EXPECT_GE(colours.size(), 20u) << "the frame is nearly flat";
    EXPECT_GT(road, kWidth * kHeight / 50) << "hardly any road in the frame";

    // The route's points in view, 15..120 m away, land on road pixels (the odd one may
    // hide behind a tree); points the same distance off to the side land on the ground.
    auto* route = RaceManager::instance->pathContainer->GetComponent<WaypointCircuit>();
    ASSERT_NE(route, nullptr);
    route->GetRoutePoint(0);
    int inView = 0, onRoad = 0, besideOnRoad = 0;
    for (float d = 0; d < route->Length; d += 2) {
        const RoutePoint p = route->GetRoutePoint(d);
        const float away = engine::Magnitude(p.position - camera->transform().position());
        if (away < 15 || away > 120) continue;
        const engine::Vec3 at = camera->WorldToScreenPoint(p.position);
        if (at.z <= 0 || at.x < 2 || at.y < 2 || at.x >= kWidth - 2 || at.y >= kHeight - 2) continue;
        const engine::Vec3 side = engine::Normalized(engine::Cross({0, 1, 0}, p.direction));
        const engine::Vec3 off = camera->WorldToScreenPoint(p.position + side * 45.0f);
        ++inView;
        onRoad += RoadColoured(image.Pixel(static_cast<int>(at.x), static_cast<int>(at.y)));
        if (off.z > 0 && off.x >= 0 && off.y >= 0 && off.x < kWidth && off.y < kHeight)
            besideOnRoad += RoadColoured(image.Pixel(static_cast<int>(off.x), static_cast<int>(off.y)));
    }
    ASSERT_GE(inView, 5) << "the camera spot frames too little of the route";
    EXPECT_GE(onRoad, inView * 8 / 10) << onRoad << " of " << inView << " route points in view show road";
    EXPECT_LE(besideOnRoad, inView / 2) << "the ground beside the road looks like road too";
}

INSTANTIATE_TEST_SUITE_P(Content, TrackRender, ::testing::Values("SunvaleRing", "RidgebackPass", "HarbourLoop"));

}  // namespace
}  // namespace Velrun::test

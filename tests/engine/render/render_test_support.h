#pragma once
// Small scenes for the render tests: cameras, lit cubes, quads and materials built in
// code, and a fixture that opens an offscreen window with the GL back end (skipping the
// test, with the reason, on a machine that cannot give an offscreen GL context).

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/screen_capture.h"

namespace engine::render_test {

inline std::shared_ptr<Material> MakeMaterial(const char* shader, Color color) {
    auto m = std::make_shared<Material>(Shader::Find(shader));
    m->SetColor(color);
    return m;
}

inline Camera& AddCamera(World& world, Vec3 position, Quat rotation = kQuatIdentity, Color background = {0.1f, 0.2f, 0.3f, 1},
                         std::string name = "Camera") {
    GameObject& go = world.activeScene().CreateGameObject(std::move(name));
    go.transform().SetPositionAndRotation(position, rotation);
    auto& camera = go.AddComponent<Camera>();
    camera.clearFlags = Camera::ClearFlags::SolidColor;
    camera.backgroundColor = background;
    return camera;
}

inline MeshRenderer& AddMesh(World& world, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vec3 position,
                             std::string name = "Mesh", Quat rotation = kQuatIdentity) {
    GameObject& go = world.activeScene().CreateGameObject(std::move(name));
    go.transform().SetPositionAndRotation(position, rotation);
    go.AddComponent<MeshFilter>().SetSharedMesh(std::move(mesh));
    auto& renderer = go.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(std::move(material));
    return renderer;
}

// A directional light shining along direction.
inline Light& AddSun(World& world, Vec3 direction, float intensity = 1) {
    GameObject& go = world.activeScene().CreateGameObject("Sun");
    go.transform().SetRotation(LookRotation(direction));
    auto& light = go.AddComponent<Light>();
    light.intensity = intensity;
    return light;
}

// The pixel under a world point, as the camera projects it.
inline Color32 PixelAt(const Image& image, const Camera& camera, Vec3 world) {
    const Vec3 p = camera.WorldToScreenPoint(world);
    return image.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

inline ::testing::AssertionResult Near(Color32 actual, Color32 expected, int tolerance = 3) {
    const auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") is not within "
                                             << tolerance << " of (" << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

// Puts the class-wide render values back the way a fresh start has them.
inline void ResetRenderGlobals() {
    RenderSettings::Reset();
    Renderer::SetInvertCulling(false);
    QualitySettings::SetPixelLightCount(4);
    Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight, false);
}

// A world drawn through an offscreen window of 160 × 120 pixels and the GL back end.
class OffscreenGl : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override { Open(false); }
    void TearDown() override {
        Renderer::Shutdown();
        window_.reset();
        ResetRenderGlobals();
    }

    void Open(bool openGlEs) {
        ResetRenderGlobals();
        std::string error;
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.offscreen = true;
        settings.openGlEs = openGlEs;
        window_ = Window::Open(settings, error);
        if (window_ == nullptr) GTEST_SKIP() << "no offscreen OpenGL context on this machine, so the GL tests do not run: " << error;
        if (!Renderer::Initialise("gl")) GTEST_SKIP() << "the GL render back end does not start on this machine's offscreen context";
    }

    // Draws every camera and reads the screen back.
    Image Frame() {
        Renderer::RenderFrame();
        Image image;
        EXPECT_TRUE(ScreenCapture::ReadPixels(image));
        return image;
    }

    World world;
    std::unique_ptr<Window> window_;
};

}  // namespace engine::render_test

#pragma once
// A fixture for race scenes drawn through the GL back end in an offscreen window, set up
// as the game starts itself (components, loaders, the build list, input sampled at each
// frame's start); skips the test on a machine that cannot give an offscreen GL context.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/screen_capture.h"
#include "game/app/register_game_components.h"
#include "game/app/windowed_game.h"

namespace Velrun::test {

class OffscreenRace : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    void SetUp() override {
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        world_.AddFrameStartHook(&engine::Input::BeginFrame);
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
        engine::Time::SetTimeScale(1);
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

}  // namespace Velrun::test

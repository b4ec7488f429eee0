// The windowed frame loop, run offscreen: world frames, drawing, reading the frame
// before it is shown, stopping, and resolution requests.

#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/platform/frame_loop.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::render_test {
namespace {

// Turns its camera's background from black towards white by a fifth every frame.
class Fader : public Behaviour {
    ENGINE_COMPONENT(Fader)
public:
    void Update() override {
        Camera* c = GetComponent<Camera>();
        const float v = static_cast<float>(Time::frameCount()) / 5.0f;
        c->backgroundColor = {v, v, v, 1};
    }
};

using FrameLoopRun = OffscreenGl;

TEST_F(FrameLoopRun, EachFrameTicksTheWorldDrawsItAndLetsItBeReadBeforeItIsShown) {
    Camera& camera = AddCamera(world, {0, 0, 0});
    camera.gameObject().AddComponent<Fader>();
    FrameLoop loop(world, *window_);
    EXPECT_EQ(FrameLoop::Current(), &loop);
    std::vector<int> greys;
    FrameLoopOptions options;
    options.fixedFrameTime = 0.05f;
    options.maxFrames = 4;
    options.afterRender = [&](long frame) {
        Image image;
        EXPECT_TRUE(ScreenCapture::ReadPixels(image));
        greys.push_back(image.Pixel(0, 0).r);
        EXPECT_EQ(frame, static_cast<long>(greys.size()));
        return true;
    };
    EXPECT_EQ(loop.Run(options), 4);
    EXPECT_EQ(greys, (std::vector<int>{51, 102, 153, 204}));
    EXPECT_EQ(Time::frameCount(), 4);
    EXPECT_NEAR(Time::time(), 0.2, 1e-5);
}

TEST_F(FrameLoopRun, TheLoopEndsWhenAskedOrWhenTheWindowCloses) {
    FrameLoop loop(world, *window_);
    FrameLoopOptions options;
    options.fixedFrameTime = 0.02f;
    options.afterRender = [](long frame) { return frame < 3; };
    EXPECT_EQ(loop.Run(options), 3);

    options.afterRender = [&](long frame) {
        if (frame == 2) loop.RequestQuit();
        return true;
    };
    EXPECT_EQ(loop.Run(options), 2);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    options.afterRender = nullptr;
    EXPECT_EQ(loop.Run(options), 0);
}

TEST_F(FrameLoopRun, RealFramesAdvanceTheWorldByTheTimeTheyTook) {
    Time::SetTargetFrameRate(50);
    FrameLoop loop(world, *window_);
    FrameLoopOptions options;
    options.maxFrames = 3;
    EXPECT_EQ(loop.Run(options), 3);
    // The first frame counts as one target frame; the next two measured at least that
    // long, as the loop waits for the target rate.
    EXPECT_GE(Time::unscaledTime(), 3 * 0.02 - 1e-4);
}

TEST_F(FrameLoopRun, AResolutionRequestResizesTheDrawableAndWhatIsRead) {
    Screen::SetResolution(96, 64, false);
    EXPECT_EQ(Screen::width(), 96);
    EXPECT_EQ(Screen::height(), 64);
    AddCamera(world, {0, 0, 0});
    const Image image = Frame();
    EXPECT_EQ(image.width, 96);
    EXPECT_EQ(image.height, 64);
    EXPECT_TRUE(Near(image.Pixel(95, 63), {26, 51, 77, 255}));
}

}  // namespace
}  // namespace engine::render_test

/*
 * Opens an offscreen window, starts the race and runs the frame loop until the requested frame has
 * been drawn, which is then saved as a PNG. The saving happens inside the afterRender callback,
 * and the written flag carries its outcome past the end of the loop. The renderer is shut down
 * before that outcome is reported.
 */
#include "game/app/screenshot.h"

#include <cstdio>

#include "engine/platform/frame_loop.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "game/app/race_scene_start.h"
#include "game/app/windowed_game.h"

namespace Velrun {

int RunScreenshot(engine::World& world, const LaunchOptions& options) {
    std::string error;
    std::unique_ptr<engine::Window> window = OpenGameWindow(options.view, true, error);
    if (window == nullptr) {
        std::fprintf(stderr, "velrun: cannot draw offscreen: %s\n", error.c_str());
        return 1;
    }
    std::string scene;
    if (!StartRaceScene(options, scene, error)) {
        std::fprintf(stderr, "velrun: %s\n", error.c_str());
        engine::Renderer::Shutdown();
        return 2;
    }
    const ViewChoice& view = options.view;
    bool written = false;
    engine::FrameLoop loop(world, *window);
    engine::FrameLoopOptions run;
    run.fixedFrameTime = options.frameTime;
    run.maxFrames = view.frames;
    run.afterRender = [&](long frame) {
        KeepAIOnPlayer();
        // Frames count from 1. With 600 requested, frames 1 to 599 return true here, and frame 600
        // is saved and returns false.
        if (frame < view.frames) return true;
        written = engine::ScreenCapture::SaveScreenshotPNG(view.file, error);
        return false;
    };
    loop.Run(run);
    engine::Renderer::Shutdown();
    if (!written) {
        // An empty error means that the save was never tried, because the loop stopped before the
        // requested frame.
        std::fprintf(stderr, "velrun: screenshot not written: %s\n", error.empty() ? "the loop ended early" : error.c_str());
        return 1;
    }
    std::printf("%s: %s, %dx%d, frame %ld\n", view.file.string().c_str(), scene.c_str(), window->width(), window->height(), view.frames);
    return 0;
}

}  // namespace Velrun

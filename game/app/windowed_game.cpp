/*
 * Opens a window with the GL renderer on it and plays the race there until the frame loop returns,
 * or hands the same options to the headless race when no window can be had. Start-up goes window,
 * renderer, audio, scene, loop; after the loop, audio and renderer are shut down while the window
 * still exists.
 */
#include "game/app/windowed_game.h"

#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/platform/frame_loop.h"
#include "engine/render/renderer.h"
#include "game/app/headless_race.h"
#include "game/app/race_scene_start.h"

namespace Velrun {

std::unique_ptr<engine::Window> OpenGameWindow(const ViewChoice& view, bool offscreen, std::string& error) {
    engine::WindowSettings settings;
    settings.width = view.width;
    settings.height = view.height;
    settings.offscreen = offscreen;
    std::unique_ptr<engine::Window> window = engine::Window::Open(settings, error);
    if (window == nullptr) return nullptr;
    // The renderer needs the window's context, so it starts second; if it fails, returning null
    // lets the unique_ptr destroy the window.
    if (!engine::Renderer::Initialise("gl")) {
        error = "the GL renderer did not start on the window's context (see the log above)";
        return nullptr;
    }
    return window;
}

int RunWindowedGame(engine::World& world, const LaunchOptions& options) {
    std::string error;
    std::unique_ptr<engine::Window> window = OpenGameWindow(options.view, false, error);
    if (window == nullptr) {
        std::fprintf(stderr, "velrun: no window to play in (%s); running the race headless instead\n", error.c_str());
        return RunHeadlessRace(world, options);
    }
    // No sound device is no reason to stop: the audio server warns once and stays silent.
    engine::Audio::Initialise("openal");
    std::string scene;
    if (!StartRaceScene(options, scene, error)) {
        std::fprintf(stderr, "velrun: %s\n", error.c_str());
        engine::Renderer::Shutdown();
        return 2;
    }
    engine::FrameLoop loop(world, *window);
    loop.Run();
    engine::Audio::Shutdown();
    engine::Renderer::Shutdown();
    return 0;
}

}  // namespace Velrun

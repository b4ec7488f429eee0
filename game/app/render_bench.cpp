/*
 * Draws a fixed Circuit race offscreen and reports where each frame's time goes. Every pass of the
 * loop ticks the world, submits the drawing and waits for the GL, with clock readings between
 * these stages. FrameCosts adds up the differences once the warm-up is over, and the sums are
 * divided by the number of measured frames at the end. The window has to be open before the scene
 * is loaded, and the renderer is shut down on each path that leaves after that.
 */
#include "game/app/render_bench.h"

#include <chrono>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/platform/cpu_clock.h"
#include "engine/platform/sdl_event_pump.h"
#include "engine/render/renderer.h"
#include "game/app/race_scene_start.h"
#include "game/app/windowed_game.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

// Read from the steady clock, which is never set back; only the difference between two readings
// has a meaning.
double WallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Sums over the measured frames, s.
struct FrameCosts {
    // CPU sums count the calling thread's time alone, so work on other threads shows up at most in
    // the wall sums.
    double gameCpu = 0;
    double submitCpu = 0;
    double submitWall = 0;
    double finishWall = 0;
    double wall = 0;
};

}  // namespace

int RunRenderBench(engine::World& world, const LaunchOptions& options) {
    LaunchOptions bench = options;
    bench.race.raceType = "Circuit";
    bench.race.opponents = 5;
    if (!bench.race.laps) bench.race.laps = 1;
    if (!options.seed) engine::SeedGlobalRandom(1);  // the same grid and AI mix every time

    std::string error;
    std::unique_ptr<engine::Window> window = OpenGameWindow(bench.view, true, error);
    if (window == nullptr) {
        std::fprintf(stderr, "velrun: cannot draw offscreen: %s\n", error.c_str());
        return 1;
    }
    std::string scene;
    if (!StartRaceScene(bench, scene, error)) {
        std::fprintf(stderr, "velrun: %s\n", error.c_str());
        engine::Renderer::Shutdown();
        return 2;
    }

    // The first second spawns the racers and sends every mesh and texture to the GL.
    constexpr long kWarmUpFrames = 60;
    const long measured = options.view.frames;
    engine::SdlEventPump pump(*window);
    FrameCosts costs;
    // With the default 600 frames the loop runs 660 times, and frames 0 to 59 are drawn but not
    // counted.
    for (long frame = 0; frame < kWarmUpFrames + measured; ++frame) {
        pump.Pump();
        const double w0 = WallSeconds(), c0 = engine::ThreadCpuSeconds();
        world.Tick(bench.frameTime);
        const double c1 = engine::ThreadCpuSeconds(), w1 = WallSeconds();
        engine::Renderer::RenderFrame();
        const double c2 = engine::ThreadCpuSeconds(), w2 = WallSeconds();
        window->Present();
        // Finishing inside the timed span charges the drawing to the frame that caused it instead
        // of letting it spill into the next one.
        window->Finish();
        const double w3 = WallSeconds();
        // Called after the last clock reading, so its cost stays out of the figures, and before
        // the warm-up check, so the AI drives from the start.
        KeepAIOnPlayer();
        if (frame < kWarmUpFrames) continue;
        costs.gameCpu += c1 - c0;
        costs.submitCpu += c2 - c1;
        costs.submitWall += w2 - w1;
        costs.finishWall += w3 - w2;
        costs.wall += w3 - w0;
    }
    // The render statistics are fetched before Shutdown, while the renderer is still running.
    const engine::RenderStats stats = engine::Renderer::stats();
    const std::size_t racers = engine::FindObjectsOfType<Statistics>().size();
    engine::Renderer::Shutdown();

    const double n = static_cast<double>(measured);
    std::printf("render bench: %s, %dx%d offscreen, %zu racers, %ld frames after %ld of warm-up\n", scene.c_str(), window->width(),
                window->height(), racers, measured, kWarmUpFrames);
    std::printf("last frame: %d cameras, %d draw calls, %d triangles, %d culled\n", stats.cameras, stats.drawCalls, stats.triangles,
                stats.culled);
    // Sums are in seconds, hence the factor 1e3: 1.2 s over 600 frames prints 2.00 ms.
    std::printf("game code: %.2f ms CPU per frame\n", costs.gameCpu / n * 1e3);
    std::printf("render submission: %.2f ms CPU per frame (%.2f ms wall; includes the GL driver's share on this thread)\n",
                costs.submitCpu / n * 1e3, costs.submitWall / n * 1e3);
    std::printf("waiting for the GL to finish: %.2f ms per frame\n", costs.finishWall / n * 1e3);
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(engine::PeakResidentBytes()) / (1024.0 * 1024.0));
    // Based on the timed spans only, without event pumping: 600 frames in 7.5 s give 80.0.
    std::printf("frames per second: %.1f\n", costs.wall > 0 ? n / costs.wall : 0);
    return 0;
}

}  // namespace Velrun

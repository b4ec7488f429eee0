/*
 * Ticks a world a set number of times without waiting between frames, then reports what that run
 * added. FormatSummary turns the result into text.
 */
#include "engine/platform/headless_runner.h"

#include <chrono>

#include <fmt/format.h>

namespace engine {

HeadlessSummary RunHeadless(World& world, const HeadlessRun& run) {
    HeadlessSummary summary;
    const auto wallStart = std::chrono::steady_clock::now();
    // The world may have run before, so its counters are noted here and subtracted at the end.
    const long startFrames = world.time.frameCount;
    const long startSteps = world.time.fixedStepCount;
    const double startTime = world.time.unscaledTime;
    // Adding 0.5 rounds to the nearest frame. 10 s at 1/60 s gives 600 even if the division lands
    // just under it, where plain truncation would give 599.
    const long frames = static_cast<long>(run.seconds / run.frameTime + 0.5);
    for (long i = 0; i < frames; ++i) {
        world.Tick(run.frameTime);
        if (run.finished && run.finished()) {
            summary.endedEarly = true;
            break;
        }
    }
    // Read after the loop, so this names the scene active at the end.
    summary.scene = world.activeScene().name();
    summary.frames = world.time.frameCount - startFrames;
    summary.fixedSteps = world.time.fixedStepCount - startSteps;
    summary.simulatedSeconds = world.time.unscaledTime - startTime;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    summary.objects = world.activeScene().objectCount();
    return summary;
}

std::string FormatSummary(const HeadlessSummary& s) {
    // A run too short for the clock to measure reports speed 0 instead of dividing by zero.
    const double speed = s.wallSeconds > 0 ? s.simulatedSeconds / s.wallSeconds : 0;
    return fmt::format(
        "scene: {}\nframes: {}\nfixed steps: {}\nsimulated seconds: {:.2f}\nwall seconds: {:.3f}\nobjects: {}\n"
        "simulated seconds per wall second: {:.0f}\n",
        s.scene, s.frames, s.fixedSteps, s.simulatedSeconds, s.wallSeconds, s.objects, speed);
}

}  // namespace engine

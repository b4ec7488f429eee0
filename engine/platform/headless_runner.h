#pragma once
// Steps a world with a fixed frame time, as fast as the CPU allows, with no window,
// renderer or sound device: for tests, benchmarks, AI races and CI.

#include <functional>
#include <string>

#include "engine/core/world.h"

namespace engine {

struct HeadlessRun {
    float seconds = 10;           // simulated time limit, s
    float frameTime = 1.0f / 60;  // s per frame
    // Checked after every frame; returning true ends the run early.
    std::function<bool()> finished;
};

struct HeadlessSummary {
    std::string scene;
    long frames = 0;
    long fixedSteps = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    std::size_t objects = 0;
    bool endedEarly = false;  // `finished` said so before the time limit
};

HeadlessSummary RunHeadless(World& world, const HeadlessRun& run);
std::string FormatSummary(const HeadlessSummary& summary);

}  // namespace engine

#pragma once
// velrun --bench-render: the standard 6-racer circuit race (5 AI opponents, the AI on
// the player's vehicle too, seed 1 unless --seed) drawn offscreen at 1280x720 (or
// --width/--height). After a second of warm-up it measures --frames frames (default
// 600) and prints frames per second, the CPU milliseconds per frame spent in game code
// (the world's frame) and in render submission, the time spent waiting for the GL to
// finish drawing, and the peak memory.

#include "engine/core/world.h"
#include "game/app/launch_options.h"

namespace Velrun {

// Process exit status: 0 measured, 1 no offscreen GL, 2 bad content.
int RunRenderBench(engine::World& world, const LaunchOptions& options);

}  // namespace Velrun

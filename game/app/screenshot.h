#pragma once
// velrun --screenshot FILE: draws the race the race flags describe offscreen (through
// the software GL when there is no GPU or display), with the AI driving the player's
// vehicle and a fixed frame time, and writes frame N as a PNG. The same flags give the
// same picture.

#include "engine/core/world.h"
#include "game/app/launch_options.h"

namespace Velrun {

// Process exit status: 0 written, 2 bad arguments or content, 1 no offscreen GL or the
// file could not be written (with the reason on stderr).
int RunScreenshot(engine::World& world, const LaunchOptions& options);

}  // namespace Velrun

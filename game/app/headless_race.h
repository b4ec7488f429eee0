#pragma once
// A whole race without window or sound: writes the race preferences the menu would
// write, loads the race scene, lets the AI drive the player's vehicle too, and steps
// with a fixed frame time until every racer has finished or is out (or the time limit
// runs out). The bench runs the standard race and reports what it cost.
//
// Both return the process exit status: 0 the race reached its end, 1 the time limit
// ran out first, 2 bad arguments or content (with a message on stderr naming it).

#include "engine/core/world.h"
#include "game/app/launch_options.h"

namespace Velrun {

int RunHeadlessRace(engine::World& world, const LaunchOptions& options);
int RunRaceBench(engine::World& world, const LaunchOptions& options);

}  // namespace Velrun

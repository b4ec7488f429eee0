#pragma once
// `velrun --headless --bench`: runs the standard race and reports what it cost. The
// standard race is a 6-racer circuit race on the default track, 3 motorbikes (the
// player's Kestrel 125, driven by the AI, among them) and 3 cars, one lap unless --laps
// says otherwise, seed 1 unless --seed says otherwise. With --race-type other than
// Circuit it runs that race as the race command would (a long time trial is the soak
// run) and reports the same figures.
//
// Besides the costs it reports the race's health: frames with a NaN position or speed,
// and the longest time a racer in the race stood still.
//
// Prints, last, "simulated seconds per wall second: X". Returns the exit status of the
// race command (0 also when the time limit ran out: the figures are still valid).

#include "engine/core/world.h"
#include "game/app/launch_options.h"

namespace Velrun {

int RunRaceBench(engine::World& world, const LaunchOptions& options);

}  // namespace Velrun

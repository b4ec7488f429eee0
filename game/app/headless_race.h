#pragma once
// A whole race without window or sound: writes the race preferences the menu would
// write, loads the race scene, lets the AI drive the player's vehicle too, and steps
// with a fixed frame time until the player's race has ended and every other racer has
// finished or is out (or the time limit runs out).
//
// The race has reached its end when:
//   - the player's race is over: it finished (EndRace), was knocked out, or, in a time
//     trial, whose laps never end the race, completed the laps asked for;
//   - and every other racer has finished or is out; in an elimination race the one
//     racer left standing after the player has gone is done too (nobody is left to
//     eliminate it); in a time trial the other racers do not count.

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/headless_runner.h"
#include "game/app/launch_options.h"
#include "game/app/race_results.h"

namespace Velrun {

class HeadlessRace {
public:
    // Runs once the scene has loaded, before its first frame (the race manager has woken
    // and read the preferences; nobody has spawned yet).
    std::function<void()> beforeFirstFrame;
    // Runs after every frame of the race.
    std::function<void()> afterFrame;

    // Writes the preferences, loads the scene and runs the race. False, with error naming
    // the bad argument or content, when the race could not be run.
    bool Run(engine::World& world, const LaunchOptions& options, std::string& error);

    // Valid after a successful Run.
    const RaceResults& results() const { return results_; }
    const engine::HeadlessSummary& summary() const { return summary_; }
    // The race reached its end before the time limit.
    bool reachedEnd() const { return summary_.endedEarly; }

private:
    RaceResults results_;
    engine::HeadlessSummary summary_;
};

// The --headless race command: prints the table (or JSON) and returns the process exit
// status: 0 the race reached its end, 1 the time limit ran out first, 2 bad arguments or
// content (with a message on stderr naming it).
int RunHeadlessRace(engine::World& world, const LaunchOptions& options);

}  // namespace Velrun

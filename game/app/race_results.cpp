/*
 * Turns a finished RaceResults into text, either an aligned table or a single JSON object. Both
 * walk the racers in the order they are stored and do no sorting, so the caller must supply them
 * in rank order. The table condenses the finished and knockedOut flags into one word through
 * StatusOf, while the JSON keeps both flags and the raw times in seconds.
 */
#include "game/app/race_results.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/race/race_manager.h"

namespace Velrun {

// A knock-out outranks a finish: a racer with both flags set in an Elimination race is
// "eliminated", not "finished".
std::string StatusOf(const RacerResult& racer, const std::string& raceType) {
    if (racer.finished && !racer.knockedOut) return "finished";
    if (racer.knockedOut) {
        if (raceType == "Elimination") return "eliminated";
        if (raceType == "Checkpoints") return "timed out";
        return "knocked out";
    }
    return "running";
}

std::string FormatResultsTable(const RaceResults& results) {
    std::string out = fmt::format("{} race on {}, {} laps, {:.2f} simulated seconds\n", results.raceType,
                                  results.scene, results.laps, results.simulatedSeconds);
    // The widths match those of the racer rows below, so both formats must change together. They
    // are minimum widths: a name longer than 20 characters isn't cut but pushes its row to the
    // right.
    out += fmt::format("{:>3}  {:<20} {:<16} {:>9} {:>9} {:>4} {:>8}  {}\n", "pos", "name", "vehicle", "time",
                       "best lap", "laps", "respawns", "status");
    for (const RacerResult& r : results.racers) {
        const std::string best = r.bestLap ? RaceManager::FormatTime(*r.bestLap) : "-";
        out += fmt::format("{:>3}  {:<20} {:<16} {:>9} {:>9} {:>4} {:>8}  {}\n", r.rank, r.name, r.vehicle,
                           RaceManager::FormatTime(r.totalTime), best, r.lapsCompleted, r.respawns,
                           StatusOf(r, results.raceType));
    }
    return out;
}

std::string FormatResultsJson(const RaceResults& results) {
    // The ordered variant keeps keys in the order they are inserted, where the plain json type
    // would sort them by name.
    nlohmann::ordered_json racers = nlohmann::ordered_json::array();
    for (const RacerResult& r : results.racers) {
        racers.push_back({
            {"rank", r.rank},
            {"name", r.name},
            {"vehicle", r.vehicle},
            {"finished", r.finished},
            {"knockedOut", r.knockedOut},
            {"totalTime", r.totalTime},
            {"bestLap", r.bestLap ? nlohmann::ordered_json(*r.bestLap) : nlohmann::ordered_json(nullptr)},
            {"lapsCompleted", r.lapsCompleted},
            {"respawns", r.respawns},
        });
    }
    const nlohmann::ordered_json doc = {
        {"raceType", results.raceType},
        {"scene", results.scene},
        {"laps", results.laps},
        {"seed", results.seed ? nlohmann::ordered_json(*results.seed) : nlohmann::ordered_json(nullptr)},
        {"simulatedSeconds", results.simulatedSeconds},
        {"wallSeconds", results.wallSeconds},
        {"racers", racers},
    };
    // Without an indent argument dump writes everything on one line. It throws if a string, such
    // as a racer's name, isn't valid UTF-8.
    return doc.dump() + "\n";
}

}  // namespace Velrun

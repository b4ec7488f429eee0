#pragma once
// The outcome of one headless race: every racer in rank order, printed as a table for
// people or as one JSON object for scripts. Nothing here depends on the wall clock
// except wallSeconds, so two runs with the same seed print the same text apart from it.

#include <optional>
#include <string>
#include <vector>

namespace Velrun {

struct RacerResult {
    int rank = 0;                  // 1 = first, without gaps
    std::string name;
    std::string vehicle;
    bool finished = false;
    bool knockedOut = false;       // knocked out, eliminated or out of time
    float totalTime = 0;           // s racing since the start
    std::optional<float> bestLap;  // s; none before the first lap is done
    int lapsCompleted = 0;
    int respawns = 0;
};

struct RaceResults {
    std::string raceType;  // RaceManager::RaceType name
    std::string scene;
    int laps = 0;
    std::optional<long> seed;
    double simulatedSeconds = 0;
    double wallSeconds = 0;
    std::vector<RacerResult> racers;  // rank order
};

// "finished", "knocked out", "eliminated" (elimination race), "timed out" (checkpoint
// race) or "running".
std::string StatusOf(const RacerResult& racer, const std::string& raceType);

// Header line, one line per racer, times as race clocks (mm:ss:hh).
std::string FormatResultsTable(const RaceResults& results);
// One JSON object and a newline.
std::string FormatResultsJson(const RaceResults& results);

}  // namespace Velrun

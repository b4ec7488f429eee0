// AI driving on the shipped tracks: how fast and how cleanly the AI templates lap, and
// how a full field races. One iteration per case (a whole race), figures as counters:
//
// BM_AiSolo/<track>/<template>/<difficulty>: one AI racer alone, 3 laps.
//   lap_s            mean flying lap (laps 2 and 3)
//   firstLap_s       the lap from the standing start
//   respawnsPer10    respawns per 10 laps, any cause
//   stuckRespawns    respawns the AI's stuck check asked for
//   offRoadPerLap_s  seconds per lap off the road: half or more of the grounded wheels
//                    on a penalty surface (one of a bike's two, two of a car's four)
//   longestOff_s     the longest such stretch
//   laps             laps completed within the time limit (3 = all)
// BM_AiField/<track>/<template>: six of the template on the grid, Meduim, 3 laps.
//   overtakes        passes between racers (3 m either side; respawning or off-road
//                    racers left out)
//   respawnsPer10    as above, over all laps of the field
//   stuckRespawns    over the whole field
//   offRoadPerLap_s  over all laps of the field
//   lap_s            mean flying lap of the field
//   laps             laps completed by the whole field (18 = all)
//
// Tracks: the three circuits and levels 1, 9, 18 and 24 of the ladder's race scene.
// Run a part with --benchmark_filter, e.g. 'BM_AiSolo/SunvaleRing/.*'.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/game/control/track_drive.h"

namespace {

using Velrun::OpponentControl;
using Velrun::track_drive::TrackDrive;
using AiDifficulty = OpponentControl::AiDifficulty;

constexpr int kLaps = 3;
constexpr int kFieldSize = 6;
constexpr float kTimeLimit = 1200;  // s of race time: three laps of the longest track at a crawl

struct Track {
    const char* name;   // shown in the benchmark name
    const char* scene;
    int level;          // ladder level index for the "Race" scene, -1 for a circuit scene
};

const Track kTracks[] = {
    {"SunvaleRing", "SunvaleRing", -1},  {"RidgebackPass", "RidgebackPass", -1}, {"HarbourLoop", "HarbourLoop", -1},
    {"Level01", "Race", 0},             {"Level09", "Race", 8},                 {"Level18", "Race", 17},
    {"Level24", "Race", 23},
};
const char* const kTemplates[] = {"Kestrel125", "Tempest1000", "Wren16", "SolanoGT"};
const AiDifficulty kDifficulties[] = {AiDifficulty::Easy, AiDifficulty::Meduim, AiDifficulty::Hard};

std::string TemplatePath(const char* name) { return std::string("OpponentVehicles/") + name; }

struct Totals {
    int laps = 0, respawns = 0, stuckRespawns = 0;
    float offRoad = 0, longestOff = 0, flyingSum = 0, firstSum = 0;
    int flyingLaps = 0, firstLaps = 0;

    void Add(const Velrun::track_drive::RacerRecord& r) {
        laps += r.LapsDone();
        respawns += r.respawns;
        stuckRespawns += r.stuckRespawns;
        offRoad += r.offRoadSeconds;
        longestOff = std::max(longestOff, r.longestOffRoad);
        for (std::size_t k = 0; k < r.lapTimes.size(); ++k) {
            if (k == 0) {
                firstSum += r.lapTimes[k];
                ++firstLaps;
            } else {
                flyingSum += r.lapTimes[k];
                ++flyingLaps;
            }
        }
    }
    void Report(benchmark::State& state) const {
        const double lapCount = std::max(laps, 1);
        state.counters["laps"] = laps;
        state.counters["lap_s"] = flyingLaps > 0 ? flyingSum / flyingLaps : 0;
        state.counters["firstLap_s"] = firstLaps > 0 ? firstSum / firstLaps : 0;
        state.counters["respawnsPer10"] = 10.0 * respawns / lapCount;
        state.counters["stuckRespawns"] = stuckRespawns;
        state.counters["offRoadPerLap_s"] = offRoad / lapCount;
        state.counters["longestOff_s"] = longestOff;
    }
};

void Solo(benchmark::State& state, Track track, const char* vehicle, AiDifficulty difficulty) {
    for (auto _ : state) {
        TrackDrive drive;
        if (!drive.Load(track.scene, track.level) || drive.Spawn(TemplatePath(vehicle), 0, difficulty) == nullptr) {
            state.SkipWithError("the scene or the template did not load");
            return;
        }
        drive.Go();
        drive.DriveLaps(kLaps, kTimeLimit);
        Totals totals;
        totals.Add(*drive.racers.front());
        totals.Report(state);
    }
}

void Field(benchmark::State& state, Track track, const char* vehicle) {
    for (auto _ : state) {
        TrackDrive drive;
        if (!drive.Load(track.scene, track.level) || drive.GridSlots() < kFieldSize) {
            state.SkipWithError("the scene did not load or its grid is too small");
            return;
        }
        for (int slot = 0; slot < kFieldSize; ++slot)
            if (drive.Spawn(TemplatePath(vehicle), slot, AiDifficulty::Meduim) == nullptr) {
                state.SkipWithError("the template did not load");
                return;
            }
        drive.Go();
        drive.DriveLaps(kLaps, kTimeLimit);
        Totals totals;
        for (const auto& r : drive.racers) totals.Add(*r);
        totals.Report(state);
        state.counters["overtakes"] = drive.overtakes;
    }
}

const bool kRegistered = [] {
    for (const Track& track : kTracks)
        for (const char* vehicle : kTemplates) {
            for (const AiDifficulty difficulty : kDifficulties) {
                const std::string name = std::string("BM_AiSolo/") + track.name + "/" + vehicle + "/" +
                                         std::string(engine::EnumName(difficulty));
                benchmark::RegisterBenchmark(name.c_str(), Solo, track, vehicle, difficulty)
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
            }
            const std::string name = std::string("BM_AiField/") + track.name + "/" + vehicle;
            benchmark::RegisterBenchmark(name.c_str(), Field, track, vehicle)->Iterations(1)->Unit(benchmark::kSecond);
        }
    return true;
}();

}  // namespace

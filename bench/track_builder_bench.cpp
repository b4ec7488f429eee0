// Cost of building a track from its description at scene load, for each shipped circuit,
// and of reading and validating the description file alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "game/race/track/track_builder.h"
#include "game/race/track/track_file.h"

namespace {

std::filesystem::path Track(const std::string& name) { return std::filesystem::path(VELRUN_CONTENT_DIR) / "tracks" / name; }

void BuildShippedTrack(benchmark::State& state, const std::string& name) {
    const Velrun::TrackFile file = Velrun::ReadTrackFile(Track(name));
    if (!file.ok()) {
        state.SkipWithError(file.issues.front().ToString().c_str());
        return;
    }
    std::size_t triangles = 0;
    for (auto _ : state) {
        Velrun::TrackBuild build = Velrun::BuildTrack(file.description);
        triangles = 0;
        for (const Velrun::TrackMesh& m : build.model->meshes) triangles += m.triangleCount();
        benchmark::DoNotOptimize(build);
    }
    state.counters["lap_m"] = Velrun::BuildTrack(file.description).model->lapLength;
    state.counters["triangles"] = static_cast<double>(triangles);
}

void ReadAndValidate(benchmark::State& state, const std::string& name) {
    for (auto _ : state) benchmark::DoNotOptimize(Velrun::ReadTrackFile(Track(name)));
}

BENCHMARK_CAPTURE(BuildShippedTrack, SunvaleRing, std::string("sunvale_ring.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildShippedTrack, RidgebackPass, std::string("ridgeback_pass.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildShippedTrack, HarbourLoop, std::string("harbour_loop.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndValidate, SunvaleRing, std::string("sunvale_ring.json"))->Unit(benchmark::kMillisecond);

}  // namespace

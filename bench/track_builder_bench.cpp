// Cost of building a track from its description at scene load, for each shipped circuit,
// of reading and validating the description file alone, and of loading the level
// ladder's race scene (24 track objects, one of them built).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "game/app/register_game_components.h"
#include "game/race/level_selection.h"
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
    for (auto _ : state) benchmark::DoNotOptimize(Velrun::BuildTrack(file.description));
    const Velrun::TrackModel model = *Velrun::BuildTrack(file.description).model;
    std::size_t collided = 0, dressing = 0;
    for (const Velrun::TrackMesh& m : model.meshes) collided += m.triangleCount();
    for (const Velrun::TrackMesh& m : model.dressing) dressing += m.triangleCount();
    const auto ground = static_cast<std::size_t>(model.terrain.columns - 1) * static_cast<std::size_t>(model.terrain.rows - 1) * 2;
    state.counters["lap_m"] = model.lapLength;
    state.counters["triangles"] = static_cast<double>(collided);  // road, kerbs, run-off, barriers: drawn and collided
    state.counters["dressing_triangles"] = static_cast<double>(dressing);
    state.counters["ground_triangles"] = static_cast<double>(ground);
    state.counters["decorations"] = static_cast<double>(model.decorations.size());
}

void ReadAndValidate(benchmark::State& state, const std::string& name) {
    for (auto _ : state) benchmark::DoNotOptimize(Velrun::ReadTrackFile(Track(name)));
}

// The whole scene as the game loads it: parse, 24 level objects, the chosen level's
// track built and assembled, the race manager created.
void LoadLadderScene(benchmark::State& state) {
    engine::RegisterEngineComponents();
    engine::RegisterRenderAssetLoaders();
    engine::RegisterAudioClipLoader();
    Velrun::RegisterGameComponents();
    engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
    Velrun::LevelSelection::levelNo = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::World world;
        if (!engine::SceneManager::Initialise(world, engine::Resources::ContentRoot()) || !engine::SceneManager::LoadSceneNow("Race")) {
            state.SkipWithError("the Race scene does not load");
            break;
        }
    }
    Velrun::LevelSelection::levelNo = 0;
}

BENCHMARK(LoadLadderScene)->Arg(0)->Arg(11)->Arg(23)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildShippedTrack, SunvaleRing, std::string("sunvale_ring.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildShippedTrack, RidgebackPass, std::string("ridgeback_pass.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildShippedTrack, HarbourLoop, std::string("harbour_loop.json"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAndValidate, SunvaleRing, std::string("sunvale_ring.json"))->Unit(benchmark::kMillisecond);

}  // namespace

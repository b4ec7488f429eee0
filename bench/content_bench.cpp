// Cost of loading a scene file: parsing (worker thread in a background load) and
// building the objects (main thread, the frame in which the scene switches).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/json_document.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"

namespace {

// Objects in nested groups of ten, each with a transform, as a generated track has.
std::string SceneText(int objects) {
    std::string text = R"({ "objects": [)";
    for (int g = 0; g < objects / 10; ++g) {
        text += (g == 0 ? "" : ",");
        text += R"({ "name": "Group )" + std::to_string(g) + R"(", "transform": { "position": [1, 2, 3] }, "children": [)";
        for (int i = 0; i < 9; ++i)
            text += std::string(i == 0 ? "" : ",") + R"({ "name": "Node", "transform": { "position": [0.5, 0, 2], "rotation": [0, 15, 0], "scale": [1, 1, 1] } })";
        text += "] }";
    }
    return text + "] }";
}

void BM_ParseScene(benchmark::State& state) {
    const std::string text = SceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::Result<engine::JsonDocument> doc = engine::ParseJson("Bench.json", text);
        benchmark::DoNotOptimize(doc.value.root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParseScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BuildScene(benchmark::State& state) {
    engine::World world;
    const engine::Result<engine::JsonDocument> doc = engine::ParseJson("Bench.json", SceneText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        engine::Result<std::unique_ptr<engine::Scene>> scene = engine::BuildScene(doc.value, "Bench", 0, world.settings);
        benchmark::DoNotOptimize(scene.value.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BuildScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

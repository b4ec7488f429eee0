// Ray casts on a shipped track, as a race makes them: the AI's sensor rays (18 m ahead at
// bonnet height, fanned out) and the wheels' short rays down onto the road, from points
// along the route of the assembled SunvaleRing scene (road, kerb, verge and barrier
// meshes, terrain, triggers). The whole race is measured by `velrun --headless --bench`.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "game/app/register_game_components.h"
#include "game/race/route_point.h"
#include "game/race/waypoint_circuit.h"

namespace {

using namespace engine;

constexpr int kSpots = 200;             // points along the route
constexpr float kSensorHeight = 0.9f;   // m above the route
constexpr float kSensorLength = 18;     // m
constexpr float kWheelRayLength = 1.2f; // m, from just above the wheel top to below its bottom

struct Spot {
    Vec3 at;
    Vec3 forward;
};

// The scene, loaded once for every benchmark of this file.
struct Track {
    Track() {
        RegisterEngineComponents();
        RegisterRenderAssetLoaders();
        RegisterAudioClipLoader();
        Velrun::RegisterGameComponents();
        SetCurrentPrefs(PreferenceStore::OpenInMemory());
        LogCapture quiet;
        if (!SceneManager::Initialise(world, Resources::ContentRoot()) || !SceneManager::LoadSceneNow("SunvaleRing")) return;
        PhysicsWorld::Of(world.activeScene()).Prepare();
        Velrun::WaypointCircuit* route = FindObjectOfType<Velrun::WaypointCircuit>();
        if (route == nullptr || route->distances.empty()) return;
        const float length = route->distances.back();
        for (int k = 0; k < kSpots; ++k) {
            const Velrun::RoutePoint p = route->GetRoutePoint(length * static_cast<float>(k) / kSpots);
            spots.push_back({p.position, p.direction});
        }
    }
    World world;
    std::vector<Spot> spots;
};

Track& TheTrack() {
    static Track track;
    return track;
}

void BM_SensorRayOnTrack(benchmark::State& state) {
    Track& track = TheTrack();
    if (track.spots.empty()) {
        state.SkipWithError("SunvaleRing did not load");
        return;
    }
    PhysicsWorld& physics = PhysicsWorld::Of(track.world.activeScene());
    const float fan[] = {0, 30, -30, 90, -90};
    std::size_t k = 0;
    long hits = 0;
    for (auto _ : state) {
        const Spot& s = track.spots[k++ % track.spots.size()];
        const Vec3 dir = Rotate(AngleAxis(fan[k % 5], kVecUp), s.forward);
        RaycastHit hit;
        hits += physics.Raycast(s.at + Vec3{0, kSensorHeight, 0}, dir, kSensorLength, hit) ? 1 : 0;
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SensorRayOnTrack);

void BM_WheelRayOnTrack(benchmark::State& state) {
    Track& track = TheTrack();
    if (track.spots.empty()) {
        state.SkipWithError("SunvaleRing did not load");
        return;
    }
    PhysicsWorld& physics = PhysicsWorld::Of(track.world.activeScene());
    std::size_t k = 0;
    for (auto _ : state) {
        const Spot& s = track.spots[k++ % track.spots.size()];
        RaycastHit hit;
        benchmark::DoNotOptimize(physics.Raycast(s.at + Vec3{0, 0.8f, 0}, {0, -1, 0}, kWheelRayLength, hit));
    }
}
BENCHMARK(BM_WheelRayOnTrack);

}  // namespace

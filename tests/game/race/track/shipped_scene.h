#pragma once
// A shipped race scene loaded from content into a world of its own, as the game loads it
// (every component registered, preferences in memory, the level and day/night choice
// set first), with the warnings and errors of the load kept, the active track's builder
// and its description's layout at hand.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/render_settings.h"
#include "game/app/menu_manager.h"
#include "game/app/register_game_components.h"
#include "game/race/level_selection.h"
#include "game/race/track/track_builder_component.h"
#include "game/race/track/track_file.h"
#include "game/race/track/track_layout.h"

namespace Velrun::test {

// A race scene loaded from the shipped content into a world of its own, with the log of
// the load kept.
class ShippedScene {
public:
    // prepare runs after the fresh preference store is in place, before the load.
    explicit ShippedScene(const std::string& scene, int level = 0, int daynight = 0, const std::function<void()>& prepare = {}) {
        engine::RegisterEngineComponents();
        engine::RegisterRenderAssetLoaders();
        engine::RegisterAudioClipLoader();
        RegisterGameComponents();
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::RenderSettings::Reset();
        LevelSelection::levelNo = level;
        MenuManager::daynighttime = daynight;
        if (prepare) prepare();
        engine::LogCapture capture;
        loaded = engine::SceneManager::Initialise(world, engine::Resources::ContentRoot()) && engine::SceneManager::LoadSceneNow(scene);
        for (const engine::LogEntry& e : capture.Entries())
            if (e.level != engine::LogLevel::Info) problems.push_back(e.text);
        if (!loaded) return;
        for (TrackBuilder* b : Objects<TrackBuilder>())
            if (b->gameObject().activeInHierarchy()) builder = b;
        if (builder == nullptr) return;
        track = ReadTrackFile(engine::Resources::PathOf(builder->track + ".json"));
        if (track.ok()) layout = std::make_unique<TrackLayout>(track.description);
    }
    ~ShippedScene() {
        LevelSelection::levelNo = 0;
        MenuManager::daynighttime = 0;
        engine::RenderSettings::Reset();
    }

    engine::Scene& scene() { return world.activeScene(); }
    template <class T>
    std::vector<T*> Objects() {
        std::vector<T*> out;
        scene().FindObjectsOfType(out, true);
        return out;
    }
    const CentreLine& line() const { return layout->line; }

    // The surface a wheel would read below a point: the physic material of the first track
    // collider under it (within reach metres up or down), or on the terrain the dominant
    // splat layer there.
    std::string SurfaceUnder(engine::Vec3 p, float reach = 4) {
        const uint32_t track = 1u << engine::Settings().NameToLayer("Track");
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(p + engine::Vec3{0, reach, 0}, {0, -1, 0}, 2 * reach, hit, track)) return "nothing";
        if (dynamic_cast<engine::TerrainCollider*>(hit.collider) != nullptr) {
            const engine::Terrain* terrain = hit.collider->GetComponent<engine::Terrain>();
            const int layer = terrain->DominantLayerAt(hit.point);
            return "terrain " + terrain->terrainData->terrainLayers[static_cast<std::size_t>(layer)].name;
        }
        const auto& material = hit.collider->sharedMaterial();
        return material ? material->name : "no material on " + hit.collider->gameObject().name;
    }

    engine::World world;
    bool loaded = false;
    std::vector<std::string> problems;  // warnings and errors of the load
    TrackBuilder* builder = nullptr;    // the active track's
    TrackFile track;
    std::unique_ptr<TrackLayout> layout;
};

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

inline bool IsOneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

}  // namespace Velrun::test

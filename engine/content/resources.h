#pragma once
// Content by path under the content root: templates (prefab files) and text files.
// Templates are loaded once into an asset scene of their own that never starts, so
// their components never wake; Instantiate copies them into the running scene. The
// cache owns them until UnloadAll or a change of content root. Main thread only.
//
// The content root is, in this order: the path given to SetContentRoot, the
// environment variable VELRUN_CONTENT_DIR, the content folder of the source tree the
// engine was built from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/load_result.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

class Resources {
public:
    static std::filesystem::path ContentRoot();
    // Also forgets every cached template and asset. An empty path returns to the default.
    static void SetContentRoot(std::filesystem::path root);
    // The file a content path ("PlayerVehicles/Bike.json") names under the root.
    static std::filesystem::path PathOf(std::string_view contentPath);

    // The root of the template in <root>/<path>.json ("PlayerVehicles/Bike").
    static Result<GameObject*> LoadPrefab(std::string_view path);
    // The template's root (T = GameObject) or the root's component of type T; null when
    // it is missing or broken, with the reason logged as an error.
    template <class T>
    static T* Load(std::string_view path);
    // The content paths of the templates directly in a folder ("PlayerVehicles" gives
    // "PlayerVehicles/Bike", ...), sorted; LoadAll loads them in that order, leaving out
    // (and logging) the broken ones.
    static std::vector<std::string> ListPrefabs(std::string_view folder);
    static std::vector<GameObject*> LoadAll(std::string_view folder);
    // The path a cached template was loaded from, if root is one.
    static std::optional<std::string> PrefabPathOf(const GameObject& root);

    // The contents of the text resource "Name": <root>/Name.txt, else <root>/Name.json
    // (or the name as given when it has one of those extensions). A missing resource is
    // nullopt without a log line, since callers report it in their own words; a file
    // that exists but cannot be read is logged as an error.
    static std::optional<std::string> LoadText(std::string_view name);

    // Destroys every cached template (handles to them read as absent) and forgets the
    // cached assets.
    static void UnloadAll();
};

template <class T>
T* Resources::Load(std::string_view path) {
    Result<GameObject*> r = LoadPrefab(path);
    if (!r) {
        Log::Error(r.error->ToString());
        return nullptr;
    }
    if constexpr (std::is_same_v<T, GameObject>) return r.value;
    else return r.value->GetComponent<T>();
}

}  // namespace engine

#pragma once
// Shared assets (physics materials, audio clips, materials, textures...) loaded by
// type and path through loaders that each module registers at start-up, and cached so
// that every reference to the same path shares one asset. Main thread only.
//
//     Assets::RegisterLoader("AudioClip", [](const std::string& path) -> Result<std::shared_ptr<void>> {
//         auto clip = DecodeClip(Resources::PathOf(path));  // the file under the content root
//         if (!clip) return LoadError{path, 0, 0, "", "not a sound file"};
//         return std::shared_ptr<void>(std::move(clip));
//     });
//
// A component field AssetRef<T> (T::kAssetType names the loader) is set from
// {"asset": "path"} in a scene file.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/load_result.h"
#include "engine/core/log.h"

namespace engine {

class Assets {
public:
    // path is the asset's path as written in content (relative to the content root).
    using Loader = std::function<Result<std::shared_ptr<void>>(const std::string& path)>;

    // Replaces any earlier loader of the type.
    static void RegisterLoader(std::string assetType, Loader loader);
    static bool HasLoader(std::string_view assetType);

    // The cached asset, or the loader's result (cached when it succeeded). A type with no
    // loader, or a loader that returns null without an error, is reported as an error.
    static Result<std::shared_ptr<void>> Load(std::string_view assetType, std::string_view path);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);

    // Forgets every cached asset (loaders stay); holders keep theirs alive.
    static void ClearCache();
};

template <class T>
std::shared_ptr<T> Assets::Load(std::string_view path) {
    Result<std::shared_ptr<void>> r = Load(T::kAssetType, path);
    if (!r) {
        Log::Error(r.error->ToString());
        return nullptr;
    }
    return std::static_pointer_cast<T>(r.value);
}

}  // namespace engine

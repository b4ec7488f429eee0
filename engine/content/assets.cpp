/*
 * Keeps one process-wide table of loaders by asset type and one cache by type and path. Load
 * answers from the cache when it can; otherwise it runs the type's loader and stores the result
 * only if that succeeded with a non-null asset. Replacing a loader leaves assets already cached in
 * place.
 */
#include "engine/content/assets.h"

#include <map>
#include <utility>

#include "engine/core/object.h"

namespace engine {
namespace {

struct State {
    // Assets may hold engine objects, whose slot table must outlive this cache: touching
    // it first makes it destroyed after this state at exit.
    State() { (void)Object::LiveCount(); }
    std::map<std::string, Assets::Loader, std::less<>> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
};

State& S() {
    // Built on first use, so a loader may be registered during static initialisation of another
    // source file.
    static State state;
    return state;
}

}  // namespace

void Assets::RegisterLoader(std::string assetType, Loader loader) { S().loaders[std::move(assetType)] = std::move(loader); }

bool Assets::HasLoader(std::string_view assetType) { return S().loaders.contains(assetType); }

Result<std::shared_ptr<void>> Assets::Load(std::string_view assetType, std::string_view path) {
    State& s = S();
    auto key = std::make_pair(std::string(assetType), std::string(path));
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto loader = s.loaders.find(assetType);
    if (loader == s.loaders.end())
        return LoadError{std::string(path), 0, 0, "", "no loader for assets of type " + std::string(assetType) + " is registered (Assets::RegisterLoader)"};
    Result<std::shared_ptr<void>> loaded = loader->second(key.second);
    // Failures are not cached, so the next Load of the same path runs the loader again.
    if (!loaded) return loaded;
    if (loaded.value == nullptr) return LoadError{std::string(path), 0, 0, "", "the " + std::string(assetType) + " loader returned nothing"};
    s.cache.emplace(std::move(key), loaded.value);
    return loaded;
}

void Assets::ClearCache() { S().cache.clear(); }

}  // namespace engine

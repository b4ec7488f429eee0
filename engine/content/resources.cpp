/*
 * Finds files under the content root, builds and caches prefab templates, and reads text
 * resources. The cache, the chosen root and the stack of loads in progress live in one State
 * reached through S(). LoadPrefab answers from the cache or checks the path, builds the file into
 * a scene of its own and stores that scene; failures are not stored, so a later call tries again.
 * Load, LoadAll and ListPrefabs build on the same content paths.
 */
#include "engine/content/resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/content/assets.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Owns the scene that holds the template; root points into that scene and is valid only as long as
// it lives.
struct Template {
    std::unique_ptr<Scene> scene;
    GameObject* root = nullptr;
};

struct State {
    // Templates are engine objects, whose slot table must outlive this cache: touching
    // it first makes it destroyed after this state at exit.
    State() { (void)Object::LiveCount(); }
    std::filesystem::path root;  // empty: the default
    // std::less<> allows a lookup by string_view without building a std::string key.
    std::map<std::string, Template, std::less<>> templates;
    std::vector<std::string> loading;  // templates being built, to catch one that contains itself
};

State& S() {
    static State state;
    return state;
}

// What is wrong with a content path, or "" when it is usable.
std::string PathProblem(std::string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.front() == '/' || path.find('\\') != std::string_view::npos) return "content paths are relative, with '/' between folders";
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash is caught: "a/" leaves start at 2,
    // which yields an empty last part and is refused.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return "content paths name folders and files under the content root only";
        start = slash + 1;
    }
    return {};
}

// Falls back to default settings when no World is current, so templates can be built without one.
const ProjectSettings& CurrentSettings() {
    static const ProjectSettings defaults;
    World* w = World::Current();
    return w != nullptr ? w->settings : defaults;
}

}  // namespace

std::filesystem::path Resources::ContentRoot() {
    if (!S().root.empty()) return S().root;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VELRUN_CONTENT_DIR"); env != nullptr && *env != '\0') return env;
    return VELRUN_CONTENT_DIR;
}

void Resources::SetContentRoot(std::filesystem::path root) {
    // The cache is keyed by content path, not by file, so templates from the old root would
    // otherwise be returned for the same names under the new one.
    UnloadAll();
    S().root = std::move(root);
}

std::filesystem::path Resources::PathOf(std::string_view contentPath) { return ContentRoot() / std::filesystem::path(contentPath); }

Result<GameObject*> Resources::LoadPrefab(std::string_view path) {
    State& s = S();
    const std::string name(path);
    // Looking here before the path check is enough, because only paths that passed the check are
    // ever stored.
    if (auto it = s.templates.find(path); it != s.templates.end()) return it->second.root;
    if (std::string problem = PathProblem(path); !problem.empty()) return LoadError{name, 0, 0, "", "bad template path '" + name + "': " + problem};
    const std::filesystem::path file = PathOf(name + ".json");
    // The cache cannot catch a cycle, as a template enters it only once built. If A contains B and
    // B contains A, loading holds A and B when A is asked for again, and the message reads "A -> B
    // -> A".
    if (std::find(s.loading.begin(), s.loading.end(), name) != s.loading.end()) {
        std::string chain;
        for (const std::string& p : s.loading) chain += p + " -> ";
        return LoadError{file.string(), 0, 0, "", "template '" + name + "' contains itself: " + chain + name};
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return LoadError{file.string(), 0, 0, "", "template '" + name + "' not found: there is no such file"};

    Result<JsonDocument> doc = ReadJsonFile(file);
    if (!doc) return *doc.error;
    auto scene = std::make_unique<Scene>("Resources/" + name);
    s.loading.push_back(name);
    Result<GameObject*> built = BuildPrefab(doc.value, *scene, CurrentSettings());
    // Popped before the result is tested; a name left behind by a failed build would make the next
    // attempt look like a cycle.
    s.loading.pop_back();
    if (!built) return built;
    GameObject* root = built.value;
    // Moving the unique_ptr leaves the Scene where it is, so root stays valid.
    s.templates.emplace(name, Template{std::move(scene), root});
    return root;
}

std::vector<std::string> Resources::ListPrefabs(std::string_view folder) {
    std::vector<std::string> out;
    std::string prefix(folder);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // An empty prefix means the content root itself, which PathProblem would refuse. A bad folder
    // gives an empty list and no log line.
    if (!prefix.empty() && !PathProblem(prefix).empty()) return out;
    std::error_code ec;
    // With the error code, a missing folder yields an end iterator, so the loop does not run and
    // nothing is thrown.
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(prefix), ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        out.push_back(prefix.empty() ? stem : prefix + "/" + stem);
    }
    // Directory iteration has no specified order.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<GameObject*> Resources::LoadAll(std::string_view folder) {
    std::vector<GameObject*> out;
    for (const std::string& path : ListPrefabs(folder))
        if (GameObject* root = Load<GameObject>(path)) out.push_back(root);
    return out;
}

std::optional<std::string> Resources::PrefabPathOf(const GameObject& root) {
    // Compares addresses over the whole cache, so a child object of a template is not matched.
    for (const auto& [path, t] : S().templates)
        if (t.root == &root) return path;
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (std::string problem = PathProblem(name); !problem.empty()) {
        Log::Error("text resource '" + std::string(name) + "': " + problem);
        return std::nullopt;
    }
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path given(name);
    // A name with a known extension is tried as given first, then with endings added: "notes.txt"
    // tries notes.txt, notes.txt.txt and notes.txt.json.
    if (given.extension() == ".txt" || given.extension() == ".json") candidates.push_back(PathOf(name));
    candidates.push_back(PathOf(std::string(name) + ".txt"));
    candidates.push_back(PathOf(std::string(name) + ".json"));
    for (const auto& file : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Log::Error(file.string() + ": the text resource '" + std::string(name) + "' cannot be opened");
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // An empty file gives an empty string, which callers can tell from the nullopt of a
        // missing one.
        return text.str();
    }
    return std::nullopt;
}

void Resources::UnloadAll() {
    // Raw pointers returned earlier by LoadPrefab, Load or LoadAll dangle after this.
    S().templates.clear();
    Assets::ClearCache();
}

}  // namespace engine

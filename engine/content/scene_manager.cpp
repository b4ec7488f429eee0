/*
 * Turns scene names and build indexes into built scenes and hands them to the current World. The
 * synchronous loads go through BuildSceneByName and differ only in whether the scene is queued or
 * activated at once. An asynchronous load has two halves: StartAsync sends reading and parsing to
 * a worker, and Poll, run from the world's frame hook, builds and activates the scene on the main
 * thread. The content root, the build list and the unfinished operations are shared state, filled
 * by Initialise, which must come before any load.
 */
#include "engine/content/scene_manager.h"

#include <algorithm>
#include <future>

#include "engine/content/project_file.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct State {
    std::filesystem::path contentRoot;
    std::vector<std::string> buildList;
    std::vector<std::shared_ptr<AsyncOperation>> pending;
    // Hooks from earlier Initialise calls stay registered with their world; only the
    // latest one polls.
    uint64_t hookToken = 0;
};

// A static inside the function is created on first use, so it does not depend on the order in
// which other statics are set up.
State& S() {
    static State state;
    return state;
}

// The text gives the valid range: with three scenes it ends in "(0..2)". An empty list is worded
// separately, as it would otherwise read "(0..-1)".
std::string IndexProblem(int index) {
    const auto count = static_cast<int>(S().buildList.size());
    return "scene index " + std::to_string(index) + " is not in the build list" +
           (count == 0 ? std::string(" (it is empty)") : " (0.." + std::to_string(count - 1) + ")");
}

std::string NameProblem(std::string_view name) {
    return "scene '" + std::string(name) + "' is not in the build list of " + (S().contentRoot / "project.json").string();
}

}  // namespace

bool SceneManager::Initialise(World& world, const std::filesystem::path& contentRoot) {
    Result<ProjectFile> project = LoadProjectFile(contentRoot / "project.json");
    if (!project) {
        Log::Error(project.error->ToString());
        return false;
    }
    State& s = S();
    s.contentRoot = contentRoot;
    s.buildList = std::move(project.value.buildList);
    s.pending.clear();
    world.settings = std::move(project.value.settings);
    world.time.fixedDeltaTime = world.settings.fixedTimestep;
    Resources::SetContentRoot(contentRoot);
    // The first call takes token 1 and a second one takes 2; the hook that captured 1 then finds 2
    // and does nothing, so Poll runs once per frame even if both calls used the same world.
    const uint64_t token = ++s.hookToken;
    world.AddFrameHook([token] {
        if (S().hookToken == token) Poll();
    });
    return true;
}

const std::vector<std::string>& SceneManager::BuildList() { return S().buildList; }

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().buildList.size()); }

std::string SceneManager::SceneNameByIndex(int index) {
    const auto& list = S().buildList;
    // The sign is tested before the cast to an unsigned type. Callers take the empty text as a bad
    // index.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : std::string();
}

int SceneManager::BuildIndexOf(std::string_view name) {
    const auto& list = S().buildList;
    // If a name is listed twice, the lower index is returned.
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::filesystem::path SceneManager::ScenePath(std::string_view name) { return S().contentRoot / "scenes" / (std::string(name) + ".json"); }

// Needs a current World.
Scene& SceneManager::GetActiveScene() { return World::Current()->activeScene(); }

// The build list is checked before the disk is touched, so a scene file that exists but is not
// listed is still refused.
Result<std::unique_ptr<Scene>> SceneManager::BuildSceneByName(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) return LoadError{"", 0, 0, "", NameProblem(name)};
    World* world = World::Current();
    if (world == nullptr) return LoadError{"", 0, 0, "", "no World exists to load the scene '" + std::string(name) + "' into"};
    return LoadSceneFile(ScenePath(name), std::string(name), index, world->settings);
}

void SceneManager::LoadScene(int index) {
    const std::string name = SceneNameByIndex(index);
    if (name.empty()) {
        Log::Error(IndexProblem(index));
        return;
    }
    LoadScene(std::string_view(name));
}

void SceneManager::LoadScene(std::string_view name) {
    Result<std::unique_ptr<Scene>> scene = BuildSceneByName(name);
    if (!scene) {
        Log::Error(scene.error->ToString());
        return;
    }
    // The World was checked in BuildSceneByName, which returns an error when there is none.
    World::Current()->QueueActiveScene(std::move(scene.value));
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    Result<std::unique_ptr<Scene>> scene = BuildSceneByName(name);
    if (!scene) {
        Log::Error(scene.error->ToString());
        return false;
    }
    World::Current()->SetActiveScene(std::move(scene.value));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    const std::string name = SceneNameByIndex(index);
    if (name.empty()) {
        // The operation is returned already done, and is not added to pending, so Poll does not
        // see it.
        auto failed = std::make_shared<AsyncOperation>();
        failed->buildIndex_ = index;
        failed->error_ = LoadError{"", 0, 0, "", IndexProblem(index)};
        failed->done_ = true;
        Log::Error(failed->error_->ToString());
        return failed;
    }
    // The index is passed on as given, not looked up again by name.
    return StartAsync(name, index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) { return StartAsync(std::string(name), BuildIndexOf(name)); }

std::shared_ptr<AsyncOperation> SceneManager::StartAsync(std::string name, int index) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = std::move(name);
    op->buildIndex_ = index;
    // Remembered so that Poll activates the scene only while this same World is current.
    op->world_ = World::Current();
    if (index < 0 || op->world_ == nullptr) {
        // name has been moved from, so the message uses op->sceneName_.
        op->error_ = LoadError{"", 0, 0, "", index < 0 ? NameProblem(op->sceneName_) : "no World exists to load the scene '" + op->sceneName_ + "' into"};
        op->done_ = true;
        Log::Error(op->error_->ToString());
        return op;
    }
    // std::launch::async is required: a deferred task would not report ready to the wait_for in
    // Poll and the load would not finish. The path is worked out here and captured by value, so
    // the worker does not touch the shared state.
    op->parsing_ = std::async(std::launch::async, [file = ScenePath(op->sceneName_), progress = op->parsed_] { return ReadJsonFile(file, progress.get()); });
    S().pending.push_back(op);
    return op;
}

void SceneManager::Poll() {
    World* world = World::Current();
    auto& pending = S().pending;
    // Operations started while polling (a new scene's Awake may start one) wait for the
    // next frame.
    const std::vector<std::shared_ptr<AsyncOperation>> now = pending;
    for (const auto& op : now) {
        if (op->world_ != world || op->done_) continue;
        if (!op->document_) {
            // A zero timeout only asks for the state, so a slow parse does not hold up the frame.
            if (op->parsing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            Result<JsonDocument> parsed = op->parsing_.get();
            if (!parsed) {
                op->error_ = std::move(parsed.error);
                op->done_ = true;
                Log::Error(op->error_->ToString());
                continue;
            }
            // A future gives its result once, so the document is kept here; its presence tells
            // later polls that parsing is over.
            op->document_ = std::move(parsed.value);
        }
        // The parsed document waits in the operation, and each later frame tests the flag again.
        if (!op->allowSceneActivation) continue;
        Result<std::unique_ptr<Scene>> scene = BuildScene(*op->document_, op->sceneName_, op->buildIndex_, world->settings);
        op->document_.reset();
        // Set before SetActiveScene, so code run by the scene change already sees the operation as
        // done.
        op->done_ = true;
        if (!scene) {
            op->error_ = std::move(scene.error);
            Log::Error(op->error_->ToString());
            continue;
        }
        // Several operations can be ready in one poll. They are activated in the order they were
        // started, and the last one stays.
        world->SetActiveScene(std::move(scene.value));
    }
    // Works on the live list, not the copy, so operations added during the loop are kept for the
    // next frame.
    std::erase_if(pending, [](const std::shared_ptr<AsyncOperation>& op) { return op->done_; });
}

}  // namespace engine


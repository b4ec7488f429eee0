#pragma once
// World: the clock, the project settings, the active scene (plus the scene of objects
// kept across loads) and the frame loop. Constructing a World makes it current until
// it is destroyed; game code reaches it through World::Current() and the free
// functions below.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/project_settings.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

class Behaviour;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current() { return current_; }

    TimeState time;
    ProjectSettings settings;

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Replaces the active scene now: the old one is torn down, the new one starts.
    void SetActiveScene(std::unique_ptr<Scene> scene);
    // Replaces the active scene at the end of the current frame.
    void QueueActiveScene(std::unique_ptr<Scene> scene);
    // Moves a root object into the scene that survives scene changes.
    void DontDestroyOnLoad(GameObject& object);

    // One frame: fixed steps by accumulation, Update, delayed calls, timed sequences,
    // LateUpdate, scene services, end-of-frame destruction and scene switch.
    void Tick(float realDeltaSeconds);
    // Runs frames of a fixed length until the simulated time has passed.
    void RunFor(float seconds, float frameSeconds);

    // Called once per frame after the scene switch, for frame-level hooks (the headless
    // runner's watchdog, the renderer). Kept in registration order.
    void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }
    // Called at the very start of every frame with the real frame time, before any game
    // code runs (input sampling and the like).
    void AddFrameStartHook(std::function<void(float)> hook) { frameStartHooks_.push_back(std::move(hook)); }

    // Timed sequences and delayed calls (used through Behaviour).
    uint64_t StartCoroutine(Behaviour& owner, Coroutine routine);
    void StopCoroutine(uint64_t id);
    void StopCoroutines(const Behaviour& owner);
    bool IsCoroutineRunning(uint64_t id) const;
    void AddInvoke(Behaviour& owner, std::string name, std::function<void()> call, double due, float repeat);
    void CancelInvokes(const Behaviour& owner, std::string_view name, bool allNames);
    bool IsInvoking(const Behaviour& owner, std::string_view name) const;

private:
    struct CoroutineEntry {
        uint64_t id;
        Handle<Behaviour> owner;
        Coroutine::HandleType handle;
        bool running = false;
        bool stopRequested = false;
    };
    struct InvokeEntry {
        Handle<Behaviour> owner;
        std::string name;
        std::function<void()> call;
        double due;
        float repeat;  // 0 = once
        bool cancelled = false;
    };

    void ForEachScene(const std::function<void(Scene&)>& fn);
    // Makes w the current World (null: none), its clock the one Time reads.
    static void MakeCurrent(World* w) {
        current_ = w;
        Time::current_ = w != nullptr ? &w->time : nullptr;
    }

    // Inline: handles, time readings and scene look-ups ask for it all the time.
    static inline World* current_ = nullptr;
    void RunInvokes();
    void RunCoroutines();
    void SweepCoroutines();

    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> queued_;
    World* previous_;
    double accumulator_ = 0;
    uint64_t nextCoroutineId_ = 1;
    std::vector<CoroutineEntry> coroutines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<std::function<void()>> frameHooks_;
    std::vector<std::function<void(float)>> frameStartHooks_;
};

// Shorthands on the current world's active scene.
GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
void Destroy(GameObject& object);
void Destroy(Component& component);
GameObject* FindGameObject(std::string_view name);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
ProjectSettings& Settings();

// Searches the active scene, then the persistent one.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    if (T* t = w->activeScene().FindObjectOfType<T>(includeInactive)) return t;
    return w->persistentScene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    World* w = World::Current();
    if (w == nullptr) return out;
    w->activeScene().FindObjectsOfType<T>(out, includeInactive);
    w->persistentScene().FindObjectsOfType<T>(out, includeInactive);
    return out;
}

}  // namespace engine

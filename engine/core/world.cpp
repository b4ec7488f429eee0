/*
 * Drives the frame loop over two scenes, the persistent one before the active one, and owns the
 * delayed calls and coroutines that run between Update and LateUpdate. New behaviours wait in side
 * lists until a pass merges or starts them. Game callbacks can add, stop or move things while a
 * list is being walked, so entries are emptied or flagged in place and erased later at fixed
 * points. Destruction and a queued scene switch come at the end of the frame, after the passes.
 * The free functions at the bottom forward to the scenes of the current World.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// Lower execution order runs first; the serial number settles ties.
bool RunsBefore(const Behaviour* a, const Behaviour* b) {
    if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
    return a->Serial() < b->Serial();
}
}  // namespace

// Internal pass helpers with access to the scene's behaviour lists.
struct ScenePasses {
    static void MergeNew(Scene& s) {
        if (s.newBehaviours_.empty()) return;
        std::vector<Behaviour*> incoming;
        incoming.swap(s.newBehaviours_);
        // DontDestroyOnLoad leaves nulls behind, and RunsBefore dereferences both of its
        // arguments.
        std::erase(incoming, nullptr);
        std::sort(incoming.begin(), incoming.end(), RunsBefore);
        const auto middle = s.behaviours_.size();
        s.behaviours_.insert(s.behaviours_.end(), incoming.begin(), incoming.end());
        std::erase(s.behaviours_, nullptr);
        std::inplace_merge(s.behaviours_.begin(), s.behaviours_.begin() + static_cast<long>(std::min(middle, s.behaviours_.size())),
                           s.behaviours_.end(), RunsBefore);
    }

    static void RunStarts(Scene& s) {
        // Repeats because a Start may queue further behaviours; these are started in the same
        // call, as a later batch.
        while (!s.pendingStart_.empty()) {
            std::vector<Behaviour*> batch;
            batch.swap(s.pendingStart_);
            std::erase(batch, nullptr);
            std::stable_sort(batch.begin(), batch.end(), RunsBefore);
            for (Behaviour*& b : batch) {
                if (b == nullptr || b->started_ || !b->live_) continue;
                // Set before the call, so a second listing of the same behaviour does not start it
                // twice.
                b->started_ = true;
                b->Start();
            }
        }
    }

    // Calls fn on every live, started behaviour whose callback for the pass is not known
    // to be the empty default.
    template <uint8_t Pass, class Fn>
    static void ForLive(Scene& s, Fn&& fn) {
        MergeNew(s);
        // The size is fixed after the merge; a behaviour put into newBehaviours_ during the pass
        // waits for the next merge.
        const std::size_t n = s.behaviours_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Behaviour* b = s.behaviours_[i];
            if (b != nullptr && b->live_ && b->started_ && (b->idle_ & Pass) == 0) fn(*b);
        }
    }

    static void Sweep(Scene& s) {
        MergeNew(s);
        std::erase_if(s.behaviours_, [](Behaviour* b) {
            if (b == nullptr) return true;
            if (b->live_) return false;
            // Records that the list no longer holds the behaviour; DontDestroyOnLoad reads this
            // flag to decide whether to list it in the new scene.
            b->listed_ = false;
            return true;
        });
    }
};

World::World() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")), active_(std::make_unique<Scene>("Untitled")), previous_(current_) {
    // Done before the scenes start, so code run by Start finds this World and its clock. previous_
    // has already saved the one to return to.
    MakeCurrent(this);
    time.fixedDeltaTime = settings.fixedTimestep;
    persistent_->world_ = this;
    active_->world_ = this;
    persistent_->Start();
    active_->Start();
}

World::~World() {
    World* self = current_;
    // Shutdown code must see this World, even if another one is current at the time; that other
    // one is put back at the end.
    MakeCurrent(this);
    active_->Shutdown();
    persistent_->Shutdown();
    for (auto& c : coroutines_)
        if (c.handle) c.handle.destroy();
    coroutines_.clear();
    MakeCurrent(self == this ? previous_ : self);
}

void World::SetActiveScene(std::unique_ptr<Scene> scene) {
    active_->Shutdown();
    active_ = std::move(scene);
    active_->world_ = this;
    active_->Start();
}

// A second call in the same frame replaces the first scene, which is then destroyed without having
// been started.
void World::QueueActiveScene(std::unique_ptr<Scene> scene) { queued_ = std::move(scene); }

void World::DontDestroyOnLoad(GameObject& object) {
    Scene& from = object.scene();
    if (&from == persistent_.get()) return;
    if (object.transform().parent() != nullptr) {
        Log::Warning("DontDestroyOnLoad works on root objects; '" + object.name + "' is a child and stays in its scene");
        return;
    }
    std::vector<GameObject*> all;
    Lifecycle::CollectHierarchy(object, all);
    from.RemoveRoot(object.transform());
    persistent_->roots_.push_back(&object.transform());
    for (GameObject* go : all) {
        auto it = std::find_if(from.objects_.begin(), from.objects_.end(), [go](const auto& p) { return p.get() == go; });
        // Ownership moves by pointer, so the object keeps its address and existing references to
        // it remain valid.
        persistent_->objects_.push_back(std::move(*it));
        from.objects_.erase(it);
        go->scene_ = persistent_.get();
        for (const auto& c : go->components_) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b == nullptr) continue;
            // Slots are nulled rather than erased because a pass may be walking these lists by
            // index.
            for (auto* list : {&from.behaviours_, &from.newBehaviours_}) std::replace(list->begin(), list->end(), b, static_cast<Behaviour*>(nullptr));
            if (b->listed_) persistent_->newBehaviours_.push_back(b);
            // A Start still owed moves along with the behaviour, so the persistent scene will run
            // it.
            if (std::find(from.pendingStart_.begin(), from.pendingStart_.end(), b) != from.pendingStart_.end()) {
                std::replace(from.pendingStart_.begin(), from.pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
                persistent_->pendingStart_.push_back(b);
            }
        }
    }
}

void World::ForEachScene(const std::function<void(Scene&)>& fn) {
    fn(*persistent_);
    fn(*active_);
}

void World::Tick(float realDeltaSeconds) {
    World* outer = current_;
    MakeCurrent(this);

    for (std::size_t i = 0; i < frameStartHooks_.size(); ++i) frameStartHooks_[i](realDeltaSeconds);

    time.unscaledDeltaTime = realDeltaSeconds;
    time.unscaledTime += realDeltaSeconds;
    // The cap applies before the time scale: a 0.5 s frame at scale 2 with a cap of 1/3 s gives
    // about 0.667 s, while unscaledTime still advances by 0.5.
    const float scaled = std::min(realDeltaSeconds, time.maximumDeltaTime) * time.timeScale;
    ++time.frameCount;

    // Lets waiting behaviours start before the first fixed step. Their Start still reads the
    // previous frame's deltaTime and time, which move on only after the fixed steps.
    ForEachScene(ScenePasses::RunStarts);

    // Time short of a whole step is carried over: with a 0.02 s step, a 0.05 s frame runs two
    // steps and keeps 0.01, so the next such frame runs three.
    accumulator_ += scaled;
    // Read once per frame, so a SetFixedDeltaTime call inside a step changes the length used by
    // this loop from the next frame on.
    const double step = time.fixedDeltaTime;
    int steps = 0;
    // The small slack keeps a frame of exactly N steps from losing one to rounding.
    while (accumulator_ + 1e-7 >= step && steps < time.maxFixedStepsPerFrame) {
        // Switches the deltaTime and time readings to the fixed clock for FixedUpdate and the step
        // services.
        time.inFixedStep = true;
        time.fixedTime += step;
        ++time.fixedStepCount;
        ForEachScene([](Scene& s) { ScenePasses::ForLive<Behaviour::kIdleFixedUpdate>(s, [](Behaviour& b) { b.FixedUpdate(); }); });
        ForEachScene([&](Scene& s) { s.StepServices(static_cast<float>(step)); });
        time.inFixedStep = false;
        accumulator_ -= step;
        ++steps;
    }
    // A frame too long to catch up on drops the backlog instead of spiralling.
    if (steps == time.maxFixedStepsPerFrame && accumulator_ >= step) accumulator_ = 0;
    // The slack above can let a step run slightly early and leave a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;

    time.deltaTime = scaled;
    time.time += scaled;

    // Behaviours queued during the fixed steps start here, in time for this frame's Update.
    ForEachScene(ScenePasses::RunStarts);
    ForEachScene([](Scene& s) { ScenePasses::ForLive<Behaviour::kIdleUpdate>(s, [](Behaviour& b) { b.Update(); }); });
    RunInvokes();
    RunCoroutines();
    ForEachScene([](Scene& s) { ScenePasses::ForLive<Behaviour::kIdleLateUpdate>(s, [](Behaviour& b) { b.LateUpdate(); }); });
    ForEachScene([](Scene& s) { s.FrameEndServices(); });

    ForEachScene([](Scene& s) {
        s.ProcessDestroyed();
        ScenePasses::Sweep(s);
    });
    SweepCoroutines();

    // The move empties queued_ before the new scene starts, so a scene queued by its start-up code
    // waits for the next frame.
    if (queued_) SetActiveScene(std::move(queued_));
    for (std::size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i]();

    MakeCurrent(outer != nullptr ? outer : this);
}

void World::RunFor(float seconds, float frameSeconds) {
    // Rounds to the nearest whole frame, so a quotient of 49.9999 still gives 50 frames; 1 s at
    // 0.3 s per frame gives 3.
    const long frames = static_cast<long>(seconds / frameSeconds + 0.5f);
    for (long i = 0; i < frames; ++i) Tick(frameSeconds);
}

// Runs the routine up to its first suspension before returning. A result of 0 means there was no
// routine to run; one that finishes at once still returns its id.
uint64_t World::StartCoroutine(Behaviour& owner, Coroutine routine) {
    const uint64_t id = nextCoroutineId_++;
    Coroutine::HandleType h = routine.Release();
    if (!h) return 0;
    // Listed before it is advanced, and marked as running, so a StopCoroutines call from inside it
    // sets stopRequested instead of destroying a frame that is executing.
    coroutines_.push_back({id, Handle<Behaviour>(&owner), h, true});
    const bool done = Coroutine::Advance(h);
    // The routine may have started others and made the vector reallocate, so the entry is found
    // again by id, from the back where new ones are added.
    for (auto it = coroutines_.rbegin(); it != coroutines_.rend(); ++it)
        if (it->id == id) {
            it->running = false;
            if (done || it->stopRequested) {
                it->handle.destroy();
                it->handle = {};
            }
            break;
        }
    return id;
}

void World::StopCoroutine(uint64_t id) {
    for (auto& c : coroutines_)
        if (c.id == id && c.handle) {
            // A sequence that stops itself is destroyed once it has suspended.
            if (c.running) c.stopRequested = true;
            else {
                c.handle.destroy();
                // The emptied entry stays until SweepCoroutines, which keeps the indices used by
                // RunCoroutines valid.
                c.handle = {};
            }
        }
}

void World::StopCoroutines(const Behaviour& owner) {
    for (auto& c : coroutines_)
        if (c.handle && c.owner.Id() == owner.Id()) StopCoroutine(c.id);
}

bool World::IsCoroutineRunning(uint64_t id) const {
    for (const auto& c : coroutines_)
        if (c.id == id) return c.handle && !c.stopRequested;
    return false;
}

void World::RunCoroutines() {
    // Coroutines started during this loop have already had their first advance and get the next
    // one in the following frame.
    const std::size_t n = coroutines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!coroutines_[i].handle) continue;
        if (!coroutines_[i].owner) {
            coroutines_[i].handle.destroy();
            coroutines_[i].handle = {};
            continue;
        }
        const uint64_t id = coroutines_[i].id;
        coroutines_[i].running = true;
        const Coroutine::HandleType h = coroutines_[i].handle;
        const bool done = Coroutine::Advance(h);
        // The vector may have grown while the sequence ran: look the entry up again.
        CoroutineEntry& entry = coroutines_[i];
        entry.running = false;
        if (entry.id == id && (done || entry.stopRequested)) {
            entry.handle.destroy();
            entry.handle = {};
        }
    }
}

void World::SweepCoroutines() {
    std::erase_if(coroutines_, [](const CoroutineEntry& c) {
        // The list owns the frames, so one whose owner is gone must be destroyed before its entry
        // is dropped.
        if (c.handle && !c.owner) c.handle.destroy();
        return !c.handle || !c.owner;
    });
}

void World::AddInvoke(Behaviour& owner, std::string name, std::function<void()> call, double due, float repeat) {
    invokes_.push_back({Handle<Behaviour>(&owner), std::move(name), std::move(call), due, repeat});
}

void World::CancelInvokes(const Behaviour& owner, std::string_view name, bool allNames) {
    // Only flags the entries, so a delayed call can cancel itself or others while RunInvokes is
    // walking the list.
    for (auto& inv : invokes_)
        if (inv.owner.Id() == owner.Id() && (allNames || inv.name == name)) inv.cancelled = true;
}

bool World::IsInvoking(const Behaviour& owner, std::string_view name) const {
    for (const auto& inv : invokes_)
        if (!inv.cancelled && inv.owner.Id() == owner.Id() && inv.name == name) return true;
    return false;
}

void World::RunInvokes() {
    // Due times are compared with scaled game time, so at time scale 0 the clock they wait for
    // stands still.
    const double now = time.time;
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (now + kTimeEpsilon < invokes_[i].due) continue;
        // Called through a copy, because the call may add invokes and reallocate the vector that
        // holds the original.
        std::function<void()> call = invokes_[i].call;
        // The next due time counts from the last due time, not from now, so late frames cause no
        // drift: due at 1.0 with repeat 0.5 and fired at 1.03, it is next due at 1.5. An entry
        // fires at most once per frame, and missed repeats follow in later frames.
        if (invokes_[i].repeat > 0) invokes_[i].due += invokes_[i].repeat;
        else invokes_[i].cancelled = true;
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& inv) { return inv.cancelled; });
}

GameObject& CreateGameObject(std::string name, Transform* parent) { return World::Current()->activeScene().CreateGameObject(std::move(name), parent); }
GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    // A copy goes into its parent's scene, in line with SetParent's rule against links between
    // scenes. Without a parent, a current World is required.
    Scene& target = parent != nullptr ? parent->gameObject().scene() : World::Current()->activeScene();
    return target.Instantiate(original, position, rotation, parent);
}
GameObject& Instantiate(const GameObject& original, Transform* parent) {
    Scene& target = parent != nullptr ? parent->gameObject().scene() : World::Current()->activeScene();
    return target.Instantiate(original, parent);
}
void Destroy(GameObject& object) { object.scene().Destroy(object); }
void Destroy(Component& component) { component.gameObject().scene().Destroy(component); }
GameObject* FindGameObject(std::string_view name) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    // The active scene wins if both scenes hold a match.
    if (GameObject* go = w->activeScene().Find(name)) return go;
    return w->persistentScene().Find(name);
}
GameObject* FindWithTag(std::string_view tag) {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    if (GameObject* go = w->activeScene().FindWithTag(tag)) return go;
    return w->persistentScene().FindWithTag(tag);
}
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    if (World* w = World::Current()) {
        w->activeScene().FindGameObjectsWithTag(tag, out);
        w->persistentScene().FindGameObjectsWithTag(tag, out);
    }
    return out;
}
ProjectSettings& Settings() { return World::Current()->settings; }

}  // namespace engine

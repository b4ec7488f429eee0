/*
 * Compares each component's recorded state with what its object, scene and enabled switch call
 * for, and runs the callbacks that close the gap. Awake needs an active object in a running scene;
 * OnEnable also needs the switch on. The flags awoken_ and live_ change before their callbacks
 * run, so a callback that leads back here does not trigger itself again. Behaviours going live are
 * also queued with their scene.
 */
#include "engine/core/lifecycle.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {
namespace {

void StopSequences(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c))
        if (World* w = World::Current()) w->StopCoroutines(*b);
}
}  // namespace

bool Lifecycle::ObjectAwake(const GameObject& go) {
    return go.scene().running() && !go.destroyPending_ && go.activeInHierarchy();
}

bool Lifecycle::ShouldBeLive(const Component& c) {
    return c.gameObject_ != nullptr && !c.destroyPending_ && c.enabled_ && ObjectAwake(*c.gameObject_);
}

void Lifecycle::CollectHierarchy(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectHierarchy(child->gameObject(), out);
}

void Lifecycle::RefreshHierarchy(GameObject& root) {
    std::vector<GameObject*> objects;
    // Flattened before any callback runs, so re-parenting inside a callback cannot disturb the
    // walk over the children.
    CollectHierarchy(root, objects);
    RefreshObjects(objects);
}

void Lifecycle::RefreshObjects(const std::vector<GameObject*>& objects) {
    std::vector<Component*> waking;
    for (GameObject* go : objects) {
        const bool awake = ObjectAwake(*go);
        for (const auto& owned : go->components_) {
            Component& c = *owned;
            if (!awake) {
                if (c.live_) GoDead(c);
                // Not tied to live_: a disabled behaviour is not live but may still have sequences
                // running.
                StopSequences(c);
            } else if (!c.awoken_ || (ShouldBeLive(c) && !c.live_)) {
                waking.push_back(&c);
            } else if (!ShouldBeLive(c) && c.live_) {
                GoDead(c);
            }
        }
    }
    // Sorted across all the objects, with ties kept in hierarchy order: A, B, C with orders 0,
    // -10, 0 wake as B, A, C.
    std::stable_sort(waking.begin(), waking.end(),
                     [](const Component* a, const Component* b) { return a->executionOrder_ < b->executionOrder_; });
    // Callbacks may change what should be live, so every step checks again.
    for (Component* c : waking) {
        if (c->gameObject_ == nullptr || !ObjectAwake(*c->gameObject_)) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // A component that switched itself off in Awake is skipped here, and one that a nested
        // refresh already made live is not enabled twice.
        if (ShouldBeLive(*c) && !c->live_) GoLive(*c);
    }
}

// Unlike RefreshObjects, this leaves sequences alone, since switching off a single component does
// not stop them.
void Lifecycle::RefreshComponent(Component& c) {
    if (c.gameObject_ == nullptr || !ObjectAwake(*c.gameObject_)) {
        if (c.live_) GoDead(c);
        return;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (ShouldBeLive(c) && !c.live_) GoLive(c);
    else if (!ShouldBeLive(c) && c.live_) GoDead(c);
}

void Lifecycle::GoLive(Component& c) {
    c.live_ = true;
    c.OnEnable();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        Scene& scene = c.gameObject_->scene();
        // Listing happens once, but Start is queued at each going live until started_ is set: on,
        // off and on again before Start gives one list entry and two pending ones.
        if (!b->listed_) {
            b->listed_ = true;
            scene.newBehaviours_.push_back(b);
        }
        if (!b->started_) scene.pendingStart_.push_back(b);
    }
}

void Lifecycle::GoDead(Component& c) {
    c.live_ = false;
    c.OnDisable();
}

void Lifecycle::Teardown(const std::vector<GameObject*>& objects) {
    // A separate first pass, so that for A and B the order is disable A, disable B, destroy A,
    // destroy B, and OnDestroy finds the others already disabled.
    for (GameObject* go : objects)
        for (const auto& c : go->components_)
            if (c->live_) GoDead(*c);
    for (GameObject* go : objects)
        for (const auto& c : go->components_) {
            StopSequences(*c);
            // Delayed calls outlast deactivation, so they have to be cancelled here, before
            // OnDestroy.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                if (World* w = World::Current()) w->CancelInvokes(*b, {}, true);
            if (c->awoken_) {
                // A component that never awoke gets no OnDestroy, and clearing the flag keeps a
                // second teardown from repeating it.
                c->awoken_ = false;
                c->OnDestroy();
            }
        }
}

// The same steps for one component, leaving its siblings as they are; it is not deleted here.
void Lifecycle::TeardownComponent(Component& c) {
    if (c.live_) GoDead(c);
    StopSequences(c);
    if (auto* b = dynamic_cast<Behaviour*>(&c))
        if (World* w = World::Current()) w->CancelInvokes(*b, {}, true);
    if (c.awoken_) {
        c.awoken_ = false;
        c.OnDestroy();
    }
}

}  // namespace engine

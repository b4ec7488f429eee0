#pragma once
// Behaviour: a component with per-frame and per-physics-step callbacks, contact
// callbacks, timed sequences and delayed calls.
//
// Order within one frame (see World::Tick): pending Starts; for each fixed step
// FixedUpdate, the physics step, then trigger and collision callbacks; pending Starts;
// Update; delayed calls; resumed timed sequences; LateUpdate; end-of-frame destruction.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"

namespace engine {

class Collider;
struct Collision;

// Identifies a started timed sequence so that it can be stopped.
struct CoroutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}

    // Runs the sequence at once up to its first wait.
    CoroutineId StartCoroutine(Coroutine routine);
    void StopCoroutine(CoroutineId id);
    void StopAllCoroutines();
    bool IsRunning(CoroutineId id) const;

    // Delayed calls in scaled game time; they keep going while the behaviour is disabled
    // or its object inactive, and end with the behaviour. The name is for CancelInvoke.
    void Invoke(std::string name, std::function<void()> call, float delaySeconds);
    void InvokeRepeating(std::string name, std::function<void()> call, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

    // Called by the engine; public so that other engine modules can deliver them.
    virtual void Start() {}
    // The defaults do nothing and note so: the frame loop then stops calling them. An
    // override therefore never calls them (it would be taken for the empty default).
    virtual void Update() { idle_ |= kIdleUpdate; }
    virtual void FixedUpdate() { idle_ |= kIdleFixedUpdate; }
    virtual void LateUpdate() { idle_ |= kIdleLateUpdate; }
    virtual void OnWillRenderObject() {}  // before each camera draws a visible renderer of this object

    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

private:
    friend class Lifecycle;
    friend class Scene;
    friend class World;
    friend struct ScenePasses;
    bool started_ = false;
    bool listed_ = false;  // in its scene's behaviour list
    // The per-step and per-frame callbacks this behaviour's class leaves as the empty
    // defaults, learnt at their first call. Most components have one or two of the three:
    // skipping the rest spares the frame loop a mispredicted virtual call for each.
    enum : uint8_t { kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4 };
    uint8_t idle_ = 0;
};

}  // namespace engine

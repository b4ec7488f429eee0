/*
 * Passes timed work on to the current World, which runs the sequences and delayed calls; nothing
 * about them is stored in the behaviour here. Requests that start something log an error when no
 * world is current, while those that stop or ask do nothing or answer false.
 */
#include "engine/core/behaviour.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {
World* WorldFor(const Behaviour& b, std::string_view what) {
    World* w = World::Current();
    if (w == nullptr) Log::Error(std::string(what) + " on '" + b.name() + "' needs a running world");
    return w;
}
}  // namespace

// The routine is owned by this parameter, so on either early return its frame is destroyed without
// having run a line. The caller then gets an id of 0, which tests false.
CoroutineId Behaviour::StartCoroutine(Coroutine routine) {
    World* w = WorldFor(*this, "StartCoroutine");
    if (w == nullptr) return {};
    if (!gameObject().activeInHierarchy()) {
        Log::Error("a timed sequence cannot start on '" + name() + "' because the object is inactive");
        return {};
    }
    return CoroutineId{w->StartCoroutine(*this, std::move(routine))};
}

void Behaviour::StopCoroutine(CoroutineId id) {
    if (World* w = World::Current()) w->StopCoroutine(id.value);
}

void Behaviour::StopAllCoroutines() {
    if (World* w = World::Current()) w->StopCoroutines(*this);
}

bool Behaviour::IsRunning(CoroutineId id) const {
    World* w = World::Current();
    return w != nullptr && w->IsCoroutineRunning(id.value);
}

void Behaviour::Invoke(std::string name, std::function<void()> call, float delaySeconds) {
    // The due time is absolute: a delay of 1.5 asked for at game time 12 gives 13.5. The last
    // argument is the repeat interval; 0 means a single call, which is why InvokeRepeating refuses
    // it.
    if (World* w = WorldFor(*this, "Invoke")) w->AddInvoke(*this, std::move(name), std::move(call), Time::timeAsDouble() + delaySeconds, 0);
}

void Behaviour::InvokeRepeating(std::string name, std::function<void()> call, float delaySeconds, float repeatSeconds) {
    if (repeatSeconds <= 0) {
        Log::Error("InvokeRepeating '" + name + "' on '" + this->name() + "' needs a repeat interval above 0");
        return;
    }
    if (World* w = WorldFor(*this, "InvokeRepeating"))
        w->AddInvoke(*this, std::move(name), std::move(call), Time::timeAsDouble() + delaySeconds, repeatSeconds);
}

void Behaviour::CancelInvoke() {
    // The flag, not the empty name, asks for all of this behaviour's calls; the overload by name
    // passes false.
    if (World* w = World::Current()) w->CancelInvokes(*this, {}, true);
}

void Behaviour::CancelInvoke(std::string_view name) {
    if (World* w = World::Current()) w->CancelInvokes(*this, name, false);
}

bool Behaviour::IsInvoking(std::string_view name) const {
    World* w = World::Current();
    return w != nullptr && w->IsInvoking(*this, name);
}

}  // namespace engine

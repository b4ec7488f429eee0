/*
 * Each co_await stores in the promise what it waits for and suspends; Advance, called repeatedly
 * with the outermost handle, tests that wait and resumes the body once it is over. An inner
 * sequence is owned by the outer one's wait, so advancing or destroying the outer handle reaches
 * the whole chain.
 */
#include "engine/core/coroutine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

Coroutine::promise_type::~promise_type() {
    if (wait.inner) wait.inner.destroy();
}

// Once this returns, the coroutine is at its final suspend and counts as done, so an outer
// sequence carries on as if the inner one had ended normally.
void Coroutine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error(std::string("a timed sequence stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("a timed sequence stopped on an unknown exception");
    }
}

std::suspend_always Coroutine::promise_type::await_transform(WaitForSeconds w) {
    wait = {};
    wait.kind = Wait::Kind::ScaledUntil;
    wait.until = Time::timeAsDouble() + w.seconds;
    return {};
}

std::suspend_always Coroutine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = {};
    wait.kind = Wait::Kind::RealtimeUntil;
    wait.until = Time::unscaledTimeAsDouble() + w.seconds;
    return {};
}

std::suspend_always Coroutine::promise_type::await_transform(NextFrame) {
    wait = {};
    wait.kind = Wait::Kind::Frame;
    return {};
}

std::suspend_always Coroutine::promise_type::await_transform(WaitUntil w) {
    wait = {};
    wait.kind = Wait::Kind::Condition;
    wait.condition = std::move(w.condition);
    return {};
}

std::suspend_always Coroutine::promise_type::await_transform(Coroutine&& inner) {
    wait = {};
    wait.kind = Wait::Kind::Inner;
    // Released so that the temporary's destructor does not destroy the frame now held by the wait.
    wait.inner = inner.Release();
    return {};
}

bool Coroutine::Advance(HandleType h) {
    if (!h || h.done()) return true;
    Wait& w = h.promise().wait;
    switch (w.kind) {
        case Wait::Kind::None:
        case Wait::Kind::Frame: break;
        case Wait::Kind::ScaledUntil:
            // The epsilon lets a clock that rounding leaves just short of the deadline count as
            // having reached it.
            if (Time::timeAsDouble() + kTimeEpsilon < w.until) return false;
            break;
        case Wait::Kind::RealtimeUntil:
            if (Time::unscaledTimeAsDouble() + kTimeEpsilon < w.until) return false;
            break;
        case Wait::Kind::Condition:
            // An empty condition counts as unmet, so its wait lasts until the sequence is stopped.
            if (!w.condition || !w.condition()) return false;
            break;
        case Wait::Kind::Inner:
            if (!Advance(w.inner)) return false;
            break;
    }
    if (w.inner) w.inner.destroy();
    // Cleared before resuming, because the body writes its next wait into this same object;
    // clearing afterwards would erase it.
    w = {};
    h.resume();
    // An inner sequence starts at once, up to its own first wait.
    while (!h.done() && h.promise().wait.kind == Wait::Kind::Inner) {
        Wait& iw = h.promise().wait;
        if (!Advance(iw.inner)) return false;
        iw.inner.destroy();
        iw = {};
        h.resume();
    }
    return h.done();
}

}  // namespace engine

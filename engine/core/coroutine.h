#pragma once
// Timed sequences as C++20 coroutines. A behaviour starts one with StartCoroutine; it
// runs at once up to its first wait, then resumes between frames (after Update, before
// LateUpdate) when its wait is over:
//
//     Coroutine Countdown() {
//         co_await WaitForSeconds{1};   // scaled game time; frozen while paused
//         co_await NextFrame{};
//         co_await WaitUntil{[this] { return raceStarted; }};
//         co_await OtherSequence();     // runs the inner sequence to its end
//     }
//
// Sequences stop when their behaviour's object is deactivated or destroyed, or on
// StopCoroutine/StopAllCoroutines. Disabling the behaviour alone does not stop them.

#include <coroutine>
#include <functional>
#include <utility>
#include <variant>

namespace engine {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

class Coroutine {
public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    struct Wait {
        enum class Kind { None, Frame, ScaledUntil, RealtimeUntil, Condition, Inner };
        Kind kind = Kind::None;
        double until = 0;  // game time or unscaled time, by kind
        std::function<bool()> condition;
        HandleType inner;  // owned: destroyed with this frame
    };

    struct promise_type {
        Wait wait;
        Coroutine get_return_object() { return Coroutine(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(Coroutine&& inner);
    };

    Coroutine() = default;
    explicit Coroutine(HandleType h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine() { Reset(); }

    HandleType Release() { return std::exchange(handle_, {}); }

    // Runs the sequence until its next wait that is not over yet. Returns true when the
    // sequence has finished.
    static bool Advance(HandleType h);

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    HandleType handle_;
};

}  // namespace engine

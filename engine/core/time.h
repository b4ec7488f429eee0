#pragma once
// Engine time, read by game code through the static accessors. The World owns the
// clock; outside a World every reading is zero.

namespace engine {

struct TimeState {
    double time = 0;          // scaled game time, s
    double unscaledTime = 0;  // real time since start, s
    double fixedTime = 0;     // game time of the last fixed step, s
    float deltaTime = 0;      // scaled frame time, s
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;   // s; 50 physics steps per second
    float timeScale = 1;            // 0 = paused
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the simulation catches up on, s
    int maxFixedStepsPerFrame = 16;
    int targetFrameRate = -1;       // -1 = platform default
    long frameCount = 0;
    long fixedStepCount = 0;
    bool inFixedStep = false;
};

// Waits and delayed calls fire when their time is reached to within this margin, so
// that a frame that lands on the due time by the arithmetic of float frame times is
// not lost to rounding. Far below one frame.
inline constexpr double kTimeEpsilon = 1e-5;

class World;

class Time {
public:
    // Inside FixedUpdate and physics callbacks deltaTime reads the fixed step.
    // The readings are inline: game code asks for them many times per frame.
    static float deltaTime() {
        const TimeState* s = current_;
        if (s == nullptr) return 0;
        return s->inFixedStep ? s->fixedDeltaTime : s->deltaTime;
    }
    static float unscaledDeltaTime() { return current_ ? current_->unscaledDeltaTime : 0; }
    static float fixedDeltaTime() { return current_ ? current_->fixedDeltaTime : 0.02f; }
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble() {
        const TimeState* s = current_;
        if (s == nullptr) return 0;
        return s->inFixedStep ? s->fixedTime : s->time;
    }
    static float unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
    static double unscaledTimeAsDouble() { return current_ ? current_->unscaledTime : 0; }
    static float fixedTime() { return current_ ? static_cast<float>(current_->fixedTime) : 0; }
    static float timeScale() { return current_ ? current_->timeScale : 1; }
    static long frameCount() { return current_ ? current_->frameCount : 0; }
    static int targetFrameRate() { return current_ ? current_->targetFrameRate : -1; }

    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float seconds);
    static void SetTargetFrameRate(int framesPerSecond);

private:
    friend class World;
    // The clock of the current World, null outside one; the World keeps it in step
    // with World::Current().
    static inline TimeState* current_ = nullptr;
};

}  // namespace engine

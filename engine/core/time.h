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

class Time {
public:
    // Inside FixedUpdate and physics callbacks deltaTime reads the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float fixedTime();
    static float timeScale();
    static long frameCount();
    static int targetFrameRate();

    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float seconds);
    static void SetTargetFrameRate(int framesPerSecond);

private:
    static TimeState* State();
};

}  // namespace engine

#include "engine/core/time.h"

#include "engine/core/world.h"

namespace engine {

TimeState* Time::State() {
    World* w = World::Current();
    return w != nullptr ? &w->time : nullptr;
}

float Time::deltaTime() {
    const TimeState* s = State();
    if (s == nullptr) return 0;
    return s->inFixedStep ? s->fixedDeltaTime : s->deltaTime;
}
float Time::unscaledDeltaTime() { return State() ? State()->unscaledDeltaTime : 0; }
float Time::fixedDeltaTime() { return State() ? State()->fixedDeltaTime : 0.02f; }
double Time::timeAsDouble() {
    const TimeState* s = State();
    if (s == nullptr) return 0;
    return s->inFixedStep ? s->fixedTime : s->time;
}
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::unscaledTimeAsDouble() { return State() ? State()->unscaledTime : 0; }
float Time::unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
float Time::fixedTime() { return State() ? static_cast<float>(State()->fixedTime) : 0; }
float Time::timeScale() { return State() ? State()->timeScale : 1; }
long Time::frameCount() { return State() ? State()->frameCount : 0; }
int Time::targetFrameRate() { return State() ? State()->targetFrameRate : -1; }

void Time::SetTimeScale(float scale) {
    if (TimeState* s = State()) s->timeScale = scale < 0 ? 0 : scale;
}
void Time::SetFixedDeltaTime(float seconds) {
    if (TimeState* s = State(); s != nullptr && seconds > 0) s->fixedDeltaTime = seconds;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
    if (TimeState* s = State()) s->targetFrameRate = framesPerSecond;
}

}  // namespace engine

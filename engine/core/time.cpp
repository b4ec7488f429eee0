/*
 * Changes the current World's clock and does nothing outside one; negative scales become 0, while
 * fixed steps of zero or less are ignored.
 */
#include "engine/core/time.h"

namespace engine {

void Time::SetTimeScale(float scale) {
    if (TimeState* s = current_) s->timeScale = scale < 0 ? 0 : scale;
}
void Time::SetFixedDeltaTime(float seconds) {
    if (TimeState* s = current_; s != nullptr && seconds > 0) s->fixedDeltaTime = seconds;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
    if (TimeState* s = current_) s->targetFrameRate = framesPerSecond;
}

}  // namespace engine

#include "engine/input/input_axis.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine {

float StepKeyAxis(float value, float target, const InputAxis& entry, float dt) {
    if (target == 0) return Mathf::MoveTowards(value, 0, entry.gravity * dt);
    if (entry.snap && value * target < 0) value = 0;
    return Mathf::MoveTowards(value, target, entry.sensitivity * dt);
}

float ShapeJoystickValue(float raw, const InputAxis& entry) {
    const float magnitude = std::fabs(raw);
    if (magnitude <= entry.deadZone) return 0;
    // Stretch what is left of the travel so the value rises from 0 at the dead zone's edge
    // instead of jumping to it.
    const float live = (magnitude - entry.deadZone) / (1 - entry.deadZone);
    const float shaped = std::copysign(live, raw) * entry.sensitivity;
    return entry.invert ? -shaped : shaped;
}

}  // namespace engine

#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
    slip = std::max(slip, 0.0f);
    float value;
    if (slip <= extremumSlip) {
        // A parabola from the origin with zero slope at the extremum.
        const float t = extremumSlip > 0 ? slip / extremumSlip : 1.0f;
        value = extremumValue * t * (2 - t);
    } else if (slip < asymptoteSlip) {
        // A smoothstep from extremum to asymptote, flat at both ends.
        const float t = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3 - 2 * t);
    } else {
        value = asymptoteValue;
    }
    return value * stiffness;
}

}  // namespace engine

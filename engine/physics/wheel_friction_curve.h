#pragma once
// WheelFrictionCurve: tyre force per unit of tyre load as a function of slip. From zero
// the curve rises to the extremum, where its slope is zero, then falls smoothly to the
// asymptote (zero slope at both ends) and stays flat beyond it. Values are unitless:
// force = Evaluate(slip) × tyre load, stiffness included.

#include <algorithm>

#include "engine/core/reflect.h"

namespace engine {

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;  // multiplies every value

    // slip ≥ 0; forward slip is unitless, sideways slip in radians. Inline: every wheel
    // asks twice per physics step.
    float Evaluate(float slip) const {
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

    void Reflect(FieldVisitor& v) {
        Field(v, "extremumSlip", extremumSlip);
        Field(v, "extremumValue", extremumValue);
        Field(v, "asymptoteSlip", asymptoteSlip);
        Field(v, "asymptoteValue", asymptoteValue);
        Field(v, "stiffness", stiffness);
    }
    friend bool operator==(const WheelFrictionCurve&, const WheelFrictionCurve&) = default;
};

}  // namespace engine

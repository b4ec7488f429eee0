#pragma once
// WheelFrictionCurve: tyre force per unit of tyre load as a function of slip. From zero
// the curve rises to the extremum, where its slope is zero, then falls smoothly to the
// asymptote (zero slope at both ends) and stays flat beyond it. Values are unitless:
// force = Evaluate(slip) × tyre load, stiffness included.

#include "engine/core/reflect.h"

namespace engine {

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;  // multiplies every value

    // slip ≥ 0; forward slip is unitless, sideways slip in radians.
    float Evaluate(float slip) const;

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

#pragma once
// Engine-internal: up to four wheels' friction curves side by side, one wheel a lane,
// for the tyre sub-steps that run a body's wheels together. Evaluate gives each lane
// WheelFrictionCurve::Evaluate's bits: the same operations, its branches as selects.

#include "engine/math/float4.h"
#include "engine/physics/wheel_friction_curve.h"

namespace engine::physics_internal {

struct FrictionCurveLanes {
    Float4 extremumSlip{}, extremumValue{}, asymptoteSlip{}, asymptoteValue{}, stiffness{};

    void Set(int lane, const WheelFrictionCurve& curve) {
        extremumSlip[lane] = curve.extremumSlip;
        extremumValue[lane] = curve.extremumValue;
        asymptoteSlip[lane] = curve.asymptoteSlip;
        asymptoteValue[lane] = curve.asymptoteValue;
        stiffness[lane] = curve.stiffness;
    }

    // slip ≥ 0 per lane. Both pieces are worked out in every lane; a lane's unused piece
    // may divide by zero, harmlessly.
    Float4 Evaluate(Float4 slip) const {
        slip = Max(slip, Splat(0.0f));
        const Float4 t = Select(extremumSlip > 0, slip / extremumSlip, Splat(1.0f));
        const Float4 rising = extremumValue * t * (2.0f - t);
        const Float4 u = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
        const Float4 falling = extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0f - 2.0f * u);
        const Float4 value = Select(slip <= extremumSlip, rising, Select(slip < asymptoteSlip, falling, asymptoteValue));
        return value * stiffness;
    }
};

}  // namespace engine::physics_internal

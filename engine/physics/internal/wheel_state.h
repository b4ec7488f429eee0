#pragma once
// Engine-internal: a wheel's simulation state between steps, kept on the component so
// that its read-outs work without a physics world.

#include "engine/core/object.h"
#include "engine/math/types.h"
#include "engine/physics/wheel_hit.h"

namespace engine::physics_internal {

struct WheelState {
    float omega = 0;          // rad/s, positive rolling forward
    float spinAngle = 0;      // degrees, wrapped to 0..360
    float extension = 0;      // m below full compression, 0..suspensionDistance
    float compression = 0;    // m, suspensionDistance − extension while grounded
    bool grounded = false;
    bool hasHistory = false;  // compression of the previous step is meaningful
    float sprungMass = 0;     // kg
    WheelHit hit;             // collider left null; see ground
    Handle<Collider> ground;
    // Low-speed grip: the ground point the tyre is held to.
    bool anchored = false;
    Vec3 anchor{0, 0, 0};
};

}  // namespace engine::physics_internal

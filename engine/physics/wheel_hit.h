#pragma once
// WheelHit: a wheel's ground contact at the last physics step.

#include "engine/math/types.h"

namespace engine {

class Collider;

struct WheelHit {
    Vec3 point{0, 0, 0};         // m, world; where the tyre touches the ground
    Vec3 normal{0, 0, 0};        // ground normal; zero when the wheel is in the air
    Vec3 forwardDir{0, 0, 0};    // rolling direction on the ground plane (steer included)
    Vec3 sidewaysDir{0, 0, 0};   // to the right of forwardDir, on the ground plane
    float force = 0;             // N, suspension force (the tyre load)
    // Unitless: positive while braking (a locked wheel reads about 1), negative while
    // the wheel spins faster than the ground moves.
    float forwardSlip = 0;
    // rad: angle between the travel and the rolling direction, positive sliding right.
    float sidewaysSlip = 0;
    Collider* collider = nullptr;  // what the wheel stands on
};

}  // namespace engine

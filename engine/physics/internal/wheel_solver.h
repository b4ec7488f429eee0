#pragma once
// Engine-internal: one physics step of one wheel (the ray-cast wheel model).
//
// - Ray: down the wheel's local Y axis from just above the wheel top at full
//   compression to the wheel bottom at full extension.
// - Suspension force, along the body's up axis at the contact: sprung mass × g +
//   spring × (compression − target × travel) + damper × compression speed, never
//   negative. The sprung-mass term makes the body rest at the target position.
// - Contact frame: f = steered forward projected on the ground plane, s = n × f (to
//   the right). vL, vS: contact velocity relative to the ground along f and s.
// - Slip: κ = (ωr − vL) / max(|vL|, |ωr|, 0.1 m/s), reported as −κ (braking positive);
//   α = atan2(vS, max(|vL|, 1 m/s)) in radians.
// - Forces, combined slip: with sx = |κ| / κ at the forward curve's extremum and
//   sy = |α| / α at the sideways curve's extremum, ρ = √(sx² + sy²):
//   forward curve(ρ κpeak) × sx/ρ × load along f, sideways curve(ρ αpeak) × sy/ρ ×
//   load against s. One slip alone reads its own curve; a locked or spinning wheel
//   has little sideways grip left. Each force is capped at what would cancel its slip
//   velocity within a sub-step. The mass a tyre moves is its share of the body (its
//   sprung mass).
// - Stability: forces at the contacts also roll and pitch the body, so the body
//   answers them faster than the shares say. The largest eigenvalue of the contacts'
//   coupling measures by how much; the dampers are scaled down only if they alone
//   would overshoot, the tyres' shares so that all forces together stay stable.
// - Spin: inertia ½mr²; ω += h (motor − Fx r) / I; a brake that would reverse ω locks
//   it at 0; damping ω /= 1 + h × rate / I. Sub-steps of about 2.5 ms.
// - Low-speed grip: below 0.3 m/s a tyre holds the ground point it stands on
//   sideways, and also along its rolling direction while braked, up to its peak
//   friction; so a braked car stays put on a slope instead of creeping.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/math/types.h"

namespace engine {
class WheelCollider;
}

namespace engine::physics_internal {

class PhysicsWorldImpl;
struct BodyRecord;
struct WheelState;

// One wheel's ground contact within a step.
struct WheelContact {
    WheelCollider* wheel = nullptr;
    WheelState* state = nullptr;
    bool grounded = false;
    BodyRecord* ground = nullptr;  // the body under the wheel, null for static ground
    Vec3 point{0}, normal{0}, forward{0}, right{0};
    Vec3 up{0};        // the suspension axis
    float extension = 0, compression = 0;
    float compressionSpeed = 0;  // m/s, positive compressing
    float load = 0;    // N
    float vL = 0, vS = 0;  // m/s
};

struct TyrePatch;  // a grounded tyre through the sub-steps (wheel_solver.cpp)

// A body with wheels, and where its wheels' contacts lie in WheelScratch::contacts.
struct WheelBody {
    BodyRecord* body;
    std::size_t firstContact, contactCount;
    float verticalEstimate = 0, horizontalEstimate = 0;  // the stability estimates (eigenvalues)
};

// Reused between steps so that a step allocates nothing.
struct WheelScratch {
    WheelScratch();
    ~WheelScratch();
    std::vector<WheelContact> contacts;
    std::vector<TyrePatch> patches;
    std::vector<WheelBody> bodies;
    std::vector<float> coupling;  // the contact coupling matrix
    std::vector<float> vector, product;
};

class WheelSolver {
public:
    // Every wheel of every body, in the bodies' order. The bodies' tyres run their
    // sub-steps together, so one step of the wheels is one call.
    static void Step(PhysicsWorldImpl& world, const std::vector<std::unique_ptr<BodyRecord>>& bodies, float dt,
                     WheelScratch& scratch);
};

}  // namespace engine::physics_internal

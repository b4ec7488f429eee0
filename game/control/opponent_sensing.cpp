// The AI driver's seven sensor rays, cast every frame in a fixed order: centre, right
// forward, left forward, right 30°, left 30°, right 90°, left 90°. A later live-racer hit
// overwrites the avoidance steer, so the left side ray has the last word.

#include <array>
#include <cmath>

#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "game/control/opponent_control.h"
#include "game/vehicle/drive_effects.h"

namespace Velrun {
namespace {

constexpr float kAngledRayDegrees = 30;
constexpr float kSideRayDegrees = 90;
constexpr float kAvoidanceShare = 0.5f;  // of avoidanceSensitivity, per side
// How far past one of its own surfaces a ray starts again: well under any gap between
// the racer's parts and anything else.
constexpr float kLookThroughSelf = 0.001f;  // m

}  // namespace

void OpponentControl::Sensors() {
    avoidanceSteer = 0;
    somethingFront = false;
    somethingLeft = false;
    somethingRight = false;

    const engine::Transform& self = transform();
    const engine::Vec3 origin = self.position() + engine::Vec3{0, sensorHeight, 0};
    const engine::Vec3 forward = self.forward();
    const engine::Vec3 right = self.right();
    const engine::Vec3 up = self.up();
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(gameObject().scene());

    // The turns about the racer's up by the angled and side rays' fixed angles: the sines
    // and cosines of their half angles are those of the same turns about world up, worked
    // out once, so that each turn is AngleAxis(angle, up) to the bit.
    static const std::array<engine::Quat, 4> kAboutWorldUp = {
        engine::AngleAxis(kAngledRayDegrees, engine::kVecUp), engine::AngleAxis(-kAngledRayDegrees, engine::kVecUp),
        engine::AngleAxis(kSideRayDegrees, engine::kVecUp), engine::AngleAxis(-kSideRayDegrees, engine::kVecUp)};
    const engine::Vec3 axis = engine::Normalized(up);
    const auto turned = [&](std::size_t k) {
        const engine::Quat& w = kAboutWorldUp[k];
        return engine::Rotate(axis == engine::Vec3{0.0f} ? engine::kQuatIdentity : engine::Quat{w.w, axis * w.y}, forward);
    };
    // All seven in one batch: they lie within a few metres of each other.
    const std::array<engine::PhysicsWorld::Ray, 7> rays = {{
        {origin, forward, forwardDistance},
        {origin + right * forwardLateralDistance, forward, forwardDistance},
        {origin - right * forwardLateralDistance, forward, forwardDistance},
        {origin, turned(0), angleDistance},
        {origin, turned(1), angleDistance},
        {origin, turned(2), sidewayDistance},
        {origin, turned(3), sidewayDistance},
    }};
    std::array<engine::RaycastHit, rays.size()> hits;
    // Through the racer's own body, which LookPastSelf would look through anyway.
    physics.RaycastEach(rays, hits, engine::kDefaultRaycastLayers, engine::QueryTriggerInteraction::UseGlobal, body_->Get());

    const auto seen = [&](std::size_t k) { return LookPastSelf(physics, rays[k].origin, rays[k].direction, rays[k].maxDistance, hits[k]); };
    if (seen(0)) {
        somethingFront = true;
        if (DriveEffects::IsLiveRacer(*hits[0].collider)) StartOvertaking(hits[0].transform()->gameObject());
    }
    if (seen(1)) somethingFront = true;
    if (seen(2)) somethingFront = true;
    // A side or angled ray: a hit flags the side; a live racer sets the avoidance steer.
    const auto side = [&](std::size_t k, bool& flag, float awaySign) {
        if (!seen(k)) return;
        flag = true;
        if (DriveEffects::IsLiveRacer(*hits[k].collider)) avoidanceSteer = awaySign * kAvoidanceShare * avoidanceSensitivity;
    };
    side(3, somethingRight, -1);
    side(4, somethingLeft, +1);
    side(5, somethingRight, -1);
    side(6, somethingLeft, +1);
}

// Rays from inside one of the racer's own shapes already see out of it; one that starts
// outside (a low sensor under a raised body, an outer forward ray beside a wide one)
// would otherwise report the racer itself as an obstacle, or as a racer to overtake.
// The batch passes through the colliders on the racer's body; any other collider of the
// racer's is looked through here.
bool OpponentControl::LookPastSelf(engine::PhysicsWorld& physics, engine::Vec3 origin, engine::Vec3 direction, float length,
                                   engine::RaycastHit& hit) {
    const engine::Transform& self = transform();
    float travelled = 0;
    bool found = hit.collider != nullptr;
    while (found) {
        if (!hit.collider->transform().IsChildOf(self)) {
            hit.distance += travelled;
            return true;
        }
        travelled += hit.distance + kLookThroughSelf;
        found = travelled < length && physics.Raycast(origin + direction * travelled, direction, length - travelled, hit);
    }
    return false;
}

}  // namespace Velrun

// The AI driver's seven sensor rays, cast every frame in a fixed order: centre, right
// forward, left forward, right 30°, left 30°, right 90°, left 90°. A later live-racer hit
// overwrites the avoidance steer, so the left side ray has the last word.

#include <cmath>

#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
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
    engine::RaycastHit hit;

    if (Cast(physics, origin, forward, forwardDistance, hit)) {
        somethingFront = true;
        if (DriveEffects::IsLiveRacer(*hit.collider)) StartOvertaking(hit.transform()->gameObject());
    }
    if (Cast(physics, origin + right * forwardLateralDistance, forward, forwardDistance, hit)) somethingFront = true;
    if (Cast(physics, origin - right * forwardLateralDistance, forward, forwardDistance, hit)) somethingFront = true;

    const auto turned = [&](float degrees) { return engine::Rotate(engine::AngleAxis(degrees, up), forward); };
    SideRay(physics, origin, turned(kAngledRayDegrees), angleDistance, somethingRight, -1);
    SideRay(physics, origin, turned(-kAngledRayDegrees), angleDistance, somethingLeft, +1);
    SideRay(physics, origin, turned(kSideRayDegrees), sidewayDistance, somethingRight, -1);
    SideRay(physics, origin, turned(-kSideRayDegrees), sidewayDistance, somethingLeft, +1);
}

void OpponentControl::SideRay(engine::PhysicsWorld& physics, engine::Vec3 origin, engine::Vec3 direction, float length,
                              bool& side, float awaySign) {
    engine::RaycastHit hit;
    if (!Cast(physics, origin, direction, length, hit)) return;
    side = true;
    if (DriveEffects::IsLiveRacer(*hit.collider)) avoidanceSteer = awaySign * kAvoidanceShare * avoidanceSensitivity;
}

// Rays from inside one of the racer's own shapes already see out of it; one that starts
// outside (a low sensor under a raised body, an outer forward ray beside a wide one)
// would otherwise report the racer itself as an obstacle, or as a racer to overtake.
bool OpponentControl::Cast(engine::PhysicsWorld& physics, engine::Vec3 origin, engine::Vec3 direction, float length,
                           engine::RaycastHit& hit) {
    const engine::Transform& self = transform();
    float travelled = 0;
    while (travelled < length && physics.Raycast(origin + direction * travelled, direction, length - travelled, hit)) {
        if (!hit.collider->transform().IsChildOf(self)) {
            hit.distance += travelled;
            return true;
        }
        travelled += hit.distance + kLookThroughSelf;
    }
    return false;
}

}  // namespace Velrun

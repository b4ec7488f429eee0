#include "game/vehicle/drive_effects.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/math/vector_math.h"
#include "engine/physics/physics.h"
#include "game/race/statistics.h"

namespace Velrun::DriveEffects {

bool IsLiveRacer(const engine::Collider& collider) {
    if (collider.transform().root().gameObject().GetComponent<Statistics>() == nullptr) return false;
    const int ignored = engine::Settings().NameToLayer("IgnoreCollision");
    return ignored < 0 || collider.gameObject().layer() != ignored;
}

bool LiveRacerMayBeAhead(engine::Transform& self, engine::Vec3 origin, float length) {
    engine::PhysicsWorld* world = engine::Physics::ActiveWorld();
    const engine::Vec3 dir = engine::Normalized(self.forward());
    const float reach = std::min(length, engine::kRayInfinity);
    if (world == nullptr || dir == engine::Vec3(0) || !(reach > 0)) return true;  // the ray decides
    // Room for the rounding of a hit point on the ray, m.
    constexpr float kRoom = 0.01f;
    const engine::Vec3 end = origin + dir * reach;
    const engine::Vec3 lo = glm::min(origin, end) - engine::Vec3(kRoom);
    const engine::Vec3 hi = glm::max(origin, end) + engine::Vec3(kRoom);
    const engine::Transform& root = self.root();
    return world->AnyColliderNear(lo, hi, [&root](const engine::Collider& c) { return &c.transform().root() != &root && IsLiveRacer(c); });
}

}  // namespace Velrun::DriveEffects

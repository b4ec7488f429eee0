/*
 * Filters colliders by their own layer first, then by their root object, so child colliders count.
 */
#include "game/vehicle/drive_effects.h"

#include "engine/core/world.h"
#include "game/race/statistics.h"

namespace Velrun::DriveEffects {

bool IsLiveRacer(const engine::Collider& collider) {
    const int ignored = engine::Settings().NameToLayer("IgnoreCollision");
    // With a negative index, no layer excludes anything and Statistics alone decides.
    if (ignored >= 0 && collider.gameObject().layer() == ignored) return false;
    return collider.transform().root().gameObject().GetComponent<Statistics>() != nullptr;
}

}  // namespace Velrun::DriveEffects

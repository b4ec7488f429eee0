/*
 * Attaches a name tag to its racer and looks up the objects it refers to.
 */
#include "game/ui/racer_name.h"

#include "engine/core/world.h"
#include "game/race/statistics.h"

namespace Velrun {

void RacerName::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "target", target);
    engine::Field(v, "target_stats", target_stats);
    engine::Field(v, "positionOffset", positionOffset);
    engine::Field(v, "visibleDistance", visibleDistance);
    engine::Field(v, "player", player);
}

void RacerName::Initialize() {
    engine::Transform* t = target.Get();
    // The target must be set before this call; without one the tag stays untouched.
    if (t == nullptr) return;
    transform().SetPosition(t->localPosition() + positionOffset);
    engine::Vec3 own = transform().eulerAngles();
    // Only the heading is copied from the target; the tag keeps its own pitch and roll.
    transform().SetEulerAngles({own.x, t->eulerAngles().y, own.z});
    transform().SetParent(t, true);
    target_stats = t->gameObject().GetComponent<Statistics>();
    player = engine::FindWithTag("Player");
}

}  // namespace Velrun

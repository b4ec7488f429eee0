/*
 * Switches a vehicle copy to playback and removes its race-scoring components.
 */
#include "game/replay/ghost_vehicle.h"

#include "engine/core/scene.h"
#include "game/race/progress_tracker.h"
#include "game/race/statistics.h"

namespace Velrun {

void GhostVehicle::StartGhost() {
    record = false;
    play = true;
    std::vector<engine::Transform*> nodes;
    transform().CollectDescendants(nodes);
    // The nodes are gathered before anything is destroyed. Inactive objects are skipped, so
    // components on them stay.
    for (engine::Transform* node : nodes) {
        engine::GameObject& object = node->gameObject();
        if (!object.activeInHierarchy()) continue;
        if (auto* stats = object.GetComponent<Statistics>()) object.scene().Destroy(*stats);
        if (auto* tracker = object.GetComponent<ProgressTracker>()) object.scene().Destroy(*tracker);
    }
}

}  // namespace Velrun

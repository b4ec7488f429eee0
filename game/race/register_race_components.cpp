/*
 * Makes the race components known to the engine's component registry, one Register call per type,
 * while the track builder is added through a function of its own. A new race component needs its
 * own line here before content files can refer to it by name.
 */
#include "game/race/register_race_components.h"

#include "engine/content/component_registry.h"
#include "game/race/brakezone.h"
#include "game/race/checkpoint.h"
#include "game/race/checkpoint_container.h"
#include "game/race/data_loader.h"
#include "game/race/drift_point_controller.h"
#include "game/race/load_level.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/statistics.h"
#include "game/race/time_trial_config.h"
#include "game/race/track/track_builder_component.h"
#include "game/race/waypoint_circuit.h"

namespace Velrun {

// Has to run before content that uses these components is loaded, since the registry is what
// connects a name in a file to its type.
void RegisterRaceComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<RaceManager>();
    ComponentRegistry::Register<DataLoader>();
    ComponentRegistry::Register<Checkpoint>();
    ComponentRegistry::Register<CheckpointContainer>();
    ComponentRegistry::Register<SpawnpointContainer>();
    ComponentRegistry::Register<Brakezone>();
    ComponentRegistry::Register<LoadLevel>();
    ComponentRegistry::Register<DriftPointController>();
    ComponentRegistry::Register<TimeTrialConfig>();
    ComponentRegistry::Register<WaypointCircuit>();
    ComponentRegistry::Register<ProgressTracker>();
    ComponentRegistry::Register<RankManager>();
    ComponentRegistry::Register<Statistics>();
    RegisterTrackBuilder();
}

}  // namespace Velrun

#pragma once
// Dresses a track by the description's densities: grandstands behind the barriers of
// straights (the finish straight first), cones as braking markers beyond the run-off
// before each brake zone's bend, and trees scattered over the open ground. Nothing is
// ever placed on a road, kerb or run-off. Needs the terrain, barriers, brake zones,
// cameras and the start gantry in the model already.

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildDecorations(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

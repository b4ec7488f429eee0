#pragma once
// Builds the ground around a track: rolling terrain that meets the run-off edges in gentle
// embankments and stays a little below every road, kerb and run-off triangle, with splat
// layers (a shoulder strip along the run-off in the second layer, patches of the others).
// Needs the surface meshes in the model already.

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildTerrain(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

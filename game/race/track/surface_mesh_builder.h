#pragma once
// Builds the drivable surfaces of a track: the road, the kerbs along both edges and the
// run-off beside them (one mesh per off-road surface).

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

// The run-off is the bend run-off surface on the outside of sharp bends, the verge
// surface elsewhere.
void BuildSurfaceMeshes(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

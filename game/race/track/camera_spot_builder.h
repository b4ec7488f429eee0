#pragma once
// Places the trackside replay cameras: a few metres beyond the run-off, on the inside of
// bends and alternating sides on straights, evenly round the lap so that every stretch of
// road has one close by. Needs the terrain in the model already.

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildCameraSpots(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

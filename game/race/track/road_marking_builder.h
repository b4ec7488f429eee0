#pragma once
// Paints the road: a white edge line inside each kerb, a dashed centre line (left out
// along the grid), a chequered band across the finish line and a white bar in front of
// every grid slot. The paint is a drawn-only mesh a few centimetres above the road: the
// wheels feel the road under it. Needs the grid in the model already.

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildRoadMarkings(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

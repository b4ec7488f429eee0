#pragma once
// Places barrier walls at the outer edge of the run-off where a track needs them: outside
// sharp bends, between sections of the lap that run close together, and along the start
// and finish straight. A racer who leaves the road always crosses the run-off first.
// Their road-facing sides get painted panels, a drawn-only "Barrier Panels" mesh.

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildBarriers(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

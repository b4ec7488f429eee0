#pragma once
// Places what the race reads off the track: the finish line, checkpoints (speed traps at the
// ends of the fastest straights, time checkpoints spread between), the starting grid, the
// time-trial run-up, brake zones before the bends that need braking and nitro zones at the
// start of the longest straights.

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildRaceMarkers(const TrackLayout& layout, TrackModel& model);

// An upright trigger box over the road at a distance along the lap: it spans the road and
// kerbs plus the given run-off on each side, reaches below the surface and well above it.
TriggerBox RoadBox(const TrackLayout& layout, float distance, float depth, float leftRunoff, float rightRunoff);

}  // namespace Velrun

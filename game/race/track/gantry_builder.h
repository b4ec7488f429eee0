#pragma once
// Builds the start and finish gantry: two pillars just beyond the barriers either side of
// the line and a beam across the whole track at a height nothing reaches, with a
// chequered banner on both faces. Drawn only: the finish straight's barriers keep racers
// off the pillars. Needs the terrain in the model already (the pillars stand on it).

#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

void BuildStartGantry(const TrackLayout& layout, TrackModel& model);

}  // namespace Velrun

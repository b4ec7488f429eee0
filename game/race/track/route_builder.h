#pragma once
// Places the route nodes: a node at the finish line, then one every nodeSpacing metres on
// straights and closer in bends, with more added wherever the route's Catmull-Rom spline
// through them would stray from the road centre.

#include <vector>

#include "game/race/track/track_issue.h"
#include "game/race/track/track_layout.h"
#include "game/race/track/track_model.h"

namespace Velrun {

// Largest sideways distance of the route spline from the centre line, as a share of the
// road's half width, that the placement accepts.
inline constexpr float kRouteTolerance = 0.15f;

// False (with an issue) if the spline cannot be made to follow the road within the node limit.
bool BuildRoute(const TrackLayout& layout, TrackModel& model, std::vector<TrackIssue>& issues);

}  // namespace Velrun

#pragma once
// The track builder: a TrackDescription in, the complete TrackModel out. It checks the
// description's geometry first and builds nothing from one with issues. Deterministic:
// the same description always gives the same model. Runs at scene load (a 4 km track
// builds in a few tens of milliseconds).

#include <optional>
#include <vector>

#include "game/race/track/track_description.h"
#include "game/race/track/track_issue.h"
#include "game/race/track/track_model.h"

namespace Velrun {

struct TrackBuild {
    std::optional<TrackModel> model;  // set when issues is empty
    std::vector<TrackIssue> issues;   // geometry issues carry pointers but no lines
};

TrackBuild BuildTrack(const TrackDescription& description);

}  // namespace Velrun

#pragma once
// The track validator: what is wrong with a description beyond its schema, located at the
// control point or field to change. The builder refuses a description with any issue.

#include <filesystem>
#include <vector>

#include "game/race/track/track_description.h"
#include "game/race/track/track_issue.h"
#include "game/race/track/track_layout.h"

namespace Velrun {

// Centre line crossing itself, sections too close, bends too tight for their width, too
// few route nodes, a grid that does not fit before the line. Issues carry pointers, not
// lines (the description may not come from a file).
std::vector<TrackIssue> CheckTrackGeometry(const TrackLayout& layout);

// Reads, checks and test-builds a description file; prints one line per issue, or a
// summary of the built track. Returns 0 when the description is valid, 2 otherwise.
int ValidateTrackCommand(const std::filesystem::path& file);

}  // namespace Velrun

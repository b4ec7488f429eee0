#pragma once
// Reads a TrackDescription from a parsed JSON document, collecting every schema problem
// (missing, wrong-typed, unknown or out-of-range fields) rather than stopping at the first.

#include <vector>

#include "engine/content/json_document.h"
#include "game/race/track/track_description.h"
#include "game/race/track/track_issue.h"

namespace Velrun {

struct TrackDescriptionParse {
    TrackDescription description;   // complete only when issues is empty
    std::vector<TrackIssue> issues; // located in the document
    bool ok() const { return issues.empty(); }
};

TrackDescriptionParse ParseTrackDescription(const engine::JsonDocument& document);

// Fills file, line and column of issues that carry a pointer into document.
void LocateIssues(const engine::JsonDocument& document, std::vector<TrackIssue>& issues);

// The surface names the game's surface lists know, by kind.
bool IsOnRoadSurface(const std::string& name);
bool IsOffRoadSurface(const std::string& name);

}  // namespace Velrun

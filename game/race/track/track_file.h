#pragma once
// Reading a track description file: JSON syntax, schema and geometry checks in one go,
// every issue located by line and field.

#include <filesystem>
#include <string>
#include <vector>

#include "game/race/track/track_description.h"
#include "game/race/track/track_issue.h"

namespace Velrun {

struct TrackFile {
    TrackDescription description;    // usable only when ok()
    std::vector<TrackIssue> issues;
    bool ok() const { return issues.empty(); }
};

TrackFile ReadTrackFile(const std::filesystem::path& file);
// The same for text already in memory; file names it in messages.
TrackFile ReadTrackText(std::string file, std::string text);

}  // namespace Velrun

/*
 * Both entry points turn their input into a JSON document and hand it, or the read error, to one
 * shared routine. That routine goes through syntax, schema and geometry in this order and stops at
 * the first stage that reports anything, so one result never mixes issues of two stages.
 */
#include "game/race/track/track_file.h"

#include "engine/content/json_document.h"
#include "game/race/track/track_description_parser.h"
#include "game/race/track/track_layout.h"
#include "game/race/track/track_validator.h"

namespace Velrun {
namespace {

TrackFile FromDocument(engine::Result<engine::JsonDocument> read) {
    TrackFile out;
    if (!read) {
        const engine::LoadError& e = *read.error;
        out.issues.push_back(TrackIssue{TrackIssue::Kind::Unreadable, "", "", e.message, e.file, e.line, e.column});
        return out;
    }
    TrackDescriptionParse parsed = ParseTrackDescription(read.value);
    out.description = std::move(parsed.description);
    out.issues = std::move(parsed.issues);
    // The layout is built only from a complete description; otherwise the partly filled one goes
    // back with its issues.
    if (!out.issues.empty()) return out;
    const TrackLayout layout(out.description);
    out.issues = CheckTrackGeometry(layout);
    LocateIssues(read.value, out.issues);
    return out;
}

}  // namespace

TrackFile ReadTrackFile(const std::filesystem::path& file) { return FromDocument(engine::ReadJsonFile(file)); }

TrackFile ReadTrackText(std::string file, std::string text) {
    return FromDocument(engine::ParseJson(std::move(file), std::move(text)));
}

}  // namespace Velrun

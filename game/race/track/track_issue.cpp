/*
 * Turns an issue into text for people: a line with its place, field and message, or a short fixed
 * phrase for its kind.
 */
#include "game/race/track/track_issue.h"

namespace Velrun {

std::string TrackIssue::ToString() const {
    std::string out = file.empty() ? std::string("<description>") : file;
    if (line > 0) {
        out += ":" + std::to_string(line);
        if (column > 0) out += ":" + std::to_string(column);
    }
    out += ": ";
    if (!field.empty()) out += field + ": ";
    out += message;
    return out;
}

std::string_view KindName(TrackIssue::Kind kind) {
    switch (kind) {
        case TrackIssue::Kind::Unreadable: return "unreadable";
        case TrackIssue::Kind::MissingField: return "missing field";
        case TrackIssue::Kind::WrongType: return "wrong type";
        case TrackIssue::Kind::UnknownField: return "unknown field";
        case TrackIssue::Kind::BadValue: return "bad value";
        case TrackIssue::Kind::TooFewPoints: return "too few points";
        case TrackIssue::Kind::CentreLineCrosses: return "centre line crosses itself";
        case TrackIssue::Kind::SectionsTooClose: return "sections too close";
        case TrackIssue::Kind::BendTooTight: return "bend too tight";
        case TrackIssue::Kind::TooFewRouteNodes: return "too few route nodes";
        case TrackIssue::Kind::GridDoesNotFit: return "grid does not fit";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

}  // namespace Velrun

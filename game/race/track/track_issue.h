#pragma once
// TrackIssue: one thing wrong with a track description, located by file, line and field
// so that whoever edits the file can go straight to it.

#include <string>
#include <string_view>

namespace Velrun {

struct TrackIssue {
    enum class Kind {
        Unreadable,        // the file cannot be opened or is not JSON
        MissingField,      // a required field is absent
        WrongType,         // a field holds the wrong kind of value
        UnknownField,      // a field the format does not know (usually a typo)
        BadValue,          // a value outside its range, or an unknown surface name
        TooFewPoints,      // fewer than 3 control points: no closed line
        CentreLineCrosses, // the centre line crosses itself
        SectionsTooClose,  // two parts of the lap run so close that their roads or run-offs overlap
        BendTooTight,      // a bend's inner edge radius below the minimum
        TooFewRouteNodes,  // the route would get fewer than 2 nodes
        GridDoesNotFit,    // the starting grid does not fit on the road before the line
    };

    Kind kind = Kind::BadValue;
    std::string field;    // as a reader names it: "points[7].width", "grid.slots"
    std::string pointer;  // JSON pointer of the value the issue is about: "/points/7/width"
    std::string message;  // what is wrong and how to fix it
    std::string file;     // filled in when the description came from a file
    int line = 0;         // 1-based; 0 when unknown
    int column = 0;

    // "file:line:column: field: message", leaving out what is unknown.
    std::string ToString() const;
};

std::string_view KindName(TrackIssue::Kind kind);

}  // namespace Velrun

#pragma once
// TrackLayout: a description's centre line with everything measured on it that both the
// validator and the builder need: the neighbour index, each side's clearance and the
// driving profile. Built once per description; not copyable (the parts refer to each other).

#include "game/race/track/centre_line.h"
#include "game/race/track/centre_line_index.h"
#include "game/race/track/track_clearance.h"
#include "game/race/track/track_description.h"
#include "game/race/track/track_profile.h"

namespace Velrun {

class TrackLayout {
public:
    explicit TrackLayout(const TrackDescription& description);
    TrackLayout(const TrackLayout&) = delete;
    TrackLayout& operator=(const TrackLayout&) = delete;

    const TrackDescription& description;
    const CentreLine line;
    const CentreLineIndex index;
    const TrackClearance clearance;
    const TrackProfile profile;

    // Run-off width on one side (-1 left, +1 right) of a sample, and the lateral offset
    // of the run-off's outer edge (signed like the side).
    float Reach(int sample, int side) const { return clearance.Side(sample, side).reach; }
    float OuterEdge(int sample, int side) const;
    // Whether one side (-1 left, +1 right) of a sample is the outside of a bend tighter
    // than kSharpBendRadius (the whole bend, not just its tightest part).
    bool OutsideOfSharpBend(int sample, int side) const;
    // True when a ground-plane circle of radius around p keeps off every road, kerb and
    // run-off of the lap (with the full run-off width, wherever a section has less).
    bool ClearOfTrack(engine::Vec3 p, float radius) const;
    // Length of road the starting grid occupies behind the line, m.
    float GridLength() const;
};

}  // namespace Velrun

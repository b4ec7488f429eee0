#pragma once
// TrackClearance: how much off-road ground each side of the road has at every centre-line
// sample before it meets another part of the lap (or folds over itself on the inside of a
// bend). The run-off meshes stop there, and barriers stand there when a neighbour is near.

#include <vector>

#include "game/race/track/centre_line.h"
#include "game/race/track/centre_line_index.h"

namespace Velrun {

struct SideClearance {
    float reach = 0;       // m of run-off beyond the kerb on this side
    float neighbourRoom = 0;  // m this side's share of the ground towards the nearest other section (large if none)
    int neighbour = -1;    // sample of that other section, -1 when none is near
    bool crowded = false;  // another section is near enough that a barrier must separate them
};

struct TrackClearance {
    std::vector<SideClearance> left;   // per centre-line sample
    std::vector<SideClearance> right;

    const SideClearance& Side(int sample, int side) const;  // side: -1 left, +1 right

    // runoff: the description's wanted run-off width, m.
    static TrackClearance Measure(const CentreLineIndex& index, float runoff);
};

// Two samples belong to different parts of the lap when the way round between them is
// more than twice as long as the straight line: true of the two legs of a hairpin, never
// of two points inside one bend.
bool AreSeparateSections(const CentreLine& line, int a, int b);

}  // namespace Velrun

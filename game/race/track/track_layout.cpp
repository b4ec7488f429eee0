/*
 * Measures a description's centre line once, on construction, and answers questions about road
 * edges, bends and free ground from the stored results. The description is held by reference, so
 * it must outlive the layout.
 */
#include "game/race/track/track_layout.h"

#include <algorithm>
#include <cmath>

#include "game/race/track/track_limits.h"

namespace Velrun {

// Members initialise in the order the class declares them, and each part reads earlier ones: index
// needs line, clearance needs index. Keep that order when adding a part.
TrackLayout::TrackLayout(const TrackDescription& d)
    : description(d),
      line(CentreLine::Build(d.points, TrackLimits::kSampleStep)),
      index(line),
      clearance(TrackClearance::Measure(index, d.runoff)),
      profile(TrackProfile::Analyse(line)) {}

float TrackLayout::OuterEdge(int sample, int side) const {
    return static_cast<float>(side) * (line.sample(sample).halfWidth() + TrackLimits::kKerbWidth + Reach(sample, side));
}

bool TrackLayout::OutsideOfSharpBend(int sample, int side) const {
    const int n = line.count();
    const int i = (sample % n + n) % n;
    for (const TrackBend& b : profile.bends) {
        if (b.minRadius > TrackLimits::kSharpBendRadius || b.direction != -side) continue;
        // Counts samples from the bend's start round the lap, so a bend over the line works: with
        // n = 100, start 95 and count 10, sample 3 gives 8 and is inside.
        if ((i - b.run.start + n) % n < b.run.count) return true;
    }
    return false;
}

bool TrackLayout::ClearOfTrack(engine::Vec3 p, float radius) const {
    using namespace TrackLimits;
    float widest = 0;
    for (const TrackControlPoint& c : description.points) widest = std::max(widest, c.width * 0.5f);
    const float band = kKerbWidth + description.runoff + radius;
    bool clear = true;
    // The search radius uses the widest control point because the road width at the samples found
    // is not known beforehand; the test inside then uses each sample's own.
    index.ForEachNear(p, widest + band + line.step(), [&](int i) {
        const CentreSample& s = line.sample(i);
        // Between samples the centre line is up to half a step away from both.
        if (std::hypot(p.x - s.position.x, p.z - s.position.z) < s.halfWidth() + band + line.step() * 0.5f) clear = false;
    });
    return clear;
}

float TrackLayout::GridLength() const {
    using namespace TrackLimits;
    // The default 8 slots take 16 + 7 * 8 + 5 = 77 m.
    return kGridFirstSlot + static_cast<float>(description.gridSlots - 1) * kGridSlotSpacing + kGridSlotLength;
}

}  // namespace Velrun

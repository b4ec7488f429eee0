/*
 * Turns a track layout into a list of issues, each tied to the field or control point to edit.
 * CheckTrackGeometry runs its checks in a fixed order over one shared list: points and lap length
 * come first and end the run if they fail, then crossings, spacing, bends, route nodes and grid.
 * The spacing and bend checks score samples with a badness that is positive on failure, and
 * WorstOfRuns reduces each failing stretch to its worst sample, so a long fault gives one issue.
 * ValidateTrackCommand puts file reading, a test build and printing around this kind of list.
 */
#include "game/race/track/track_validator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "game/race/track/track_builder.h"
#include "game/race/track/track_file.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

using Kind = TrackIssue::Kind;

std::string PointField(int i) { return "points[" + std::to_string(i) + "]"; }
std::string PointPointer(int i) { return "/points/" + std::to_string(i); }
std::string Metres(float m) { return fmt::format("{:.1f} m", m); }

void Add(std::vector<TrackIssue>& issues, Kind kind, std::string field, std::string pointer, std::string message) {
    // The braces fill TrackIssue by position, so this line depends on the order of its fields.
    issues.push_back(TrackIssue{kind, std::move(field), std::move(pointer), std::move(message), {}, 0, 0});
}

// Height is ignored, so two roads at different levels measure as close as their plan view shows.
float FlatDistance(engine::Vec3 a, engine::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Proper crossing of two ground-plane segments (touching ends do not count).
bool SegmentsCross(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d) {
    // The sign tells which side of the line p to q the point r lies on, and 0 means on the line.
    // With p (0, 0), q (10, 0) in x and z, r (5, 2) gives 20 and r (5, -2) gives -20. The strict
    // comparisons below therefore reject touching ends and collinear overlaps.
    auto side = [](engine::Vec3 p, engine::Vec3 q, engine::Vec3 r) {
        return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
    };
    const float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Consecutive samples that fail a test (badness above 0), as runs round the lap, each
// given by its worst sample and that sample's badness.
template <class Badness>
std::vector<std::pair<int, float>> WorstOfRuns(const CentreLine& line, Badness badness) {
    const int n = line.count();
    std::vector<std::pair<int, float>> runs;  // worst sample, its badness
    // The walk starts just after a passing sample so that a run wrapping past the end of the lap
    // is not split in two. With 10 samples and 8, 9, 0, 1 failing, origin becomes 2 and the walk
    // goes 3 to 9, then 0, 1, 2, meeting one run. If all samples fail, origin falls back to 0 and
    // the whole lap is one run.
    int origin = 0;
    while (origin < n && badness(origin) > 0) ++origin;
    if (origin == n) origin = 0;
    bool inRun = false;
    for (int k = 1; k <= n; ++k) {
        const int i = (origin + k) % n;
        const float b = badness(i);
        if (b <= 0) {
            inRun = false;
            continue;
        }
        // The strict comparison keeps the first sample met among equals.
        if (!inRun) runs.push_back({i, b});
        else if (b > runs.back().second) runs.back() = {i, b};
        inRun = true;
    }
    return runs;
}

bool CheckPoints(const TrackDescription& d, std::vector<TrackIssue>& issues) {
    const int n = static_cast<int>(d.points.size());
    if (n < 3) {
        Add(issues, Kind::TooFewPoints, "points", "/points",
            "a closed centre line needs at least 3 points, found " + std::to_string(n));
        return false;
    }
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const TrackControlPoint& a = d.points[static_cast<std::size_t>(i)];
        // The modulo also pairs the last point with point 0, since the line is closed; for that
        // pair the issue lands on point 0.
        const TrackControlPoint& b = d.points[static_cast<std::size_t>((i + 1) % n)];
        if (std::hypot(a.x - b.x, a.z - b.z) < 1.0f) {
            const int j = (i + 1) % n;
            Add(issues, Kind::BadValue, PointField(j), PointPointer(j),
                "stands within 1 m of " + PointField(i) + "; remove one of the two");
            ok = false;
        }
    }
    return ok;
}

bool CheckCrossings(const CentreLine& line, const CentreLineIndex& index, std::vector<TrackIssue>& issues) {
    const int n = line.count();
    std::set<std::pair<int, int>> reported;  // control segments, so one crossing gives one issue
    for (int i = 0; i < n; ++i) {
        const engine::Vec3 a = line.sample(i).position, b = line.sample(i + 1).position;
        // Two crossing segments of about one step each meet within half a step of this midpoint,
        // and the other segment's start lies within one more step, so a radius of 2 steps reaches
        // it.
        index.ForEachNear((a + b) * 0.5f, 2 * line.step(), [&](int j) {
            // Each pair is tested once, from its lower index. Neighbouring segments share an end
            // and are skipped, including the last and the first, which meet where the lap closes.
            if (j <= i + 1 || (i == 0 && j == n - 1)) return;
            if (!SegmentsCross(a, b, line.sample(j).position, line.sample(j + 1).position)) return;
            const int si = line.sample(i).segment, sj = line.sample(j).segment;
            if (!reported.insert({si, sj}).second) return;
            const int np = line.pointCount();
            Add(issues, Kind::CentreLineCrosses, PointField(si), PointPointer(si),
                "the centre line from here to " + PointField((si + 1) % np) + " crosses its own stretch from " +
                    PointField(sj) + " to " + PointField((sj + 1) % np) + "; move the points apart");
        });
    }
    return reported.empty();
}

void CheckNeighbours(const TrackLayout& layout, std::vector<TrackIssue>& issues) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    for (int side : {-1, 1}) {
        // Badness here is the run-off missing on this side, positive once the room falls below
        // kMinRunoff.
        auto room = [&](int i) { return kMinRunoff - layout.clearance.Side(i, side).neighbourRoom; };
        for (const auto& worst : WorstOfRuns(line, room)) {
            const int i = worst.first;
            const SideClearance& c = layout.clearance.Side(i, side);
            const CentreSample& s = line.sample(i);
            const CentreSample& o = line.sample(c.neighbour);
            const int here = line.NearestPoint(s.distance), there = line.NearestPoint(o.distance);
            // Each road needs its half width, a kerb and the minimum run-off, and the two share
            // one barrier. Half widths of 6 and 5 m, a 1 m kerb, 3 m of run-off and a 0.5 m
            // barrier would give 11 + 8 + 0.5 = 19.5 m.
            const float needed = s.halfWidth() + o.halfWidth() + 2 * (kKerbWidth + kMinRunoff) + kBarrierThickness;
            Add(issues, Kind::SectionsTooClose, PointField(here), PointPointer(here),
                "the road here runs " + Metres(FlatDistance(s.position, o.position)) + " (centre to centre) from the road near " +
                    PointField(there) + "; keep at least " + Metres(needed) + " between them so each gets " +
                    Metres(kMinRunoff) + " of run-off before the barrier between them");
        }
    }
}

void CheckBends(const TrackLayout& layout, std::vector<TrackIssue>& issues) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    auto tightness = [&](int i) {
        const CentreSample& s = line.sample(i);
        const float k = std::fabs(s.curvature);
        // A straight has no finite radius; returning 0 counts as passing and avoids dividing by
        // zero. It also means a sample reported below has a curvature that can be inverted.
        if (k < 1e-6f) return 0.0f;
        // Positive when the inner edge is tighter than the limit: a 12 m radius with a 6 m half
        // width leaves 6 m, so a limit of 8 m would give a badness of 2.
        return kMinInnerEdgeRadius - (1 / k - s.halfWidth());
    };
    for (const auto& worst : WorstOfRuns(line, tightness)) {
        const CentreSample& s = line.sample(worst.first);
        const float radius = 1 / std::fabs(s.curvature);
        const int p = line.NearestPoint(s.distance);
        Add(issues, Kind::BendTooTight, PointField(p), PointPointer(p),
            "the bend here has a centre radius of " + Metres(radius) + "; with the road " + Metres(s.width) +
                " wide its inner edge radius is " + Metres(radius - s.halfWidth()) + ", below the " +
                Metres(kMinInnerEdgeRadius) + " a vehicle can turn; open the bend or narrow the road");
    }
}

void CheckRoute(const TrackLayout& layout, std::vector<TrackIssue>& issues) {
    const TrackDescription& d = layout.description;
    // Only whole spacings count: a 1050 m lap at 100 m gives 10 nodes. The division needs a
    // nodeSpacing above 0.
    const int nodes = static_cast<int>(std::floor(layout.line.length() / d.nodeSpacing));
    if (nodes >= TrackLimits::kMinRouteNodes) return;
    Add(issues, Kind::TooFewRouteNodes, d.hasRoute ? "route.nodeSpacing" : "points",
        d.hasRoute ? "/route/nodeSpacing" : "/points",
        "a node every " + Metres(d.nodeSpacing) + " on a lap of " + Metres(layout.line.length()) + " gives " +
            std::to_string(nodes) + " route node(s); the route needs at least " +
            std::to_string(TrackLimits::kMinRouteNodes) + ": lower route.nodeSpacing");
}

void CheckGrid(const TrackLayout& layout, std::vector<TrackIssue>& issues) {
    using namespace TrackLimits;
    const TrackDescription& d = layout.description;
    const CentreLine& line = layout.line;
    const float gridLength = layout.GridLength();
    // Without a grid section there is no slots field to point at, so the issue goes to the first
    // point, where the finish line stands.
    const std::string field = d.hasGrid ? "grid.slots" : PointField(0);
    const std::string pointer = d.hasGrid ? "/grid/slots" : PointPointer(0);
    const std::string need = "the grid of " + std::to_string(d.gridSlots) + " slots needs " + Metres(gridLength) +
                             " of road before the finish line (the first point)";
    // Besides rejecting oversized grids, this return keeps the backward walk below within about a
    // third of the lap, so its sample index does not run below 0.
    if (gridLength > line.length() / 3) {
        Add(issues, Kind::GridDoesNotFit, field, pointer,
            need + ", more than a third of the " + Metres(line.length()) + " lap; use fewer slots");
        return;
    }
    // Curvature is the inverse of radius, so the largest curvature marks the tightest bend. On a
    // dead straight approach worst stays -1, which also keeps 1 / tightest from dividing by zero.
    float tightest = 0;
    int worst = -1;
    for (int k = 0; k * line.step() <= gridLength; ++k) {
        // Sample 0 is the finish line, so the walk starts at the last sample of the lap and goes
        // back against the driving direction.
        const int i = line.count() - 1 - k;
        const float c = std::fabs(line.sample(i).curvature);
        if (c > tightest) {
            tightest = c;
            worst = i;
        }
    }
    if (worst >= 0 && 1 / tightest < kGridMinRadius) {
        const CentreSample& s = line.sample(worst);
        Add(issues, Kind::GridDoesNotFit, field, pointer,
            need + " with no bend tighter than " + Metres(kGridMinRadius) + " radius, but " +
                Metres(line.length() - s.distance) + " before the line, near " + PointField(line.NearestPoint(s.distance)) +
                ", the radius is " + Metres(1 / tightest) + "; put the first point after a straight or use fewer slots");
    }
}

}  // namespace

std::vector<TrackIssue> CheckTrackGeometry(const TrackLayout& layout) {
    using namespace TrackLimits;
    std::vector<TrackIssue> issues;
    const TrackDescription& d = layout.description;
    // Points and lap length gate the rest: a failure in either returns at once, so its issues are
    // not mixed with follow-on ones from the sampled line.
    if (!CheckPoints(d, issues)) return issues;
    const float length = layout.line.length();
    if (length < kMinLapLength || length > kMaxLapLength) {
        Add(issues, Kind::BadValue, "points", "/points",
            "the lap is " + Metres(length) + " long; it must be " + Metres(kMinLapLength) + " to " + Metres(kMaxLapLength));
        return issues;
    }
    // Spacing is checked only when nothing crosses, because sections that cross are also too close
    // where they meet and would be reported twice. Sections too close elsewhere therefore show up
    // once the crossing is gone.
    if (CheckCrossings(layout.line, layout.index, issues)) CheckNeighbours(layout, issues);
    CheckBends(layout, issues);
    CheckRoute(layout, issues);
    CheckGrid(layout, issues);
    return issues;
}

int ValidateTrackCommand(const std::filesystem::path& file) {
    TrackFile track = ReadTrackFile(file);
    if (track.ok()) {
        TrackBuild build = BuildTrack(track.description);
        if (build.model) {
            const TrackModel& m = *build.model;
            int traps = 0;
            // The comparison adds 1 for a speed trap and 0 for other types.
            for (const TrackCheckpoint& c : m.checkpoints) traps += c.type == TrackCheckpoint::Type::Speedtrap;
            fmt::print("{}: valid: \"{}\", {:.2f} km lap, {} route nodes, {} grid slots, {} checkpoints ({} speed traps), "
                       "{} brake zones, {} nitro zones, {} barrier runs, {} trackside cameras, {} decorations\n",
                       file.string(), m.name, m.lapLength / 1000, m.route.size(), m.grid.size(), m.checkpoints.size(), traps,
                       m.brakeZones.size(), m.nitroZones.size(), m.barriers.size(), m.cameras.size(), m.decorations.size());
            return 0;
        }
        // Reached when the file read without issues but no model came out; the builder's issues
        // then go through the same printing as read issues.
        track.issues = std::move(build.issues);
    }
    for (const TrackIssue& issue : track.issues) fmt::print("{}\n", issue.ToString());
    fmt::print("{}: invalid: {} problem(s)\n", file.string(), track.issues.size());
    return 2;
}

}  // namespace Velrun

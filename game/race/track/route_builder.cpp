#include "game/race/track/route_builder.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "game/race/track/track_limits.h"
#include "game/race/waypoint_circuit.h"

namespace Velrun {
namespace {

constexpr float kBendSpacingPerRadius = 0.35f;  // node spacing in a bend as a share of its radius
constexpr int kSplineChecks = 8;               // points checked on each span of the spline
constexpr int kMaxPasses = 12;
constexpr float kMaxVerticalError = 0.3f;      // m; the route rides at the surface

float SpacingAt(const TrackLayout& layout, float distance) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    const float longest = layout.description.nodeSpacing;
    // Look ahead over the span the node would cover, so a bend gets its close nodes from its start.
    float spacing = longest;
    for (float d = 0; d <= spacing; d += line.step()) {
        const float k = std::fabs(line.At(distance + d).curvature);
        if (k > 1e-6f) spacing = std::min(spacing, std::max(kMinNodeSpacing, kBendSpacingPerRadius / k));
    }
    return spacing;
}

// Worst sideways distance of the span from node k to k + 1 from the centre line, as a share
// of the half width there; also fails the span on a vertical miss.
float SpanError(const CentreLine& line, const std::vector<float>& at, std::size_t k) {
    const std::size_t n = at.size();
    const auto pos = [&](std::size_t i) { return line.At(at[i % n]).position; };
    const engine::Vec3 p0 = pos(k + n - 1), p1 = pos(k), p2 = pos(k + 1), p3 = pos(k + 2);
    const float from = at[k];
    float to = at[(k + 1) % n];
    if (to <= from) to += line.length();
    float worst = 0;
    for (int s = 1; s < kSplineChecks; ++s) {
        const float i = static_cast<float>(s) / kSplineChecks;
        const engine::Vec3 q = WaypointCircuit::CatmullRom(p0, p1, p2, p3, i);
        const CentreSample c = line.At(from + (to - from) * i);
        const float sideways = line.FlatDistanceTo(q, from - 5, to + 5) / c.halfWidth();
        const float vertical = std::fabs(q.y - c.position.y) > kMaxVerticalError ? 1.0f : 0.0f;
        worst = std::max({worst, sideways, vertical});
    }
    return worst;
}

}  // namespace

bool BuildRoute(const TrackLayout& layout, TrackModel& model, std::vector<TrackIssue>& issues) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    std::vector<float> at{0};
    for (;;) {
        const float d = at.back() + SpacingAt(layout, at.back());
        if (d > line.length() - 0.5f * SpacingAt(layout, d)) break;
        at.push_back(d);
    }

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        std::vector<float> refined;
        bool split = false;
        for (std::size_t k = 0; k < at.size(); ++k) {
            refined.push_back(at[k]);
            if (SpanError(line, at, k) <= kRouteTolerance) continue;
            const float to = k + 1 < at.size() ? at[k + 1] : line.length();
            refined.push_back((at[k] + to) * 0.5f);
            split = true;
        }
        at = std::move(refined);
        if (!split) break;
    }

    bool followsRoad = true;
    for (std::size_t k = 0; k < at.size(); ++k) followsRoad = followsRoad && SpanError(line, at, k) <= kRouteTolerance;
    if (!followsRoad || static_cast<int>(at.size()) > kMaxRouteNodes || static_cast<int>(at.size()) < kMinRouteNodes) {
        issues.push_back(TrackIssue{TrackIssue::Kind::TooFewRouteNodes, "route.nodeSpacing", layout.description.hasRoute ? "/route/nodeSpacing" : "/points",
                                    fmt::format("no spacing of at most {} route nodes keeps the route within {:.0f}% of the half "
                                                "width of the road centre; smooth the centre line",
                                                kMaxRouteNodes, kRouteTolerance * 100),
                                    {}, 0, 0});
        return false;
    }
    for (std::size_t k = 0; k < at.size(); ++k)
        model.route.push_back(RouteNode{fmt::format("Node {:03}", k), line.At(at[k]).position, at[k]});
    return true;
}

}  // namespace Velrun

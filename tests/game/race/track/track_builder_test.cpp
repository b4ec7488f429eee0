// The centre line's frame and the builder's promises on small tracks made in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/vector_math.h"
#include "game/race/track/centre_line.h"
#include "game/race/track/track_builder.h"
#include "game/race/track/track_limits.h"
#include "game/race/track/track_profile.h"
#include "tests/game/race/track/track_fixtures.h"

namespace Velrun::test {
namespace {

// A circle of the given radius driven clockwise (right turns), points every 15 degrees.
std::vector<TrackControlPoint> Circle(float radius, float banking, float width) {
    std::vector<TrackControlPoint> points;
    for (int k = 0; k < 24; ++k) {
        const float a = -static_cast<float>(k) * 15 * 3.14159265f / 180;
        points.push_back({radius * std::cos(a), radius * std::sin(a), 0, banking, width});
    }
    return points;
}

TEST(CentreLine, FollowsACircleWithItsRadiusAndTurnSense) {
    const CentreLine line = CentreLine::Build(Circle(100, 0, 12), 2);
    EXPECT_NEAR(line.length(), 2 * 3.14159265f * 100, 3.0f);
    for (const CentreSample& s : line.samples()) {
        ASSERT_NEAR(std::hypot(s.position.x, s.position.z), 100, 0.2f);
        ASSERT_NEAR(s.curvature, 0.01f, 0.0005f) << "clockwise is a right turn: positive curvature";
        ASSERT_LT(engine::Dot(s.flatRight, s.position), 0) << "the centre of a right-hand bend lies to the right";
    }
}

TEST(CentreLine, PositiveBankingLiftsTheLeftEdge) {
    const CentreLine line = CentreLine::Build(Circle(100, 8, 12), 2);
    for (const CentreSample& s : line.samples()) {
        const float rise = s.At(-s.halfWidth()).y - s.At(s.halfWidth()).y;
        ASSERT_NEAR(rise, 12 * std::sin(8 * 3.14159265f / 180), 0.01f);
        ASSERT_NEAR(engine::Dot(s.up, s.forward), 0, 1e-4f);
        ASSERT_NEAR(engine::Dot(s.up, s.right), 0, 1e-4f);
    }
}

TEST(CentreLine, EasesWidthBetweenPointsWithoutOvershoot) {
    std::vector<TrackControlPoint> points = Circle(150, 0, 10);
    for (std::size_t k = 0; k < points.size(); k += 2) points[k].width = 16;
    const CentreLine line = CentreLine::Build(points, 2);
    float low = 100, high = 0;
    for (const CentreSample& s : line.samples()) {
        low = std::min(low, s.width);
        high = std::max(high, s.width);
    }
    EXPECT_NEAR(low, 10, 0.1f);
    EXPECT_NEAR(high, 16, 0.1f);
    EXPECT_GE(low, 10.0f);
    EXPECT_LE(high, 16.0f);
}

TEST(TrackBuilder, GivesTheSameModelEveryTime) {
    const TrackDescription d = RoundedRectangle(300, 200, 45, 12);
    const TrackBuild a = BuildTrack(d);
    const TrackBuild b = BuildTrack(d);
    ASSERT_TRUE(a.model && b.model) << (a.issues.empty() ? "" : a.issues.front().ToString());
    ASSERT_EQ(a.model->meshes.size(), b.model->meshes.size());
    for (std::size_t m = 0; m < a.model->meshes.size(); ++m) {
        EXPECT_EQ(a.model->meshes[m].positions, b.model->meshes[m].positions);
        EXPECT_EQ(a.model->meshes[m].indices, b.model->meshes[m].indices);
    }
    EXPECT_EQ(a.model->terrain.heights, b.model->terrain.heights);
    ASSERT_EQ(a.model->decorations.size(), b.model->decorations.size());
    for (std::size_t k = 0; k < a.model->decorations.size(); ++k)
        EXPECT_EQ(a.model->decorations[k].position, b.model->decorations[k].position);
    ASSERT_EQ(a.model->route.size(), b.model->route.size());
}

// Long straights into wide corners: every corner the fastest vehicles cannot take flat
// out gets brake zones down to its apex, ending at the corner's grip speed; the steps
// before it ask for speeds a racer at kDeceleration can still brake from in time.
TEST(TrackBuilder, PlacesABrakeZoneBeforeEveryCornerTooFastToTakeFlatOut) {
    using namespace TrackLimits;
    struct Case {
        float radius;  // m
        int corners;   // at least this many apexes (a spline corner may tighten where it meets the straight)
    };
    for (const Case& c : {Case{120, 4}, Case{400, 4}, Case{600, 4}}) {
        const TrackBuild build = BuildTrack(RoundedRectangle(1500, 300, c.radius, 12));
        ASSERT_TRUE(build.model) << c.radius << ": " << (build.issues.empty() ? "" : build.issues.front().ToString());
        const std::vector<BrakeZone>& zones = build.model->brakeZones;
        const float lap = build.model->lapLength;
        int apexes = 0;
        for (const BrakeZone& z : zones) {
            EXPECT_GT(z.bendRadius, 0.5f * c.radius);
            EXPECT_LT(z.bendRadius, 1.05f * c.radius);
            const float grip = TrackProfile::GripSpeed(z.bendRadius) * kMetresPerSecondToKmh;
            EXPECT_GE(z.targetSpeed, grip - 0.01f) << c.radius;
            EXPECT_LT(z.targetSpeed, kTopSpeed * kMetresPerSecondToKmh) << c.radius;
            if (std::fabs(z.targetSpeed - grip) > 0.01f) continue;
            ++apexes;
            // Every step that leads into this apex without a gap.
            const float apex = z.apexDistance;
            float reach = z.startDistance;
            for (bool extended = true; extended;) {
                extended = false;
                for (const BrakeZone& step : zones) {
                    if (std::fabs(step.apexDistance - reach) > 0.5f || &step == &z) continue;
                    float toApex = apex - step.apexDistance;
                    if (toApex < 0) toApex += lap;
                    const float v = step.targetSpeed / kMetresPerSecondToKmh;
                    const float vApex = grip / kMetresPerSecondToKmh;
                    EXPECT_LE(v * v, vApex * vApex + 2 * kDeceleration * toApex + 1) << c.radius << ": step " << step.apexDistance;
                    reach = step.startDistance;
                    extended = true;
                }
            }
            // ...and they begin where a racer near top speed must start braking (a zone
            // that stopped at a dip in the grip speed inside the bend was 20 m long).
            float span = apex - reach;
            if (span < 0) span += lap;
            const float vApex = grip / kMetresPerSecondToKmh;
            const float fast = 0.95f * kTopSpeed;
            const float needed = std::min(300.0f, (fast * fast - vApex * vApex) / (2 * kDeceleration));
            EXPECT_GE(span, needed) << c.radius << ": apex " << apex;
        }
        EXPECT_GE(apexes, c.corners) << c.radius;
    }
}

TEST(TrackBuilder, PlacesDecorationsBySeedAndDensity) {
    TrackDescription d = RoundedRectangle(300, 200, 45, 12);
    d.decoration.treesPerHectare = 20;
    const TrackBuild dense = BuildTrack(d);
    d.decoration.seed = 99;
    const TrackBuild reseeded = BuildTrack(d);
    d.decoration.treesPerHectare = 0;
    d.decoration.standsPerKm = 0;
    d.decoration.conesPerBend = 0;
    const TrackBuild bare = BuildTrack(d);
    ASSERT_TRUE(dense.model && reseeded.model && bare.model);
    EXPECT_TRUE(bare.model->decorations.empty());
    EXPECT_GT(dense.model->decorations.size(), 100u);
    EXPECT_NE(dense.model->decorations.back().position, reseeded.model->decorations.back().position);
}

TEST(TrackBuilder, RefusesADescriptionWithGeometryIssues) {
    TrackDescription d = RoundedRectangle(300, 200, 45, 12);
    d.points[3].x += 39;  // folds the top-left corner into a kink
    d.points[3].z += 25;
    const TrackBuild build = BuildTrack(d);
    EXPECT_FALSE(build.model.has_value());
    ASSERT_FALSE(build.issues.empty());
    EXPECT_FALSE(build.issues.front().pointer.empty());
}

TEST(TrackBuilder, WallsOffTwoSectionsThatRunCloseTogether) {
    // A long thin loop: its two long sides run 40 m apart centre to centre, 26 m kerb to
    // kerb, too close to leave open and far enough for a run-off on each.
    const TrackDescription d = RoundedRectangle(10, 400, 15, 12);
    const TrackBuild build = BuildTrack(d);
    ASSERT_TRUE(build.model.has_value()) << (build.issues.empty() ? "" : build.issues.front().ToString());
    int inner = 0;
    for (const BarrierRun& run : build.model->barriers)
        for (const engine::Vec3& p : run.line) {
            // Driving clockwise, the other side of the loop is to the right.
            if (run.side != 1 || std::fabs(p.z) > 150) continue;
            ++inner;
            const float own = 20 - std::fabs(p.x);    // from its own centre line, at x = -20 or +20
            const float other = 20 + std::fabs(p.x);  // from the far side's
            EXPECT_GE(own - 6 - TrackLimits::kKerbWidth, TrackLimits::kMinRunoff);
            EXPECT_GE(other - 6 - TrackLimits::kKerbWidth, TrackLimits::kMinRunoff);
        }
    EXPECT_GT(inner, 200);  // both long sides, walled along their whole length
}

}  // namespace
}  // namespace Velrun::test

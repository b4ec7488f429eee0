// How every shipped track is dressed to be seen: paint on the road (edge lines, the
// chequered finish band, grid-slot bars) that lies just on it, red and white kerbs, and a
// start gantry that spans the track above the racers with its pillars behind the walls.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "game/race/track/track_limits.h"
#include "tests/game/race/track/mesh_ray.h"
#include "tests/game/race/track/track_fixtures.h"

namespace Velrun::test {
namespace {

using namespace TrackLimits;

bool Dark(engine::Color c) { return c.r + c.g + c.b < 0.6f; }
bool White(engine::Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
// Red and White cannot both hold, as green would have to be below 0.3 and above 0.85 at once; the
// kerb test relies on that when it adds the two counts.
bool Red(engine::Color c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; }

// Each parameter is a file path relative to the tracks folder. Shipped() builds a track on first
// use and keeps it, so the tests for one file share a single read-only build.
class TrackLook : public ::testing::TestWithParam<std::string> {
protected:
    const BuiltTrack& track() const { return Shipped(GetParam()); }
    const TrackModel& model() const { return track().model(); }
    const TrackLayout& layout() const { return *track().layout; }
    const CentreLine& line() const { return layout().line; }
    const TrackMesh* Dressing(TrackMesh::Role role, const std::string& name) const {
        for (const TrackMesh& m : model().dressing)
            if (m.role == role && m.name == name) return &m;
        return nullptr;
    }
    void SetUp() override {
        // The file check has to come first: Shipped() skips the build for a file that is not ok,
        // which leaves no build issue for the next line to print. A fatal failure here also keeps
        // the test body from running, so model() is not dereferenced while empty.
        ASSERT_TRUE(track().file.ok()) << track().file.issues.front().ToString();
        ASSERT_TRUE(track().build.model.has_value()) << track().build.issues.front().ToString();
    }
};

TEST_P(TrackLook, PaintLiesJustAboveTheRoadFacingUp) {
    const TrackMesh* paint = Dressing(TrackMesh::Role::Marking, "Road Markings");
    const TrackMesh* road = model().FindMesh(TrackMesh::Role::Road);
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(road, nullptr);
    ASSERT_FALSE(paint->indices.empty());
    const MeshRay ray(*road);
    int off = 0;
    std::string first;
    for (const engine::Vec3& p : paint->positions) {
        // The ray starts 1 m above the corner to meet the road from above. Without a hit, the
        // first condition ends the check before *hit is read. A corner 0.03 m above the road
        // passes; one level with it or 0.1 m up counts as off.
        const auto hit = ray.Down(p.x, p.z, p.y + 1);
        if (!hit || p.y - *hit < 0.01f || p.y - *hit > 0.06f) {
            if (off++ == 0)
                first = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ") " +
                        (hit ? std::to_string(p.y - *hit) + " m above the road" : "off the road");
        }
    }
    EXPECT_EQ(off, 0) << "of " << paint->positions.size() << " paint corners; first " << first;
    for (std::size_t t = 0; t < paint->indices.size(); t += 3) {
        const engine::Vec3 a = paint->positions[paint->indices[t]];
        // The cross product follows the index order, so a triangle wound the other way gives a
        // negative y and fails. The 0.8 limit allows a tilt of about 37 degrees, leaving room for
        // slopes and banking.
        const engine::Vec3 n = engine::Cross(paint->positions[paint->indices[t + 1]] - a, paint->positions[paint->indices[t + 2]] - a);
        ASSERT_GT(engine::Normalized(n).y, 0.8f) << "paint triangle " << t / 3 << " does not face up";
    }
}

// Edge lines everywhere beyond the finish band; bare asphalt in the middle of each lane
// away from the grid.
TEST_P(TrackLook, EdgeLinesRunRoundTheWholeLap) {
    const TrackMesh* paint = Dressing(TrackMesh::Role::Marking, "Road Markings");
    ASSERT_NE(paint, nullptr);
    const MeshRay ray(*paint, 4);
    // The grid takes up the last GridLength() metres of the lap; its bars would count as stray
    // paint, so lane points are tested only before this distance.
    const float gridStart = line().length() - layout().GridLength();
    int missing = 0, stray = 0;
    for (float d = 3; d < line().length() - 1; d += 7) {
        const CentreSample s = line().At(d);
        for (float side : {-1.0f, 1.0f}) {
            const engine::Vec3 edge = s.At(side * (s.halfWidth() - 0.44f));
            missing += !ray.Down(edge.x, edge.z, edge.y + 1).has_value();
            const engine::Vec3 lane = s.At(side * s.halfWidth() * 0.5f);
            if (d < gridStart) stray += ray.Down(lane.x, lane.z, lane.y + 1).has_value();
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stray, 0);
}

TEST_P(TrackLook, FinishBandIsChequeredAcrossTheWholeRoad) {
    const TrackMesh* paint = Dressing(TrackMesh::Role::Marking, "Road Markings");
    ASSERT_NE(paint, nullptr);
    const MeshRay ray(*paint, 4);
    for (float d : {0.5f, 1.5f}) {
        const CentreSample s = line().At(d);
        for (int k = -10; k <= 10; ++k) {
            const engine::Vec3 p = s.At(s.halfWidth() * 0.98f * static_cast<float>(k) / 10);
            EXPECT_TRUE(ray.Down(p.x, p.z, p.y + 1).has_value()) << d << " m past the line, step " << k;
        }
    }
    int dark = 0, light = 0;
    for (std::size_t v = 0; v < paint->positions.size(); ++v) {
        const CentreSample s = line().At(0);
        // Keeps only paint corners near the start line: within 8.5 m of its centre on a 12 m road.
        // Other paint inside that circle is counted too, so the expectations below are minimums.
        if (engine::Distance(paint->positions[v], s.position) > s.halfWidth() + 2.5f) continue;
        dark += Dark(paint->colors[v]);
        light += White(paint->colors[v]);
    }
    const int columns = static_cast<int>(std::lround(line().At(0).width));
    // A 12 m road gives 12 columns and needs 24 dark and 24 white corners, which is six checks of
    // each colour.
    EXPECT_GE(dark, 4 * columns / 2) << "dark checks (four corners each)";
    EXPECT_GE(light, 4 * columns / 2) << "white checks";
}

TEST_P(TrackLook, EveryGridSlotHasABarPaintedAhead) {
    const TrackMesh* paint = Dressing(TrackMesh::Role::Marking, "Road Markings");
    ASSERT_NE(paint, nullptr);
    const MeshRay ray(*paint, 4);
    for (const GridSlot& slot : model().grid) {
        const engine::Vec3 ahead = slot.pose.position + engine::Rotate(slot.pose.rotation, {0, 0, 2.6f});
        EXPECT_TRUE(ray.Down(ahead.x, ahead.z, ahead.y + 1).has_value()) << slot.name;
        const engine::Vec3 under = slot.pose.position;
        EXPECT_FALSE(ray.Down(under.x, under.z, under.y + 1).has_value()) << slot.name << ": no paint under the vehicle";
    }
}

TEST_P(TrackLook, KerbsAlternateRedAndWhite) {
    const TrackMesh* kerbs = model().FindMesh(TrackMesh::Role::Kerb);
    ASSERT_NE(kerbs, nullptr);
    // Quads of four vertices each, left and right kerb per sample: consecutive samples
    // change colour.
    const std::size_t quads = kerbs->positions.size() / 4;
    ASSERT_GE(quads, 4u);
    int red = 0, white = 0, repeats = 0;
    for (std::size_t q = 0; q < quads; ++q) {
        const engine::Color c = kerbs->colors[q * 4];
        red += Red(c);
        white += White(c);
        // With left and right alternating, the quad two back is the same side's previous sample.
        // The last pair is not compared: with 10 quads, q runs from 2 to 7 here.
        if (q >= 2 && q + 2 < quads) repeats += Red(c) == Red(kerbs->colors[(q - 2) * 4]);
    }
    EXPECT_EQ(red + white, static_cast<int>(quads));
    EXPECT_NEAR(red, white, 2);
    EXPECT_EQ(repeats, 0);
}

TEST_P(TrackLook, StartGantrySpansTheTrackAboveTheRacersWithItsPillarsBehindTheWalls) {
    const TrackMesh* gantry = Dressing(TrackMesh::Role::Gantry, "Start Gantry");
    ASSERT_NE(gantry, nullptr);
    const CentreSample s = line().sample(0);
    float leftmost = 0, rightmost = 0;
    int pillarCorners = 0;
    for (const engine::Vec3& p : gantry->positions) {
        // Signed distance across the track, negative on the left and positive on the right. Beam
        // corners count toward both extremes, so the last two checks measure the whole gantry,
        // while the wall check takes only corners below 5.9 m.
        const float lateral = engine::Dot(p - s.position, s.flatRight);
        const float height = p.y - s.position.y;
        leftmost = std::min(leftmost, lateral);
        rightmost = std::max(rightmost, lateral);
        if (height >= 5.9f) continue;  // the beam, well above any racer
        ++pillarCorners;
        const int side = lateral < 0 ? -1 : 1;
        EXPECT_GT(std::fabs(lateral), std::fabs(layout().OuterEdge(0, side)) + kBarrierThickness)
            << "a pillar stands inside the wall on side " << side;
    }
    EXPECT_GE(pillarCorners, 8);
    EXPECT_LT(leftmost, layout().OuterEdge(0, -1));
    EXPECT_GT(rightmost, layout().OuterEdge(0, 1));
}

// Test names may hold only letters, digits and underscores, so "levels/a.json" becomes
// "levels_a_json". Two files whose paths differ only in punctuation would get the same name, which
// GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Content, TrackLook, ::testing::ValuesIn(ShippedTrackFiles()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
}  // namespace Velrun::test

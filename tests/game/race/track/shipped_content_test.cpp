// The shipped set of tracks: three named circuits of distinct character and the 24 level
// variants, all of which validate and build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/game/race/track/track_fixtures.h"

namespace Velrun::test {
namespace {

// Checks the shipped circuits and levels through Shipped(), which gives the parsed file, the
// layout and the build result for one path. Each test first makes sure a model was built, because
// reading model() comes next, then holds lap length, hairpins, straights, width or climb to the
// bounds of that circuit. The level test also gathers names and shapes across its loop to prove
// that no two levels match.
float ElevationRange(const TrackDescription& d) {
    float low = 1e9f, high = -1e9f;
    for (const TrackControlPoint& p : d.points) {
        low = std::min(low, p.elevation);
        high = std::max(high, p.elevation);
    }
    return high - low;
}

int HairpinCount(const TrackLayout& layout) {
    int hairpins = 0;
    // The comparison adds 0 or 1, so a bend of exactly 30 m is not a hairpin.
    for (const TrackBend& b : layout.profile.bends) hairpins += b.minRadius < 30;
    return hairpins;
}

TEST(ShippedTracks, FastCircuitIsLongAndFlowing) {
    const BuiltTrack& t = Shipped("sunvale_ring.json");
    ASSERT_TRUE(t.build.model.has_value());
    EXPECT_GE(t.model().lapLength, 3000);
    EXPECT_LE(t.model().lapLength, 4000);
    EXPECT_EQ(HairpinCount(*t.layout), 0);
    EXPECT_GE(t.layout->profile.straights.size(), 3u);
}

TEST(ShippedTracks, TechnicalCircuitHasHairpinsAndClimbs) {
    const BuiltTrack& t = Shipped("ridgeback_pass.json");
    ASSERT_TRUE(t.build.model.has_value());
    EXPECT_GE(t.model().lapLength, 2000);
    EXPECT_LE(t.model().lapLength, 3000);
    EXPECT_GE(HairpinCount(*t.layout), 2);
    EXPECT_GE(ElevationRange(t.file.description), 20);
}

TEST(ShippedTracks, ShortCircuitSuitsDriftAndElimination) {
    const BuiltTrack& t = Shipped("harbour_loop.json");
    ASSERT_TRUE(t.build.model.has_value());
    EXPECT_GE(t.model().lapLength, 1000);
    EXPECT_LE(t.model().lapLength, 1500);
    EXPECT_GE(t.file.description.defaultWidth, 13);  // room to slide
}

TEST(ShippedTracks, TwentyFourLevelVariantsAreDistinctAndBuild) {
    std::set<std::string> names;
    std::vector<std::vector<float>> shapes;
    for (int level = 1; level <= 24; ++level) {
        // Pads to two digits: level 7 reads levels/level_07.json, level 12 levels/level_12.json.
        const std::string file = "levels/level_" + std::string(level < 10 ? "0" : "") + std::to_string(level) + ".json";
        const BuiltTrack& t = Shipped(file);
        ASSERT_TRUE(t.file.ok()) << file << ": " << t.file.issues.front().ToString();
        ASSERT_TRUE(t.build.model.has_value()) << file;
        names.insert(t.file.description.name);
        // Shape signature: lap length and the bends' radii in lap order.
        std::vector<float> shape{std::round(t.model().lapLength)};
        // Whole metres hide tiny differences: radii of 40.2 and 40.4 both count as 40.
        for (const TrackBend& b : t.layout->profile.bends) shape.push_back(std::round(b.minRadius));
        for (const auto& other : shapes) EXPECT_NE(shape, other) << file << " repeats an earlier level";
        shapes.push_back(shape);
    }
    // A set drops duplicates, so one shared name would leave 23.
    EXPECT_EQ(names.size(), 24u);
}

}  // namespace
}  // namespace Velrun::test

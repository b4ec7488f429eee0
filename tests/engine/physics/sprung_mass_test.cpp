/*
 * Checks how DistributeSprungMass splits a mass over wheel positions given relative to the centre
 * of mass. It writes one share per point into a buffer the caller has sized. Shares must add up to
 * the mass, balance about the centre where the wheels surround it, and never be negative.
 */
#include "engine/physics/internal/sprung_mass.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace engine::physics_internal {
namespace {

struct Layout {
    const char* name;
    // The second coordinate of each Vec2 is z, so the balance below reads it as y.
    std::vector<Vec2> points;  // (x, z) about the centre of mass, m
};

TEST(SprungMass, SharesCarryTheWholeMassAndBalanceAboutTheCentreOfMass) {
    // Lopsided layouts, so that every row of the balance and its cross terms matter.
    const Layout layouts[] = {
        {"car with the centre of mass ahead and to the left",
         {{-0.6f, 1.1f}, {0.9f, 1.3f}, {-0.7f, -1.6f}, {0.8f, -1.4f}}},
        {"three-wheeler", {{0.0f, 1.2f}, {-0.7f, -0.9f}, {0.5f, -0.8f}}},
        {"bike, wheels in line", {{0.0f, 0.85f}, {0.0f, -0.55f}}},
        {"six wheels", {{-1, 2}, {1, 2.2f}, {-1.1f, 0}, {1, 0.1f}, {-0.9f, -2}, {1.2f, -1.8f}}},
    };
    constexpr float kMass = 1200;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<float> shares(layout.points.size());
        DistributeSprungMass(kMass, layout.points, shares);
        double total = 0, aboutX = 0, aboutZ = 0;
        for (std::size_t i = 0; i < shares.size(); ++i) {
            EXPECT_GE(shares[i], 0);
            total += shares[i];
            aboutX += shares[i] * layout.points[i].x;
            aboutZ += shares[i] * layout.points[i].y;
        }
        EXPECT_NEAR(total, kMass, 0.01);
        EXPECT_NEAR(aboutX, 0, 0.05);
        EXPECT_NEAR(aboutZ, 0, 0.05);
    }
}

TEST(SprungMass, TwoWheelsInLineFollowTheLeverRule) {
    const std::array<Vec2, 2> points{Vec2{0, 0.85f}, Vec2{0, -0.55f}};
    std::array<float, 2> shares{};
    DistributeSprungMass(250, points, shares);
    // The nearer wheel carries more: 250 kg splits into about 98.2 at 0.85 m and 151.8 at 0.55 m.
    EXPECT_NEAR(shares[0], 250 * 0.55f / 1.4f, 1e-3f);
    EXPECT_NEAR(shares[1], 250 * 0.85f / 1.4f, 1e-3f);
}

TEST(SprungMass, ACentreOfMassOutsideTheWheelbaseLeavesTheFarWheelNothing) {
    // Both wheels lie on the same side of the centre, so pure balance would ask for about −33.3
    // and 133.3; the negative share becomes 0 and the other wheel takes all 100.
    const std::array<Vec2, 2> points{Vec2{0, 2.0f}, Vec2{0, 0.5f}};
    std::array<float, 2> shares{};
    DistributeSprungMass(100, points, shares);
    EXPECT_EQ(shares[0], 0);
    EXPECT_NEAR(shares[1], 100, 1e-3f);
}

}  // namespace
}  // namespace engine::physics_internal

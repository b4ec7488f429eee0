// Of two triangles a ray meets at exactly the same distance (through their shared edge),
// the grid keeps the one it was given first, whichever of them its cells hand on first,
// as a walk of the triangles in that order keeps it; a hit the ray refuses (a masked
// collider) changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/random.h"
#include "engine/physics/internal/triangle_grid.h"

namespace engine::physics_internal {
namespace {

// Takes every hit except those on refusedPart, as the engine's rays take hits of the
// colliders they see.
class Probe final : public TriangleGrid::Ray {
public:
    Probe(const btVector3& from, const btVector3& to, int refusedPart)
        : TriangleGrid::Ray(from, to, kF_FilterBackfaces), refusedPart_(refusedPart) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int) override {
        if (part == refusedPart_) return m_hitFraction;
        Took(fraction);
        hitPart = part;
        hitNormal = normal;
        return fraction;
    }
    int hitPart = -1;
    btVector3 hitNormal{0, 0, 0};

private:
    int refusedPart_;
};

// Flat (y = 0, z ≤ 0) and raised (rising to y = 2 at z = 4) triangles sharing the edge
// from (0, 0, 0) to (8, 0, 0); the raised one has the higher top, so a cell lists it
// first. A third, flat one 2 m lower lies under both.
const btVector3 kFlat[3] = {{0, 0, 0}, {8, 0, 0}, {4, 0, -4}};
const btVector3 kRaised[3] = {{0, 0, 0}, {4, 2, 4}, {8, 0, 0}};
const btVector3 kLower[3] = {{-2, -2, -6}, {10, -2, -6}, {4, -2, 6}};
constexpr int kFlatPart = 0, kRaisedPart = 1, kLowerPart = 2;

TEST(TriangleGrid, ATieOnASharedEdgeGoesToTheTriangleGivenFirst) {
    struct Case {
        bool flatFirst;
        int refusedPart;
        int expectedPart;
        float expectedFraction;
    };
    const Case cases[] = {
        {true, -1, kFlatPart, 0.5f},           // listed second in its cell, given first: wins the tie
        {false, -1, kRaisedPart, 0.5f},        // listed and given first
        {true, kFlatPart, kRaisedPart, 0.5f},  // the winner refused: the other one stands
        {true, kRaisedPart, kFlatPart, 0.5f},
        {false, kRaisedPart, kFlatPart, 0.5f},
    };
    for (const Case& c : cases) {
        std::vector<TriangleGrid::Corners> corners;
        std::vector<TriangleGrid::Id> ids;
        const auto add = [&](const btVector3* t, int part) {
            corners.push_back({t[0].x(), t[0].y(), t[0].z(), t[1].x(), t[1].y(), t[1].z(), t[2].x(), t[2].y(), t[2].z()});
            ids.push_back({part, 0});
        };
        if (c.flatFirst) add(kFlat, kFlatPart);
        add(kRaised, kRaisedPart);
        if (!c.flatFirst) add(kFlat, kFlatPart);
        add(kLower, kLowerPart);
        TriangleGrid grid;
        grid.Build(corners, ids);

        // Straight down through the shared edge: both planes at y = 0, fraction 0.5 exactly.
        Probe ray({4, 3, 0}, {4, -3, 0}, c.refusedPart);
        grid.Raycast(ray);
        SCOPED_TRACE(testing::Message() << "flat first " << c.flatFirst << ", refused " << c.refusedPart);
        EXPECT_EQ(ray.hitPart, c.expectedPart);
        EXPECT_EQ(ray.m_hitFraction, c.expectedFraction) << "the limit stays at the hit taken";
        const btVector3 normal = c.expectedPart == kFlatPart ? btVector3(0, 1, 0) : btVector3(0, 2, -1).normalized();
        EXPECT_FLOAT_EQ(ray.hitNormal.y(), normal.y());
        EXPECT_FLOAT_EQ(ray.hitNormal.z(), normal.z());
    }
}

// Notes which tile a ray takes.
class TileRay final : public TriangleGrid::Ray {
public:
    TileRay(const btVector3& from, const btVector3& to) : TriangleGrid::Ray(from, to, kF_FilterBackfaces) {}
    btScalar reportHit(const btVector3&, btScalar fraction, int, int index) override {
        Took(fraction);
        tile = index;
        return fraction;
    }
    int tile = -1;
};

// A row of 30 tiles 3 m long along X, each 0.1 m higher than the one before, facing up:
// the first triangle of each (id k), or both (ids 2k and 2k + 1) when whole.
TriangleGrid RisingTiles(bool whole) {
    std::vector<TriangleGrid::Corners> corners;
    std::vector<TriangleGrid::Id> ids;
    for (int k = 0; k < 30; ++k) {
        const float x = 3.0f * static_cast<float>(k);
        const float y = 0.1f * static_cast<float>(k);
        corners.push_back({x, y, -1, x, y, 1, x + 3, y, -1});
        ids.push_back({0, whole ? 2 * k : k});
        if (!whole) continue;
        corners.push_back({x + 3, y, -1, x, y, 1, x + 3, y, 1});
        ids.push_back({0, 2 * k + 1});
    }
    TriangleGrid grid;
    grid.Build(corners, ids);
    return grid;
}

TEST(TriangleGrid, FindsTheNearestHitAlongALongRayAndNothingBeyondItsEnd) {
    // A ray falling 5 cm a metre passes above the first ten tiles and comes down on tile 10.
    const TriangleGrid grid = RisingTiles(false);
    struct Case {
        btVector3 from, to;
        int expectedTile;  // -1: none
    };
    const Case cases[] = {
        {{-5, 2.8f, -0.9f}, {95, -2.2f, -0.9f}, 10},  // down on tile 10 at x = 31
        {{95, -2.2f, -0.9f}, {-5, 2.8f, -0.9f}, -1},  // the other way it meets only back faces
        {{95, 10, -0.5f}, {95, -10, -0.5f}, -1},      // straight down past the row's end
        {{1, 5, -0.5f}, {1, 0.5f, -0.5f}, -1},        // stops short of the first tile
        {{1, 5, -0.5f}, {1, -5, -0.5f}, 0},
        {{-50, 1, 30}, {150, 1, 30}, -1},             // beside the row
    };
    for (const Case& c : cases) {
        TileRay ray(c.from, c.to);
        grid.Raycast(ray);
        EXPECT_EQ(ray.tile, c.expectedTile) << "from " << c.from.x() << ", " << c.from.y() << ", " << c.from.z();
    }
}

// The look at the cells' heights may call a ray clear only when the walk would find
// nothing on it; rays a hair above, on and below tiles of many heights find out.
TEST(TriangleGrid, CallsARayClearOnlyWhenItMeetsNoTriangle) {
    const TriangleGrid grid = RisingTiles(true);
    Random random(5);
    int clear = 0, hits = 0;
    for (int k = 0; k < 3000; ++k) {
        const float x = random.Range(-2.0f, 92.0f);
        const float top = 0.1f * std::floor(std::max(0.0f, x) / 3);  // of the tile under x
        const btVector3 from{x, top + random.Range(-0.04f, 0.2f), random.Range(-1.5f, 1.5f)};
        const btVector3 to = from + btVector3{random.Range(-6.0f, 6.0f), random.Range(-0.3f, 0.05f), random.Range(-1.0f, 1.0f)};
        TileRay ray(from, to);
        grid.Raycast(ray);
        const bool passes = grid.PassesClear(from, to);
        if (passes) {
            EXPECT_EQ(ray.tile, -1) << "ray " << k << " called clear meets tile " << ray.tile;
        }
        clear += passes;
        hits += ray.tile >= 0;
    }
    EXPECT_GT(clear, 300) << hits;
    EXPECT_GT(hits, 300);
}

}  // namespace
}  // namespace engine::physics_internal

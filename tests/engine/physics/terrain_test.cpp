/*
 * Checks that a terrain answers queries about its surface and that the physics world collides with
 * that same surface. Most tests stand on one ramp: RampData fills the height and splat data,
 * MakeTerrain hangs it on an object with a collider, and the expectations are worked out from the
 * ramp's slope of 1 in 10. The tie test and the data test build their own small data instead. Each
 * test owns its World or TerrainData, so none depends on another.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

// A 100 × 100 m terrain at (-50, 0, -50): a ramp rising 10 m towards +x, two splat
// layers split at x = 0 (grass west, dirt east) over a 4 × 4 map.
std::shared_ptr<TerrainData> RampData() {
    auto data = std::make_shared<TerrainData>();
    data->name = "Ramp";
    // Heights are fractions of the 20 m in y, so the largest value written below, 0.5, gives the
    // 10 m top.
    data->SetSize({100, 20, 100});
    const int n = 33;
    std::vector<float> heights(static_cast<std::size_t>(n * n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) heights[static_cast<std::size_t>(z * n + x)] = 0.5f * static_cast<float>(x) / static_cast<float>(n - 1);
    EXPECT_TRUE(data->SetHeights(n, heights));
    data->terrainLayers = {{"Grass", "grass.png"}, {"Dirt", "dirt.png"}};
    std::vector<float> weights;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const bool east = col >= 2;
            // Weights lie cell by cell, one per layer in layer order: a west cell adds 0.9 grass,
            // 0.1 dirt.
            weights.insert(weights.end(), {east ? 0.1f : 0.9f, east ? 0.9f : 0.1f});
        }
    EXPECT_TRUE(data->SetAlphamaps(4, 4, weights));
    return data;
}

Terrain& MakeTerrain(Scene& s) {
    GameObject& go = s.CreateGameObject("Terrain");
    go.transform().SetPosition({-50, 0, -50});
    Terrain& terrain = go.AddComponent<Terrain>();
    terrain.terrainData.asset = RampData();
    go.AddComponent<TerrainCollider>();
    return terrain;
}

TEST(PhysicsTerrain, ReportsTheDominantSplatLayerUnderAPoint) {
    World world;
    Terrain& terrain = MakeTerrain(world.activeScene());
    EXPECT_EQ(Terrain::activeTerrain(), &terrain);
    EXPECT_EQ(terrain.DominantLayerAt({-30, 0, 10}), 0);
    EXPECT_EQ(terrain.DominantLayerAt({30, 0, 10}), 1);
    const auto weights = terrain.GetSplatWeightsAt({30, 0, 10});
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_FLOAT_EQ(weights[1], 0.9f);
    EXPECT_EQ(terrain.DominantLayerAt({500, 0, 0}), 1) << "outside the map: the nearest cell";
}

TEST(PhysicsTerrain, DominantLayerTiesGoToTheLowerIndex) {
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Terrain");
    auto data = std::make_shared<TerrainData>();
    data->terrainLayers = {{"A", "a"}, {"B", "b"}, {"C", "c"}};
    ASSERT_TRUE(data->SetAlphamaps(1, 1, {0.2f, 0.5f, 0.5f}));
    Terrain& terrain = go.AddComponent<Terrain>();
    terrain.terrainData.asset = data;
    EXPECT_EQ(terrain.DominantLayerAt({1, 0, 1}), 1);
    // The component shares this data, so the new weights reach it without assigning the asset
    // again. With no weight above zero the answer is still a valid index, 0.
    ASSERT_TRUE(data->SetAlphamaps(1, 1, {0, 0, 0}));
    EXPECT_EQ(terrain.DominantLayerAt({1, 0, 1}), 0);
}

TEST(PhysicsTerrain, ColliderMatchesTheHeightMap) {
    World world;
    Terrain& terrain = MakeTerrain(world.activeScene());
    for (float x : {-40.0f, -5.0f, 0.0f, 33.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 50, 7}, {0, -1, 0}, 100, hit)) << x;
        EXPECT_NEAR(hit.point.y, terrain.SampleHeight({x, 0, 7}), 1e-3f);
        // Checked against the formula too, so an error shared by collider and SampleHeight shows:
        // x = 33 gives 8.3 m.
        EXPECT_NEAR(hit.point.y, (x + 50) / 10, 1e-3f);
        EXPECT_GT(hit.normal.y, 0.9f);
        EXPECT_LT(hit.normal.x, 0.0f) << "the ramp rises to the east";
    }
}

TEST(PhysicsTerrain, BodyRestsOnTheTerrain) {
    World world;
    Scene& s = world.activeScene();
    MakeTerrain(s);
    Rigidbody& ball = s.CreateGameObject("Ball").AddComponent<Rigidbody>();
    ball.gameObject().AddComponent<SphereCollider>();
    ball.transform().SetPosition({-20, 10, 0});
    ball.angularDrag = 5;
    world.RunFor(3.0f, kStep);
    // The ramp is 3 m high at x = -20. A 0.5 m ball touches it along the tilted normal, so its
    // centre stands 0.5025 m above the surface measured vertically. The 0.1 m tolerance allows
    // about 1 m of rolling along the ramp.
    EXPECT_NEAR(ball.transform().position().y, 3.0f + 0.5f / std::cos(std::atan(0.1f)), 0.1f);
}

TEST(PhysicsTerrainData, RejectsHeightsOfTheWrongSizeAndKeepsTheOldOnes) {
    LogCapture log;
    TerrainData data;
    data.name = "Hills";
    ASSERT_TRUE(data.SetHeights(2, {0, 0.5f, 0.5f, 1}));
    // Two values cannot fill 3 × 3 samples; the resolution read below must still be that of the
    // accepted call.
    EXPECT_FALSE(data.SetHeights(3, {0, 1}));
    EXPECT_TRUE(log.Contains("TerrainData 'Hills': heights has 2 values; a resolution of 3 needs 9 (at least 2 × 2)"));
    EXPECT_EQ(data.heightmapResolution(), 2);
    EXPECT_FALSE(data.SetAlphamaps(2, 2, {1, 1, 1, 1}));
    EXPECT_TRUE(log.Contains("add the terrain layers first"));
}

}  // namespace
}  // namespace engine::test

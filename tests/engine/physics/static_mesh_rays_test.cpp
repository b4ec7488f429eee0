// Rays against several static meshes at once go through one index over all their
// triangles. They must see exactly what they see when each mesh stands alone (and is
// tested on its own): the same collider, distance, normal and triangle, back faces
// ignored, layer masks obeyed, and a moved mesh followed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

struct Piece {
    const char* name;
    Vec3 position;
    Vec3 euler;  // degrees
    Vec3 scale;
    float size;
    int cells;
};

// A floor, a stretched ledge over it, a wall and a tilted slab: flat, scaled and turned meshes.
const std::vector<Piece> kPieces{
    {"Floor", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 40, 8},
    {"Ledge", {0, 3, 0}, {0, 0, 0}, {1, 1, 2}, 10, 2},
    {"Wall", {8, 5, 0}, {0, 0, 90}, {1, 1, 1}, 10, 2},
    {"Slab", {-8, 2, 5}, {20, 30, 0}, {1.5f, 1, 1}, 10, 3},
};

GameObject& AddPiece(Scene& s, const Piece& p) {
    GameObject& go = s.CreateGameObject(p.name);
    go.transform().SetPosition(p.position);
    go.transform().SetRotation(Euler(p.euler.x, p.euler.y, p.euler.z));
    go.transform().SetLocalScale(p.scale);
    go.AddComponent<MeshCollider>().SetSharedMesh(GridMesh(p.size, p.cells));
    return go;
}

struct Ray {
    Vec3 origin;
    Vec3 direction;
    float length;
};

// Down onto the floor and ledge, across the wall both ways, and a fan of seeded rays.
// The vertical rays miss the grids' shared edges and corners, where two triangles tie.
std::vector<Ray> Rays() {
    std::vector<Ray> rays;
    for (float x = -11.7f; x <= 12; x += 1.5f)
        for (float z = -11.9f; z <= 12; z += 2.5f) rays.push_back({{x, 10, z}, {0, -1, 0}, 20});
    for (float y = 1; y <= 9; y += 1) {
        rays.push_back({{0, y, 0.5f}, {1, 0, 0}, 30});
        rays.push_back({{20, y, 0.5f}, {-1, 0, 0}, 30});
    }
    Random random(5);
    for (int k = 0; k < 300; ++k) {
        const Vec3 from{random.Range(-15.0f, 15.0f), random.Range(0.5f, 12.0f), random.Range(-15.0f, 15.0f)};
        const Vec3 dir{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 0.3f), random.Range(-1.0f, 1.0f)};
        rays.push_back({from, dir, 25});
    }
    return rays;
}

struct Seen {
    std::string collider;
    float distance = 0;
    Vec3 normal{0, 0, 0};
    int triangle = -1;
};

std::optional<Seen> Cast(const Ray& r, uint32_t mask = kAllLayers) {
    RaycastHit hit;
    if (!Physics::Raycast(r.origin, r.direction, r.length, hit, mask)) return std::nullopt;
    return Seen{hit.collider->gameObject().name, hit.distance, hit.normal, hit.triangleIndex};
}

// What each ray sees in a world of the given pieces.
std::vector<std::optional<Seen>> SeenWith(const std::vector<Piece>& pieces) {
    World world;
    for (const Piece& p : pieces) AddPiece(world.activeScene(), p);
    world.Tick(kStep);
    std::vector<std::optional<Seen>> out;
    for (const Ray& r : Rays()) out.push_back(Cast(r));
    return out;
}

TEST(StaticMeshRays, SeeWhatEachMeshAloneShows) {
    const std::vector<std::optional<Seen>> together = SeenWith(kPieces);
    std::vector<std::vector<std::optional<Seen>>> alone;
    for (const Piece& p : kPieces) alone.push_back(SeenWith({p}));

    const std::vector<Ray> rays = Rays();
    int hits = 0;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        // The nearest of the hits the pieces give on their own.
        std::optional<Seen> expected;
        for (const auto& one : alone)
            if (one[k] && (!expected || one[k]->distance < expected->distance)) expected = one[k];
        ASSERT_EQ(together[k].has_value(), expected.has_value()) << "ray " << k;
        if (!expected) continue;
        ++hits;
        EXPECT_EQ(together[k]->collider, expected->collider) << "ray " << k;
        EXPECT_NEAR(together[k]->distance, expected->distance, 1e-3f) << "ray " << k;
        EXPECT_NEAR(Distance(together[k]->normal, expected->normal), 0, 1e-3f) << "ray " << k;
        EXPECT_EQ(together[k]->triangle, expected->triangle) << "ray " << k;
    }
    EXPECT_GT(hits, 100) << "the rays meet the pieces";
}

TEST(StaticMeshRays, ObeyTheLayerMaskPerMeshAndFollowAMovedMesh) {
    World world;
    Scene& s = world.activeScene();
    AddPiece(s, kPieces[0]);
    GameObject& ledge = AddPiece(s, kPieces[1]);
    ledge.SetLayer(8);
    world.Tick(kStep);
    const Ray down{{0.7f, 10, 0.3f}, {0, -1, 0}, 20};
    ASSERT_TRUE(Cast(down));
    EXPECT_EQ(Cast(down)->collider, "Ledge");
    EXPECT_NEAR(Cast(down)->distance, 7, 1e-3f);
    EXPECT_EQ(Cast(down, kAllLayers & ~(1u << 8))->collider, "Floor") << "the ledge's layer is masked out";

    // Every hit, nearest first, across meshes.
    const std::vector<RaycastHit> all = Physics::RaycastAll(down.origin, down.direction, down.length, kAllLayers);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->gameObject().name, "Ledge");
    EXPECT_EQ(all[1].collider->gameObject().name, "Floor");

    ledge.transform().SetPosition({0, 6, 0});
    world.Tick(kStep);
    ASSERT_TRUE(Cast(down));
    EXPECT_NEAR(Cast(down)->distance, 4, 1e-3f) << "the index follows the moved ledge";
    ledge.SetActive(false);
    world.Tick(kStep);
    EXPECT_EQ(Cast(down)->collider, "Floor") << "and drops it when it goes";
}

}  // namespace
}  // namespace engine::test

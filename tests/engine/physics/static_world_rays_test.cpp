// The engine's ray casts look at the static world through its own structures (a grid of
// the static meshes' triangles, a march over height-field cells, short lists of the other
// objects). On a small built scene they must report exactly what the back end's own ray
// test of the same world reports: the same collider, the same distance and normal to the
// last bit, the same triangle; boxes, which the engine tests in closed form without the
// back end's rounded edges, to within those edges. And they must follow the static world
// when it changes.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/indexed_dynamics_world.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/internal/records.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

using physics_internal::InfoOf;

// A bumpy road 80 m along X and 12 m wide (2 × 3 m quads, heights off by up to 5 cm so
// that no two triangles share a plane), front faces up, around y = 1.
std::shared_ptr<PhysicsMesh> RoadMesh() {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->name = "Road";
    Random random(11);
    const int along = 40, across = 4;
    for (int i = 0; i <= along; ++i)
        for (int j = 0; j <= across; ++j)
            mesh->vertices.push_back({-40 + 2.0f * static_cast<float>(i), 1 + 0.3f * std::sin(0.2f * static_cast<float>(i)) + random.Range(-0.05f, 0.05f),
                                      -6 + 3.0f * static_cast<float>(j)});
    const auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (across + 1) + j); };
    for (int i = 0; i < along; ++i)
        for (int j = 0; j < across; ++j) {
            mesh->indices.insert(mesh->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            mesh->indices.insert(mesh->indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    return mesh;
}

// A wall 1.5 m high along the road's +Z edge, its front faces towards the road, its
// corners off by up to 2 cm across it.
std::shared_ptr<PhysicsMesh> WallMesh() {
    auto mesh = std::make_shared<PhysicsMesh>();
    mesh->name = "Wall";
    Random random(12);
    const int along = 20;
    for (int i = 0; i <= along; ++i)
        for (float y : {0.5f, 2.5f}) mesh->vertices.push_back({-40 + 4.0f * static_cast<float>(i), y, 6.5f + random.Range(-0.02f, 0.02f)});
    for (uint32_t i = 0; i < static_cast<uint32_t>(along); ++i) {
        const uint32_t a = 2 * i, b = 2 * i + 1, c = 2 * i + 2, d = 2 * i + 3;
        mesh->indices.insert(mesh->indices.end(), {a, b, c, c, b, d});
    }
    return mesh;
}

// 128 × 128 m of rolling ground (4 m cells) at (-64, -1, -64), 0 to 4 m high: under the
// road in places, above it in others.
constexpr int kHillSamples = 33;  // per side
float HillHeight(int x, int z) {  // of the sample, 0..1 of the 4 m
    return 0.5f + 0.45f * std::sin(0.35f * static_cast<float>(x)) * std::cos(0.27f * static_cast<float>(z));
}
Vec3 HillSample(int x, int z) { return {-64 + 4.0f * static_cast<float>(x), -1 + 4 * HillHeight(x, z), -64 + 4.0f * static_cast<float>(z)}; }

std::shared_ptr<TerrainData> HillsData() {
    auto data = std::make_shared<TerrainData>();
    data->name = "Hills";
    data->SetSize({128, 4, 128});
    const int n = kHillSamples;
    std::vector<float> heights(static_cast<std::size_t>(n * n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) heights[static_cast<std::size_t>(z * n + x)] = HillHeight(x, z);
    EXPECT_TRUE(data->SetHeights(n, heights));
    return data;
}

struct Scenery {
    GameObject* road = nullptr;
    GameObject* wall = nullptr;
    GameObject* crate = nullptr;
    GameObject* ground = nullptr;
};

Scenery Build(Scene& s) {
    Scenery scenery;
    scenery.road = &s.CreateGameObject("Road");
    scenery.road->AddComponent<MeshCollider>().SetSharedMesh(RoadMesh());
    scenery.wall = &s.CreateGameObject("Wall");
    scenery.wall->AddComponent<MeshCollider>().SetSharedMesh(WallMesh());
    GameObject& ground = s.CreateGameObject("Terrain");
    ground.transform().SetPosition({-64, -1, -64});
    ground.AddComponent<Terrain>().terrainData.asset = HillsData();
    ground.AddComponent<TerrainCollider>();
    scenery.ground = &ground;
    scenery.crate = &StaticBox(s, "Crate", {10, 1.8f, -2}, {2, 1.5f, 2});
    return scenery;
}

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit
    float length;
};

// Rays from all round a point towards a box about it (3 × 1.2 × 4 m).
void AimedRays(Random& random, Vec3 centre, int count, std::vector<Ray>& rays) {
    for (int k = 0; k < count; ++k) {
        const Vec3 from = centre + Vec3{random.Range(-10.0f, 10.0f), random.Range(-0.6f, 2.0f), random.Range(-6.0f, 6.0f)};
        const Vec3 aim = centre + Vec3{random.Range(-1.5f, 1.5f), random.Range(-0.6f, 0.6f), random.Range(-2.0f, 2.0f)};
        if (Distance(from, aim) > 0.1f) rays.push_back({from, Normalized(aim - from), 25});
    }
}

// Wheel-like rays down onto road and ground, sensor-like rays across the road towards the
// wall and the crate, rays from under the ground and the road (their back faces), and a
// seeded spray in every direction, some far outside the scene.
std::vector<Ray> Rays() {
    std::vector<Ray> rays;
    Random random(7);
    for (int k = 0; k < 300; ++k) {
        const Vec3 at{random.Range(-60.0f, 60.0f), 0, random.Range(-60.0f, 60.0f)};
        rays.push_back({at + Vec3(0, 6, 0), {0, -1, 0}, random.Range(1.0f, 12.0f)});
    }
    for (int k = 0; k < 300; ++k) {
        const float heading = random.Range(0.0f, 360.0f);
        const Vec3 dir = Rotate(AngleAxis(heading, kVecUp), Normalized(Vec3{0, random.Range(-0.08f, 0.02f), 1}));
        rays.push_back({{random.Range(-38.0f, 38.0f), random.Range(1.5f, 2.6f), random.Range(-5.0f, 5.0f)}, dir, 18});
    }
    for (int k = 0; k < 100; ++k)
        rays.push_back({{random.Range(-60.0f, 60.0f), -3, random.Range(-60.0f, 60.0f)}, Normalized(Vec3{random.Range(-0.3f, 0.3f), 1, random.Range(-0.3f, 0.3f)}), 10});
    AimedRays(random, {10, 1.8f, -2}, 60, rays);  // at the crate
    for (int k = 0; k < 400; ++k) {
        const Vec3 dir = Normalized(Vec3{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)});
        rays.push_back({{random.Range(-90.0f, 90.0f), random.Range(-4.0f, 10.0f), random.Range(-90.0f, 90.0f)}, dir, random.Range(0.5f, 150.0f)});
    }
    return rays;
}

struct Seen {
    const Collider* collider = nullptr;
    float distance = 0;  // m
    Vec3 normal{0, 0, 0};
    int triangle = -1;
};

// The back end's own ray test of the whole world, front faces only.
class Reference final : public btCollisionWorld::RayResultCallback {
public:
    Reference() { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
    int triangle = -1;
};

std::optional<Seen> Expected(PhysicsWorld& physics, const Ray& r) {
    Reference ref;
    const btVector3 from = physics_internal::ToBt(r.origin);
    const btVector3 to = physics_internal::ToBt(r.origin + Normalized(r.direction) * r.length);  // as Raycast does
    physics.impl().dynamics().rayTest(from, to, ref);
    if (!ref.hasHit()) return std::nullopt;
    const physics_internal::ObjectInfo* info = InfoOf(ref.m_collisionObject);
    const btCollisionShape* shape = ref.m_collisionObject->getCollisionShape();
    const bool box = shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
    return Seen{info->collider->collider, ref.m_closestHitFraction * r.length, physics_internal::ToVec(ref.normal.normalized()),
                box ? -1 : ref.triangle};
}

std::optional<Seen> Actual(PhysicsWorld& physics, const Ray& r) {
    RaycastHit hit;
    if (!physics.Raycast(r.origin, r.direction, r.length, hit, kAllLayers)) return std::nullopt;
    return Seen{hit.collider, hit.distance, hit.normal, hit.triangleIndex};
}

// Compares every ray; counts the hits per collider name. Without exactMeshes, meshes
// are compared as boxes are (to rounding, triangle aside).
void Compare(PhysicsWorld& physics, const std::vector<Ray>& rays, bool exactMeshes, std::map<std::string, int>& hits) {
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const std::optional<Seen> expected = Expected(physics, rays[k]);
        const std::optional<Seen> actual = Actual(physics, rays[k]);
        ASSERT_EQ(actual.has_value(), expected.has_value()) << "ray " << k;
        if (!expected) continue;
        const std::string name = expected->collider->gameObject().name;
        ++hits[name];
        ASSERT_EQ(actual->collider, expected->collider) << "ray " << k << " expected " << name;
        if (name == "Crate") {
            // The back end rounds a box's edges by its margin (4 cm); the engine does not.
            EXPECT_NEAR(actual->distance, expected->distance, 0.05f) << "ray " << k;
        } else if (!exactMeshes) {
            EXPECT_NEAR(actual->distance, expected->distance, 1e-3f) << "ray " << k << " on " << name;
            EXPECT_NEAR(Distance(actual->normal, expected->normal), 0, 1e-3f) << "ray " << k << " on " << name;
        } else {
            EXPECT_EQ(actual->triangle, expected->triangle) << "ray " << k << " on " << name;
            EXPECT_EQ(actual->distance, expected->distance) << "ray " << k << " on " << name;
            EXPECT_EQ(actual->normal, expected->normal) << "ray " << k << " on " << name;
        }
    }
}

TEST(StaticWorldRays, ReportWhatTheBackEndsOwnRayTestReports) {
    World world;
    Build(world.activeScene());
    world.Tick(kStep);
    PhysicsWorld& physics = PhysicsWorld::Of(world.activeScene());
    std::map<std::string, int> hits;
    Compare(physics, Rays(), true, hits);
    // Every kind of thing is met often enough for the comparison to mean something.
    for (const char* name : {"Road", "Wall", "Terrain", "Crate"}) EXPECT_GE(hits[name], 20) << name;
}

// Short rays that pass a hair above or below the road, the ground and the wall's top edge
// (where the engine looks at the heights under a ray before walking it) must still meet,
// or miss, exactly what the back end's own test does.
TEST(StaticWorldRays, RaysSkimmingTheRoadTheGroundAndTheWallTopSeeWhatTheBackEndSees) {
    World world;
    Build(world.activeScene());
    world.Tick(kStep);
    PhysicsWorld& physics = PhysicsWorld::Of(world.activeScene());
    Random random(31);
    const float offsets[] = {-0.05f, -0.02f, -0.012f, -0.005f, 0, 0.003f, 0.008f, 0.012f, 0.02f, 0.03f, 0.05f};  // m above the surface
    const float lengths[] = {0.5f, 2.5f, 8, 18};                                                              // m
    std::vector<Ray> rays;
    const auto around = [&](Vec3 point, float heading) {
        for (float offset : offsets)
            for (float length : lengths) {
                const Vec3 dir = Rotate(AngleAxis(heading, kVecUp), Normalized(Vec3{0, random.Range(-0.01f, 0.01f), 1}));
                const Vec3 through = point + Vec3{0, offset, 0};
                rays.push_back({through - dir * (0.5f * length), dir, length});
            }
    };
    for (int k = 0; k < 60; ++k) {
        // A point on the road or the ground, found by the back end's own ray straight down.
        const Vec3 top{random.Range(-60.0f, 60.0f), 10, random.Range(-60.0f, 60.0f)};
        const std::optional<Seen> below = Expected(physics, {top, {0, -1, 0}, 20});
        if (below) around(top - Vec3{0, below->distance, 0}, random.Range(0.0f, 360.0f));
    }
    for (int k = 0; k < 20; ++k) around({random.Range(-38.0f, 38.0f), 2.5f, 6.5f}, random.Range(-60.0f, 60.0f));  // across the wall's top
    // Over the hilltops: near samples higher than all eight around them, the highest of
    // their stretch of ground. Beside the sample, not through it: a ray through a sample
    // exactly is a known flaw of the march (it can miss the nearest of the triangles
    // around the sample, by a few hundredths of a millimetre), not of the looks tested here.
    for (int z = 1; z + 1 < kHillSamples; ++z)
        for (int x = 1; x + 1 < kHillSamples; ++x) {
            bool peak = true;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) peak = peak && ((dx == 0 && dz == 0) || HillHeight(x + dx, z + dz) < HillHeight(x, z));
            if (peak) around(HillSample(x, z) + Vec3{random.Range(-0.3f, 0.3f), 0, random.Range(-0.3f, 0.3f)}, random.Range(0.0f, 360.0f));
        }

    std::map<std::string, int> hits;
    Compare(physics, rays, true, hits);
    for (const char* name : {"Road", "Wall", "Terrain"}) EXPECT_GE(hits[name], 20) << name;
    int misses = 0;
    for (const Ray& r : rays) misses += !Expected(physics, r).has_value();
    EXPECT_GE(misses, 200) << "rays that pass just above";
}

TEST(StaticWorldRays, FollowTheStaticWorldWhenItMovesGrowsAndShrinks) {
    World world;
    Scene& s = world.activeScene();
    Scenery scenery = Build(s);
    world.Tick(kStep);
    PhysicsWorld& physics = PhysicsWorld::Of(s);
    const std::vector<Ray> rays = Rays();

    // Turned and moved, the road's triangles are the back end's after its own rounding
    // of the pose, so distances agree to rounding only.
    scenery.road->transform().SetPositionAndRotation({3, 0.5f, -1}, Euler(0, 20, 2));
    world.Tick(kStep);
    std::map<std::string, int> moved;
    Compare(physics, rays, false, moved);
    EXPECT_GT(moved["Road"], 20);

    // The ground moved up and across after rays have looked at it where it was.
    scenery.ground->transform().SetPosition({-61, -0.4f, -66});
    world.Tick(kStep);
    std::map<std::string, int> groundMoved;
    Compare(physics, rays, false, groundMoved);
    EXPECT_GT(groundMoved["Terrain"], 20);

    // Moved in the same step as another collider goes live (the step then rebuilds its
    // lists of colliders before it places the moved ones).
    scenery.road->transform().SetPositionAndRotation({-2, 0.7f, 1}, Euler(0, -15, 0));
    GameObject& post = s.CreateGameObject("Post");
    post.transform().SetPosition({500, 0, 500});
    post.AddComponent<BoxCollider>();
    world.Tick(kStep);
    std::map<std::string, int> movedAgain;
    Compare(physics, rays, false, movedAgain);
    EXPECT_GT(movedAgain["Road"], 20);

    scenery.wall->SetActive(false);
    scenery.crate->SetActive(false);
    GameObject& ramp = s.CreateGameObject("Ramp");
    ramp.transform().SetPosition({-20, 2, 20});
    ramp.AddComponent<MeshCollider>().SetSharedMesh(GridMesh(20, 5));
    world.Tick(kStep);
    std::map<std::string, int> hits;
    Compare(physics, rays, false, hits);
    EXPECT_EQ(hits.count("Wall") + hits.count("Crate"), 0u) << "gone with their objects";
    EXPECT_GT(hits["Ramp"], 0) << "a mesh added later is indexed";

    // A body that comes and goes is seen exactly while it is there.
    GameObject& body = s.CreateGameObject("Body");
    body.transform().SetPosition({0, 8, 30});
    body.AddComponent<BoxCollider>().size = {4, 4, 4};
    body.AddComponent<Rigidbody>().isKinematic = true;
    const Ray down{{0, 20, 30}, {0, -1, 0}, 30};
    const std::optional<Seen> onBody = Actual(physics, down);
    ASSERT_TRUE(onBody);
    EXPECT_EQ(onBody->collider->gameObject().name, "Body");
    body.SetActive(false);
    const std::optional<Seen> under = Actual(physics, down);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->collider->gameObject().name, "Terrain");
}

// The back end's own ray test, every hit: (collider, triangle) → distance.
class AllReference final : public btCollisionWorld::RayResultCallback {
public:
    explicit AllReference(float length) : length_(length) { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        m_collisionObject = r.m_collisionObject;
        const int triangle = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits[{InfoOf(r.m_collisionObject)->collider->collider, triangle}] = r.m_hitFraction * length_;
        return m_closestHitFraction;
    }
    std::map<std::pair<const Collider*, int>, float> hits;

private:
    float length_;
};

// Every hit along a ray, once each: the same set the back end's own test finds.
TEST(StaticWorldRays, ReportEveryHitOnceAsTheBackEndsOwnRayTestDoes) {
    World world;
    Build(world.activeScene());
    world.Tick(kStep);
    PhysicsWorld& physics = PhysicsWorld::Of(world.activeScene());
    Random random(21);
    int many = 0;
    for (int k = 0; k < 300; ++k) {
        // Long shallow rays through the hills, the road and the wall.
        const Vec3 from{random.Range(-60.0f, 60.0f), random.Range(0.0f, 4.0f), random.Range(-60.0f, 60.0f)};
        const Vec3 dir = Normalized(Vec3{random.Range(-1.0f, 1.0f), random.Range(-0.05f, 0.05f), random.Range(-1.0f, 1.0f)});
        const float length = 120;
        AllReference ref(length);
        physics.impl().dynamics().rayTest(physics_internal::ToBt(from), physics_internal::ToBt(from + Normalized(dir) * length), ref);
        std::vector<RaycastHit> hits;
        physics.RaycastAll(from, dir, length, hits, kAllLayers);
        std::map<std::pair<const Collider*, int>, float> seen;
        for (const RaycastHit& hit : hits) {
            const bool fresh = seen.emplace(std::make_pair(hit.collider, hit.triangleIndex), hit.distance).second;
            EXPECT_TRUE(fresh) << "ray " << k << ": " << hit.collider->gameObject().name << " triangle " << hit.triangleIndex << " twice";
        }
        for (std::size_t h = 1; h < hits.size(); ++h) EXPECT_LE(hits[h - 1].distance, hits[h].distance) << "ray " << k;
        ASSERT_EQ(seen.size(), ref.hits.size()) << "ray " << k;
        for (const auto& [key, distance] : ref.hits) {
            ASSERT_TRUE(seen.count(key)) << "ray " << k << " misses " << key.first->gameObject().name << " triangle " << key.second;
            if (key.first->gameObject().name == "Crate") EXPECT_NEAR(seen[key], distance, 0.05f) << "ray " << k;
            else EXPECT_EQ(seen[key], distance) << "ray " << k << " on " << key.first->gameObject().name;
        }
        many += ref.hits.size() > 1;
    }
    EXPECT_GT(many, 20) << "rays that meet several things";
}

// A body's parts are tested one by one, those away from the ray passed over at a glance;
// each must be seen exactly where the same shape standing alone is seen.
TEST(StaticWorldRays, SeeABodysPartsWhereTheSamePartsStandingAloneAre) {
    World bodyWorld;
    Scene& s = bodyWorld.activeScene();
    GameObject& cart = s.CreateGameObject("Cart");
    cart.transform().SetPositionAndRotation({-12, 2.2f, 1}, Euler(0, 35, 0));
    cart.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& body = s.CreateGameObject("Body", &cart.transform());
    body.AddComponent<BoxCollider>().size = {1.8f, 0.8f, 4};
    GameObject& roof = s.CreateGameObject("Roof", &cart.transform());
    roof.transform().SetLocalPosition({0, 0.8f, -0.5f});
    roof.transform().SetLocalRotation(Euler(10, 0, 25));
    roof.AddComponent<BoxCollider>().size = {1.2f, 0.5f, 2};
    GameObject& ball = s.CreateGameObject("Ball", &cart.transform());
    ball.transform().SetLocalPosition({0, 0.2f, 2.6f});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    bodyWorld.Tick(kStep);

    World aloneWorld;
    for (const GameObject* part : {&body, &roof, &ball}) {
        GameObject& copy = aloneWorld.activeScene().CreateGameObject(part->name);
        copy.transform().SetPositionAndRotation(part->transform().position(), part->transform().rotation());
        if (const auto* box = part->GetComponent<BoxCollider>()) copy.AddComponent<BoxCollider>().size = box->size;
        else copy.AddComponent<SphereCollider>().radius = part->GetComponent<SphereCollider>()->radius;
    }
    aloneWorld.Tick(kStep);

    Random random(9);
    std::vector<Ray> rays;
    AimedRays(random, {-12, 2.6f, 1}, 400, rays);
    std::map<std::string, int> hits;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const std::optional<Seen> alone = Actual(PhysicsWorld::Of(aloneWorld.activeScene()), rays[k]);
        const std::optional<Seen> onBody = Actual(PhysicsWorld::Of(s), rays[k]);
        ASSERT_EQ(onBody.has_value(), alone.has_value()) << "ray " << k;
        if (!alone) continue;
        ++hits[alone->collider->gameObject().name];
        EXPECT_EQ(onBody->collider->gameObject().name, alone->collider->gameObject().name) << "ray " << k;
        EXPECT_NEAR(onBody->distance, alone->distance, 1e-3f) << "ray " << k;
        EXPECT_NEAR(Distance(onBody->normal, alone->normal), 0, 1e-3f) << "ray " << k;
    }
    for (const char* name : {"Body", "Roof", "Ball"}) EXPECT_GE(hits[name], 10) << name;
}

// A batch of rays sees what each ray cast alone sees, bit for bit: in batches of every
// size up to past the engine's own chunk of rays, fans of sensor rays about a body of
// boxes and a sphere among them, rays of no length or no direction in between, with the
// world standing still (answers kept between steps) and while nothing is kept; and one
// that looks through a body sees what lies past it.
TEST(StaticWorldRays, ABatchSeesWhatEachOfItsRaysSeesAlone) {
    World world;
    Scene& s = world.activeScene();
    Build(s);
    GameObject& cart = s.CreateGameObject("Cart");
    cart.transform().SetPositionAndRotation({-12, 2.2f, 1}, Euler(0, 35, 0));
    cart.AddComponent<Rigidbody>().isKinematic = true;
    cart.AddComponent<BoxCollider>().size = {1.8f, 0.8f, 4};
    GameObject& ball = s.CreateGameObject("Ball", &cart.transform());
    ball.transform().SetLocalPosition({0, 0.2f, 2.6f});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    world.Tick(kStep);
    PhysicsWorld& physics = PhysicsWorld::Of(s);

    std::vector<Ray> rays = Rays();
    Random random(11);
    for (int fan = 0; fan < 40; ++fan) {  // from inside, beside and around the cart
        const Vec3 origin = Vec3{-12, 2.4f, 1} + Vec3{random.Range(-8.0f, 8.0f), random.Range(-0.5f, 0.5f), random.Range(-8.0f, 8.0f)};
        const float heading = random.Range(0.0f, 360.0f);
        for (float turn : {0.0f, 30.0f, -30.0f, 90.0f, -90.0f})
            rays.push_back({origin, Rotate(AngleAxis(heading + turn, kVecUp), kVecForward), 18});
    }
    AimedRays(random, ball.transform().position(), 60, rays);
    for (std::size_t k = 0; k < rays.size(); k += 13) rays.insert(rays.begin() + static_cast<long>(k), Ray{{0, 2, 0}, {0, 0, 0}, 10});
    for (std::size_t k = 5; k < rays.size(); k += 17) rays.insert(rays.begin() + static_cast<long>(k), Ray{{0, 2, 0}, {0, -1, 0}, 0});

    std::map<std::string, int> hits;
    for (bool kept : {true, false}) {
        if (!kept) static_cast<physics_internal::IndexedDynamicsWorld&>(physics.impl().dynamics()).rayMemo.Close();
        std::size_t size = 1;
        for (std::size_t first = 0; first < rays.size(); first += size, size = size % 19 + 1) {
            const std::size_t count = std::min(size, rays.size() - first);
            std::vector<PhysicsWorld::Ray> batch;
            for (std::size_t k = first; k < first + count; ++k) batch.push_back({rays[k].origin, rays[k].direction, rays[k].length});
            std::vector<RaycastHit> batchHits(count);
            int found = 0;
            for (int pass = 0; pass < 2; ++pass) found = physics.RaycastEach(batch, batchHits);  // the second from what was kept
            int expectedFound = 0;
            for (std::size_t k = 0; k < count; ++k) {
                RaycastHit alone;
                const bool seen = physics.Raycast(batch[k].origin, batch[k].direction, batch[k].maxDistance, alone);
                const RaycastHit& hit = batchHits[k];
                ASSERT_EQ(hit.collider != nullptr, seen) << "ray " << first + k;
                if (!seen) continue;
                ++expectedFound;
                ++hits[alone.collider->gameObject().name];
                EXPECT_EQ(hit.collider, alone.collider) << "ray " << first + k;
                EXPECT_EQ(hit.distance, alone.distance) << "ray " << first + k;
                EXPECT_EQ(hit.point, alone.point) << "ray " << first + k;
                EXPECT_EQ(hit.normal, alone.normal) << "ray " << first + k;
                EXPECT_EQ(hit.triangleIndex, alone.triangleIndex) << "ray " << first + k;
            }
            EXPECT_EQ(found, expectedFound) << "batch from ray " << first;
        }
    }
    for (const char* name : {"Road", "Wall", "Terrain", "Crate", "Cart", "Ball"}) EXPECT_GE(hits[name], 10) << name;

    // Looking through the cart, a ray sees the nearest of all its hits that is not on it.
    const Rigidbody* cartBody = cart.GetComponent<Rigidbody>();
    int behindCart = 0;
    std::vector<RaycastHit> all;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const PhysicsWorld::Ray ray{rays[k].origin, rays[k].direction, rays[k].length};
        RaycastHit hit;
        physics.RaycastEach(std::span(&ray, 1), std::span(&hit, 1), kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, cartBody);
        physics.RaycastAll(ray.origin, ray.direction, ray.maxDistance, all);
        const auto past = std::find_if(all.begin(), all.end(), [&](const RaycastHit& h) { return h.rigidbody() != cartBody; });
        ASSERT_EQ(hit.collider != nullptr, past != all.end()) << "ray " << k;
        if (past == all.end()) continue;
        EXPECT_EQ(hit.collider, past->collider) << "ray " << k;
        EXPECT_EQ(hit.distance, past->distance) << "ray " << k;
        if (past != all.begin()) ++behindCart;
    }
    EXPECT_GE(behindCart, 10);
}

}  // namespace
}  // namespace engine::test

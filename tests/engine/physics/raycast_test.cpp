/*
 * Casts rays into small scenes and checks what is hit, what is skipped and what the hit reports.
 * Physics::Raycast is given no world, so each test sets one up first and the cast finds its
 * colliders. Many tests cast without ever stepping, which shows that queries take in new colliders
 * by themselves. Expected distances follow from box centres and half sizes.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

constexpr Vec3 kEast{1, 0, 0};

// Boxes on the x axis: a trigger at 2, a box on layer 8 at 4, a plain box at 6.
struct Lane {
    // Nothing is stepped here. The boxes are 0.5 wide, so their near faces lie at x = 1.75, 3.75
    // and 5.75.
    explicit Lane(World& world) {
        Scene& s = world.activeScene();
        StaticBox(s, "Trigger", {2, 0, 0}, {0.5f, 1, 1}).GetComponent<BoxCollider>()->isTrigger = true;
        StaticBox(s, "Layer8", {4, 0, 0}, {0.5f, 1, 1}).SetLayer(8);
        StaticBox(s, "Plain", {6, 0, 0}, {0.5f, 1, 1});
    }
};

// An empty string stands for no hit, so the objects tested must have names.
std::string FirstHit(uint32_t mask, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    RaycastHit hit;
    if (!Physics::Raycast({0, 0, 0}, kEast, 100, hit, mask, q)) return "";
    return hit.collider->gameObject().name;
}

TEST(PhysicsRaycast, RespectsLayerMasksAndTheTriggerSetting) {
    World world;
    Lane lane(world);
    EXPECT_EQ(FirstHit(kAllLayers), "Layer8") << "triggers are not hit by default";
    EXPECT_EQ(FirstHit(kAllLayers & ~(1u << 8)), "Plain");
    EXPECT_EQ(FirstHit(1u << 8), "Layer8");
    EXPECT_EQ(FirstHit(0), "");
    EXPECT_EQ(FirstHit(kAllLayers, QueryTriggerInteraction::Collide), "Trigger");
    // The setting is read at the time of the cast, but only under UseGlobal. An explicit Collide
    // or Ignore wins over it, as the checks on either side show.
    world.settings.queriesHitTriggers = true;
    EXPECT_EQ(FirstHit(kAllLayers), "Trigger");
    EXPECT_EQ(FirstHit(kAllLayers, QueryTriggerInteraction::Ignore), "Layer8");
}

TEST(PhysicsRaycast, DefaultMaskSkipsTheIgnoreRaycastLayer) {
    World world;
    // Layer 2 is missing from the default mask only; a mask that names it, such as kAllLayers,
    // still finds the box.
    StaticBox(world.activeScene(), "Hidden", {3, 0, 0}, {1, 1, 1}).SetLayer(2);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, kEast, 10.0f));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, kEast, 10.0f, kAllLayers));
}

TEST(PhysicsRaycast, ReportsPointNormalDistanceAndTheBodyOfAChildCollider) {
    World world;
    Scene& s = world.activeScene();
    GameObject& root = s.CreateGameObject("Car");
    root.transform().SetPosition({5, 0, 0});
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.useGravity = false;
    GameObject& body = s.CreateGameObject("Body", &root.transform());
    body.transform().SetLocalPosition({1, 0, 0});
    body.AddComponent<BoxCollider>().size = {2, 2, 2};
    world.Tick(kStep);
    RaycastHit hit;
    // The direction has length 2 on purpose: distance must come out in metres, 5, and not in
    // multiples of the direction, 2.5. The child's centre is at 5 + 1 = 6, with its near face at
    // 5.
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {2, 0, 0}, 20, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.collider, body.GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody(), &rb);
    // The collider is the child's, but the transform is that of the body it belongs to.
    EXPECT_EQ(hit.transform(), &root.transform());
}

TEST(PhysicsRaycast, StopsAtMaxDistanceAndLinecastAtTheSegmentEnd) {
    World world;
    StaticBox(world.activeScene(), "Wall", {10, 0, 0}, {1, 4, 4});
    RaycastHit hit;
    // The near face is at 10 - 0.5 = 9.5, so 9.4 falls just short and 9.6 just reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, kEast, 9.4f, hit));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, kEast, 9.6f, hit));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {9.4f, 0, 0}));
    // Cast from the far side, so the hit is on the face at 10.5, whose normal points back along
    // +x.
    ASSERT_TRUE(Physics::Linecast({20, 0, 0}, {0, 0, 0}, hit));
    EXPECT_NEAR(hit.point.x, 10.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-3f);
}

TEST(PhysicsRaycast, MeshBackFacesAndRaysStartingInsideAShapeAreNotHit) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    StaticBox(s, "Crate", {0, 5, 0}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_GE(hit.triangleIndex, 0);
    // The ray ends at y = 2, below the crate's underside at 4, so only the ground could have been
    // hit.
    EXPECT_FALSE(Physics::Raycast({0, -1, 0}, {0, 1, 0}, 3.0f)) << "the ground seen from below";
    // The ray leaves the crate through its underside at y = 4 without a hit and goes on to the
    // ground.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit)) << "from inside the crate";
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
}

TEST(PhysicsRaycast, AllHitsComeNearestFirst) {
    World world;
    Lane lane(world);
    // Needs both the full mask and Collide; with triggers ignored only two hits would remain.
    const std::vector<RaycastHit> hits = Physics::RaycastAll({0, 0, 0}, kEast, 100, kAllLayers, QueryTriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject().name, "Trigger");
    EXPECT_EQ(hits[1].collider->gameObject().name, "Layer8");
    EXPECT_EQ(hits[2].collider->gameObject().name, "Plain");
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST(PhysicsRaycast, SeesCollidersAddedSinceTheLastStepButNotRemovedOnes) {
    World world;
    GameObject& wall = StaticBox(world.activeScene(), "Wall", {3, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, kEast, 10.0f));
    // No step follows, and the next ray is the same as the last, so neither the old collider nor
    // an answer kept for it may be used.
    wall.SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, kEast, 10.0f));
}

}  // namespace
}  // namespace engine::test

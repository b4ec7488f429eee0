/*
 * These tests check the transform hierarchy: composing and inverting poses, reparenting, Euler
 * angle reads and sibling order. SetUp builds one parent at (10, 0, 0), yawed 90 degrees and
 * scaled by 2, with a child 1 unit ahead of it, and the tests derive their expected numbers from
 * that pose. A change to SetUp therefore shifts the expected values in nearly the whole file.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"

namespace engine::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct TransformFixture : ::testing::Test {
    World world;
    Transform* parent = nullptr;
    Transform* child = nullptr;
    void SetUp() override {
        parent = &world.activeScene().CreateGameObject("Parent").transform();
        child = &world.activeScene().CreateGameObject("Child", parent).transform();
        parent->SetPosition({10, 0, 0});
        // A yaw of 90 degrees turns local +Z onto world +X, which is why offsets along the child's
        // Z show up in X below.
        parent->SetRotation(Euler(0, 90, 0));
        parent->SetLocalScale({2, 2, 2});
        child->SetLocalPosition({0, 0, 1});
    }
};

TEST_F(TransformFixture, WorldPoseComposesParentScaleRotationAndPosition) {
    // 1 m ahead in the parent, doubled, yawed right: 2 m along +X from the parent.
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
}

TEST_F(TransformFixture, PointsVectorsAndDirectionsRoundTrip) {
    const Vec3 p{3, -1, 7};
    // Each inverse has to undo its own forward call, whatever the parent's position, rotation and
    // scale.
    ExpectNear(parent->InverseTransformPoint(parent->TransformPoint(p)), p);
    ExpectNear(parent->InverseTransformVector(parent->TransformVector(p)), p);
    ExpectNear(parent->InverseTransformDirection(parent->TransformDirection(p)), p);
    // Directions ignore scale, vectors do not.
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});
}

TEST_F(TransformFixture, MovingTheParentMovesTheChild) {
    // Only inequality is checked, so the version may step by any amount, but a change to the
    // parent alone must alter the child's.
    const uint64_t before = child->version();
    parent->SetPosition({0, 5, 0});
    EXPECT_NE(child->version(), before);
    ExpectNear(child->position(), {2, 5, 0});
}

TEST_F(TransformFixture, ReparentingKeepsTheWorldPoseByDefault) {
    const Vec3 p = child->position();
    const Quat r = child->rotation();
    child->SetParent(nullptr);
    ExpectNear(child->position(), p);
    // Rotations are compared by the angle between them because q and -q are the same rotation with
    // different components.
    EXPECT_NEAR(QuatAngle(child->rotation(), r), 0, 1e-2);
    child->SetParent(parent);
    // Reattaching keeps the world position (12, 0, 0), which the parent's pose maps back to the
    // original local (0, 0, 1).
    ExpectNear(child->localPosition(), {0, 0, 1});
    // With false the local values are kept instead, so local (0, 0, 1) becomes the world position.
    child->SetParent(nullptr, false);
    ExpectNear(child->position(), {0, 0, 1});
}

TEST_F(TransformFixture, ReparentingUnderADescendantIsRefused) {
    LogCapture log;
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_TRUE(log.Contains("descendant"));
}

TEST_F(TransformFixture, SetWorldPositionUnderARotatedParent) {
    child->SetPosition({10, 0, 4});
    ExpectNear(child->position(), {10, 0, 4});
    // The parent faces +X, so world +Z is on its left: local -X, halved by the scale.
    ExpectNear(child->localPosition(), {-2, 0, 0});
}

TEST_F(TransformFixture, EulerAnglesReadBackInZeroTo360) {
    child->SetEulerAngles({-10, 0, 0});
    const Vec3 e = child->eulerAngles();
    // -10 is read back as -10 + 360 = 350.
    EXPECT_NEAR(e.x, 350, 1e-2);
    EXPECT_NEAR(e.y, 0, 1e-2);
}

// Angles read once must follow every later change: of the object itself, of its parent
// (world angles only), and between local and world reads of the same object.
TEST_F(TransformFixture, EulerAnglesFollowEveryChangeAfterARead) {
    child->SetLocalRotation(Euler(0, 30, 0));
    EXPECT_NEAR(child->localEulerAngles().y, 30, 1e-3);
    // The parent's yaw of 90 plus the local 30.
    EXPECT_NEAR(child->eulerAngles().y, 120, 1e-3);

    parent->SetRotation(Euler(0, 10, 0));
    // Only the parent changed: the world yaw becomes 10 + 30 = 40, while the local angle stays at
    // 30.
    EXPECT_NEAR(child->eulerAngles().y, 40, 1e-3);
    EXPECT_NEAR(child->localEulerAngles().y, 30, 1e-3);

    child->SetLocalRotation(Euler(0, 0, 20));
    EXPECT_NEAR(child->localEulerAngles().z, 20, 1e-3);
    EXPECT_NEAR(child->eulerAngles().y, 10, 1e-3);
    EXPECT_NEAR(child->eulerAngles().z, 20, 1e-3);

    // Detaching keeps the world pose, so the parent's yaw of 10 moves into the child's local
    // angles.
    child->SetParent(nullptr);
    EXPECT_NEAR(child->localEulerAngles().y, 10, 1e-3);
    // A repeated read gives exactly what the first did.
    const Vec3 once = child->eulerAngles();
    const Vec3 again = child->eulerAngles();
    EXPECT_EQ(once, again);
    // The comparison is exact, so a remembered value must be the very result of converting the
    // current rotation.
    EXPECT_EQ(once, ToEuler(child->rotation()));
}

TEST_F(TransformFixture, LookAtPointsForwardAtTheTarget) {
    // The child stands at (12, 0, 0), so the target lies 10 units straight along +Z.
    child->LookAt({12, 0, 10});
    ExpectNear(child->forward(), {0, 0, 1});
}

TEST_F(TransformFixture, SiblingOrderAndPathFind) {
    Transform& second = world.activeScene().CreateGameObject("Second", parent).transform();
    Transform& deep = world.activeScene().CreateGameObject("Deep", &second).transform();
    EXPECT_EQ(parent->GetChild(1), &second);
    second.SetSiblingIndex(0);
    EXPECT_EQ(parent->GetChild(0), &second);
    EXPECT_EQ(parent->Find("Second/Deep"), &deep);
    EXPECT_EQ(parent->Find("Second/Nope"), nullptr);
    std::vector<Transform*> all;
    parent->CollectDescendants(all);
    // The order is depth-first and starts with the transform itself; "Second" and its subtree come
    // before the child because of the new sibling index.
    EXPECT_EQ(all, (std::vector<Transform*>{parent, &second, &deep, child}));
}

}  // namespace
}  // namespace engine::test

/*
 * Checks how a collider hands out its material and that friction reaches the simulated contact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/rotation.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

TEST(PhysicsMaterial, ColliderHandsOutAnInstanceNamedAfterTheSharedMaterial) {
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Road");
    BoxCollider& box = go.AddComponent<BoxCollider>();
    EXPECT_EQ(box.material(), nullptr) << "no material, no instance";
    auto asphalt = std::make_shared<PhysicMaterial>();
    asphalt->name = "Asphalt";
    box.SetSharedMaterial(asphalt);
    ASSERT_NE(box.material(), nullptr);
    EXPECT_EQ(box.material()->name, "Asphalt (Instance)");
    EXPECT_EQ(box.sharedMaterial()->name, "Asphalt");
    // The same pointer must come back on each call, or edits made through one call would be lost
    // to the next.
    EXPECT_EQ(box.material(), box.material()) << "one instance per collider";
}

// A box on a 20° ramp: it slides with little friction and stays with a lot.
float SlideDistance(float friction) {
    World world;
    Scene& s = world.activeScene();
    auto surface = std::make_shared<PhysicMaterial>();
    surface->name = "Surface";
    // Both coefficients are equal, so holding and sliding are governed by one number.
    surface->dynamicFriction = surface->staticFriction = friction;
    GameObject& ramp = StaticBox(s, "Ramp", {0, 0, 0}, {4, 0.5f, 40});
    ramp.transform().SetRotation(Euler(-20, 0, 0));
    ramp.GetComponent<BoxCollider>()->SetSharedMaterial(surface);
    // The ramp must be turned before this, because the point is taken through its pose. Its top
    // lies at local y = 0.25 and the box is 0.5 from centre to face, so 0.76 leaves a 1 cm gap.
    Rigidbody& box = BoxBody(s, "Box", ramp.transform().TransformPoint({0, 0.76f, 0}));
    box.transform().SetRotation(Euler(-20, 0, 0));
    box.GetComponent<BoxCollider>()->SetSharedMaterial(surface);
    const Vec3 start = box.transform().position();
    world.RunFor(1.0f, kStep);
    return glm::length(box.transform().position() - start);
}

TEST(PhysicsMaterial, FrictionDecidesWhetherABoxSlidesDownARamp) {
    // tan 20° = 0.36: friction 0.1 slides, 0.9 holds.
    EXPECT_GT(SlideDistance(0.1f), 0.5f);
    // The limit is not zero because the box first drops through its 1 cm gap and settles.
    EXPECT_LT(SlideDistance(0.9f), 0.05f);
}

}  // namespace
}  // namespace engine::test

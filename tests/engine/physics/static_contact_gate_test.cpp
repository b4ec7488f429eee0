// Bodies near a static mesh that they do not touch skip its contact tests, and remember
// where the mesh leaves them room. Contacts must still start the step a body reaches the
// mesh, wherever it has been gliding before and wherever the mesh has been moved.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

// The step (counted from 1) at which the journal first notes the body touching the ground.
int FirstTouch(World& world, const std::vector<std::string>& journal, int steps) {
    for (int i = 1; i <= steps; ++i) {
        world.Tick(kStep);
        if (Count(journal, "Sled.CollisionEnter:Ground") > 0) return i;
    }
    return -1;
}

TEST(StaticContactGate, ABodyGlidingAboveAMeshTouchesItWhenItComesDown) {
    // Glides first at these heights of its underside over the ground (m), then sinks at
    // 1 m/s: it must touch when its underside reaches the surface, as one that sinks at once.
    for (float glide : {0.3f, 1.0f, 4.0f}) {
        SCOPED_TRACE(glide);
        World world;
        Scene& s = world.activeScene();
        MeshGround(s, 200, 50);
        std::vector<std::string> journal;
        Rigidbody& sled = BoxBody(s, "Sled", {-40, 0.5f + glide, 0}, {1, 1, 2}, 100);
        sled.gameObject().AddComponent<ContactJournal>(&journal, "Sled");
        sled.useGravity = false;
        sled.constraints = RigidbodyConstraints::FreezeRotation;
        world.Tick(kStep);
        sled.SetVelocity({25, 0, 0});
        EXPECT_EQ(FirstTouch(world, journal, 100), -1);  // 2 s over 50 m of ground
        sled.SetVelocity({0, -1, 0});
        const int touch = FirstTouch(world, journal, 400);
        // Touching within a few centimetres of the surface (the shapes' margins).
        const float sunk = static_cast<float>(touch) * kStep;
        EXPECT_NEAR(sunk, glide, 0.08f);
        EXPECT_GT(sled.transform().position().y, 0.4f);
    }
}

TEST(StaticContactGate, AMeshMovedUnderAHoveringBodyTouchesIt) {
    World world;
    Scene& s = world.activeScene();
    GameObject& ground = MeshGround(s, 100, 20);
    std::vector<std::string> journal;
    Rigidbody& sled = BoxBody(s, "Sled", {3, 2, 1}, {1, 1, 1}, 50);
    sled.gameObject().AddComponent<ContactJournal>(&journal, "Sled");
    sled.useGravity = false;
    sled.constraints = RigidbodyConstraints::FreezeRotation;
    EXPECT_EQ(FirstTouch(world, journal, 50), -1);  // 1.5 m of room below, for 1 s
    ground.transform().SetPosition({0, 1.6f, 0});
    EXPECT_EQ(FirstTouch(world, journal, 2), 1);
    world.RunFor(0.5f, kStep);
    EXPECT_GT(sled.transform().position().y, 2.0f);  // pushed up and out of the raised ground
}

TEST(StaticContactGate, ABodyGivenAPartReachingIntoAMeshTouchesItAtOnce) {
    // Left untested for a second above the ground, then given a keel that reaches 5 cm
    // into it: the untested pair must not be taken for the same pair as before.
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 100, 20);
    std::vector<std::string> journal;
    Rigidbody& sled = BoxBody(s, "Sled", {3, 2, 1}, {1, 1, 1}, 50);
    sled.gameObject().AddComponent<ContactJournal>(&journal, "Sled");
    sled.useGravity = false;
    sled.constraints = RigidbodyConstraints::FreezeRotation;
    EXPECT_EQ(FirstTouch(world, journal, 50), -1);
    GameObject& keel = s.CreateGameObject("Keel");
    keel.transform().SetParent(&sled.transform(), false);
    keel.transform().SetLocalPosition({0, -1.8f, 0});
    keel.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    EXPECT_EQ(FirstTouch(world, journal, 2), 1);
}

}  // namespace
}  // namespace engine::test

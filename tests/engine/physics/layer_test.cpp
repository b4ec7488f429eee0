/*
 * Drives whole worlds through time to show that the layer matrix decides which bodies touch. In
 * each test a body moves toward an obstacle, and its position afterwards tells whether contact
 * took place. Layers and matrix entries are set both before the first step and between steps, so a
 * change must also reach bodies already being simulated.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

TEST(PhysicsLayers, BodyOnANonCollidingLayerPassesThroughAndCollidesAgainAfterMovingBack) {
    World world;
    ProjectSettings& settings = world.settings;
    settings.layers[8] = "IgnoreCollision";
    const int ignore = settings.NameToLayer("IgnoreCollision");
    const int normal = settings.NameToLayer("Default");
    settings.SetLayersCollide(ignore, normal, false);
    Scene& s = world.activeScene();
    Rigidbody& wall = BoxBody(s, "Wall", {0, 0, 0}, {1, 4, 4}, 1000);
    wall.isKinematic = true;
    Rigidbody& racer = BoxBody(s, "Racer", {-3, 0, 0});
    racer.useGravity = false;
    racer.gameObject().SetLayer(ignore);
    world.Tick(kStep);
    racer.SetVelocity({5, 0, 0});
    // 1.2 s at 5 m/s is 6 m, so an unhindered racer goes from x = -3 to 3, well past the wall.
    world.RunFor(1.2f, kStep);
    EXPECT_GT(racer.transform().position().x, 2.0f) << "passed through";
    EXPECT_NEAR(racer.velocity().x, 5.0f, 1e-3f);

    racer.gameObject().SetLayer(normal);
    racer.SetVelocity({-5, 0, 0});
    world.RunFor(1.2f, kStep);
    // The wall's face at 0.5 plus the racer's half width of 0.5 stops its centre near x = 1;
    // unhindered it would be back at -3.
    EXPECT_GT(racer.transform().position().x, 0.9f) << "stopped by the wall on the way back";
    EXPECT_LT(racer.velocity().x, 0.5f);
}

TEST(PhysicsLayers, ChangingTheMatrixAtRunTimeTakesEffect) {
    World world;
    world.settings.layers[9] = "Ghost";
    Scene& s = world.activeScene();
    MeshGround(s);
    Rigidbody& box = BoxBody(s, "Box", {0, 2, 0});
    box.gameObject().SetLayer(9);
    world.RunFor(1.0f, kStep);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
    // The box is resting on the ground by now, so the contact it already has must be dropped too.
    world.settings.SetLayersCollide(9, 0, false);
    world.RunFor(0.5f, kStep);
    EXPECT_LT(box.transform().position().y, -0.5f) << "falls through the ground";
}

TEST(PhysicsLayers, ChildCollidersOfOneBodyFilterByTheirOwnLayers) {
    World world;
    world.settings.layers[8] = "IgnoreCollision";
    world.settings.SetLayersCollide(8, 0, false);
    Scene& s = world.activeScene();
    StaticBox(s, "Post", {0, 0, 0}, {0.5f, 4, 0.5f});
    GameObject& root = s.CreateGameObject("Racer");
    root.transform().SetPosition({-3, 0, 0});
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.useGravity = false;
    // A low skirt that ignores the post and a high roof that does not.
    GameObject& skirt = s.CreateGameObject("Skirt", &root.transform());
    skirt.AddComponent<BoxCollider>().size = {1, 0.5f, 1};
    skirt.SetLayer(8);
    GameObject& roof = s.CreateGameObject("Roof", &root.transform());
    roof.transform().SetLocalPosition({0, 10, 0});
    roof.AddComponent<BoxCollider>().size = {1, 0.5f, 1};
    world.Tick(kStep);
    rb.SetVelocity({5, 0, 0});
    world.RunFor(1.5f, kStep);
    // Free travel is 7.5 m, to x = 4.5. A blocked skirt would stop the root near x = -0.75.
    EXPECT_GT(root.transform().position().x, 3.0f) << "the skirt passed the post; the roof is above it";
}

}  // namespace
}  // namespace engine::test

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

// At 80 m/s a body moves 1.6 m per step: more than it and the obstacle are thick.
TEST(PhysicsFastBodies, DoNotTunnelThroughATrackMesh) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 400, 40);
    Rigidbody& car = BoxBody(s, "Car", {0, 3, 0}, {1.8f, 0.8f, 4.2f}, 1200);
    world.Tick(kStep);
    car.SetVelocity({30, -80, 10});
    world.RunFor(2.0f, kStep);
    EXPECT_GT(car.transform().position().y, 0.0f);
    EXPECT_LT(car.transform().position().y, 1.0f);
}

TEST(PhysicsFastBodies, DoNotTunnelThroughAThinBarrier) {
    for (Vec3 size : {Vec3{1.8f, 0.8f, 4.2f}, Vec3{0.4f, 0.4f, 0.4f}}) {
        World world;
        Scene& s = world.activeScene();
        StaticBox(s, "Barrier", {20, 1, 0}, {0.2f, 2, 10});
        Rigidbody& car = BoxBody(s, "Car", {0, 1, 0}, size, 1200);
        car.useGravity = false;
        world.Tick(kStep);
        car.SetVelocity({80, 0, 0});
        world.RunFor(1.0f, kStep);
        EXPECT_LT(car.transform().position().x, 20.0f) << size.x;
    }
}

// A 0.4 m box shot along +x at 80 m/s towards a 0.2 m plate at x = 20, set up by the
// case (before or after the first step).
struct Shot {
    const char* what;
    std::function<void(World&, Scene&)> setUp;
    bool stopped;  // whether the box must stay short of the plate
};

TEST(PhysicsFastBodies, StopAtWhatBlocksThemHoweverItCameThereAndPassWhatDoesNot) {
    const auto plate = [](Scene& s, Vec3 position = {20, 1, 0}) -> GameObject& { return StaticBox(s, "Plate", position, {0.2f, 2, 10}); };
    const Shot shots[] = {
        {"static plate made after the first step",
         [&](World& w, Scene& s) {
             w.Tick(kStep);
             plate(s);
         },
         true},
        {"static plate moved into the path",
         [&](World& w, Scene& s) {
             GameObject& p = plate(s, {20, 1, 50});
             w.Tick(kStep);
             p.transform().SetPosition({20, 1, 0});
         },
         true},
        {"kinematic plate",
         [&](World&, Scene& s) {
             Rigidbody& rb = plate(s).AddComponent<Rigidbody>();
             rb.isKinematic = true;
         },
         true},
        {"trigger plate", [&](World&, Scene& s) { plate(s).GetComponent<BoxCollider>()->isTrigger = true; }, false},
        {"plate on a layer the box passes",
         [&](World& w, Scene& s) {
             w.settings.SetLayersCollide(9, 0, false);
             plate(s).SetLayer(9);
         },
         false},
        {"plate moved to a layer the box passes after the first step",
         [&](World& w, Scene& s) {
             w.settings.SetLayersCollide(9, 0, false);
             GameObject& p = plate(s);
             w.Tick(kStep);
             p.SetLayer(9);
         },
         false},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.what);
        World world;
        Scene& s = world.activeScene();
        Rigidbody& box = BoxBody(s, "Box", {0, 1, 0}, {0.4f, 0.4f, 0.4f}, 100);
        box.useGravity = false;
        StaticBox(s, "Aside", {0, 1, 50}, {1, 1, 1});  // scenery that is there from the start
        shot.setUp(world, s);
        world.Tick(kStep);
        box.SetVelocity({80, 0, 0});
        world.RunFor(1.0f, kStep);
        if (shot.stopped) EXPECT_LT(box.transform().position().x, 20.0f);
        else EXPECT_GT(box.transform().position().x, 60.0f);
    }
}

TEST(PhysicsFastBodies, SlideOverInternalMeshEdgesWithoutBouncing) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 200, 100);  // 2 m cells: many shared edges
    Rigidbody& box = BoxBody(s, "Sled", {-60, 0.5f, 0.3f}, {1, 1, 1}, 100);
    box.constraints = RigidbodyConstraints::FreezeRotation;
    world.RunFor(0.5f, kStep);
    box.SetVelocity({30, 0, 0});
    float highest = 0;
    for (int i = 0; i < 150; ++i) {
        world.Tick(kStep);
        highest = std::max(highest, std::fabs(box.velocity().y));
    }
    // Without the edge fix a box like this one is thrown up at 4 to 5 m/s.
    EXPECT_GT(box.transform().position().x, 0.0f);
    EXPECT_LT(highest, 0.5f) << "m/s of vertical speed picked up at edges";
}

}  // namespace
}  // namespace engine::test

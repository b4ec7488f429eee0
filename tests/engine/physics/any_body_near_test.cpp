// AnyBodyNear is a shortcut in front of ray casts that only care about bodies: whenever
// it says no, a ray along the segment must not meet anything that moves with a body
// other than the one left out; and it follows the bodies as they move.

#include <gtest/gtest.h>

#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

struct Bodies {
    Rigidbody* falling = nullptr;
    Rigidbody* turned = nullptr;
};

// A falling body with a trigger box riding above it and a turned kinematic body.
Bodies Build(Scene& s) {
    GameObject& ground = s.CreateGameObject("Ground");
    ground.AddComponent<MeshCollider>().SetSharedMesh(GridMesh(60, 6));

    GameObject& falling = s.CreateGameObject("Falling");
    falling.transform().SetPosition({0, 6, 0});
    falling.AddComponent<BoxCollider>().size = {2, 1, 4};
    Bodies bodies;
    bodies.falling = &falling.AddComponent<Rigidbody>();
    GameObject& sensor = s.CreateGameObject("Sensor");
    sensor.transform().SetParent(&falling.transform());
    sensor.transform().SetLocalPosition({0, 2, 0});
    auto& trigger = sensor.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {1, 1, 1};

    GameObject& turned = s.CreateGameObject("Turned");
    turned.transform().SetPositionAndRotation({12, 2, -5}, Euler(0, 40, 25));
    turned.AddComponent<BoxCollider>().size = {6, 0.5f, 1};
    bodies.turned = &turned.AddComponent<Rigidbody>();
    bodies.turned->isKinematic = true;
    return bodies;
}

bool OnBody(const RaycastHit& hit) { return hit.collider->attachedRigidbody() != nullptr; }

TEST(AnyBodyNear, SaysYesForEveryRayThatMeetsABodyAndFollowsTheBodiesAsTheyMove) {
    World world;
    Scene& s = world.activeScene();
    const Bodies bodies = Build(s);
    PhysicsWorld& physics = PhysicsWorld::Of(s);
    Random random(17);
    int onBodies = 0;
    int ruledOut = 0;
    for (int step = 0; step < 60; ++step) {
        world.Tick(kStep);
        for (int i = 0; i < 200; ++i) {
            const Vec3 from{random.Range(-8.0f, 20.0f), random.Range(0.0f, 8.0f), random.Range(-10.0f, 8.0f)};
            const Vec3 to = from + Vec3{random.Range(-8.0f, 8.0f), random.Range(-4.0f, 4.0f), random.Range(-8.0f, 8.0f)};
            RaycastHit hit;
            const bool meetsBody = physics.Linecast(from, to, hit, kAllLayers, QueryTriggerInteraction::Collide) && OnBody(hit);
            const bool near = physics.AnyBodyNear(from, to);
            onBodies += meetsBody;
            ruledOut += !near;
            if (meetsBody) {
                EXPECT_TRUE(near) << "step " << step << " ray " << i << " meets " << hit.collider->gameObject().name;
            }
        }
    }
    EXPECT_GT(onBodies, 100) << "rays that meet the bodies, the falling one and its trigger included";
    EXPECT_GT(ruledOut, 5000) << "most rays pass far from the bodies";
    EXPECT_LT(bodies.falling->transform().position().y, 4) << "the falling body has moved down";
}

TEST(AnyBodyNear, LeavesOutTheGivenBodyAndSeesTheTriggerThatRidesOnABody) {
    World world;
    Scene& s = world.activeScene();
    const Bodies bodies = Build(s);
    PhysicsWorld& physics = PhysicsWorld::Of(s);
    world.Tick(kStep);
    const float top = bodies.falling->transform().position().y;
    struct Case {
        Vec3 from, to;
        const Rigidbody* except;
        bool near;
    } cases[] = {
        {{-5, top, 0}, {5, top, 0}, nullptr, true},                  // through the falling body
        {{-5, top, 0}, {5, top, 0}, bodies.falling, false},          // ... left out
        {{-5, top + 2, 0}, {5, top + 2, 0}, nullptr, true},          // through its trigger only
        {{-5, top + 2, 0}, {5, top + 2, 0}, bodies.turned, true},    // another body left out
        {{-5, top + 6, 0}, {5, top + 6, 0}, nullptr, false},         // above both
        {{12, 10, -5}, {12, -1, -5}, nullptr, true},                 // down through the turned body
        {{30, 1, 20}, {40, 1, 20}, nullptr, false},                  // far away, over the ground alone
    };
    for (const Case& c : cases) EXPECT_EQ(physics.AnyBodyNear(c.from, c.to, c.except), c.near) << c.from.x << "," << c.from.y;
}

}  // namespace
}  // namespace engine::test

/*
 * Tests the query that offers the colliders near a box to a callback until the callback accepts
 * one. The shared scene holds two parts of a moving body and a static wall, and is stepped once
 * before it is queried. Declining each collider collects the names of those offered, while
 * accepting the first shows that the search stops early.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

// A body at x = 20 with a solid part 1 m ahead of it and a trigger part 1 m above it,
// and a static box at x = -20.
struct NearScene {
    World world;
    Rigidbody* body = nullptr;
    NearScene() {
        Scene& s = world.activeScene();
        GameObject& root = s.CreateGameObject("Racer");
        root.transform().SetPosition({20, 0, 0});
        body = &root.AddComponent<Rigidbody>();
        body->useGravity = false;
        GameObject& part = s.CreateGameObject("Part", &root.transform());
        part.transform().SetLocalPosition({0, 0, 1});
        part.AddComponent<BoxCollider>().size = {1, 1, 1};
        GameObject& sensor = s.CreateGameObject("Sensor", &root.transform());
        sensor.transform().SetLocalPosition({0, 3, 0});
        BoxCollider& trigger = sensor.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {1, 1, 1};
        StaticBox(s, "Wall", {-20, 0, 0}, {1, 1, 1});
        world.Tick(kStep);
    }
    // Names of the colliders asked about for the box, every one declined.
    std::set<std::string> Asked(Vec3 lo, Vec3 hi) {
        std::set<std::string> asked;
        // Returning false keeps the search going, so the set gathers each collider offered, and
        // the query itself must then report that none was accepted. A collider offered twice would
        // show up once.
        EXPECT_FALSE(Physics::ActiveWorld()->AnyColliderNear(lo, hi, [&](const Collider& c) {
            asked.insert(c.gameObject().name);
            return false;
        }));
        return asked;
    }
};

TEST(PhysicsColliderNear, AsksEveryColliderWhoseBoundsReachTheBox) {
    NearScene scene;
    // mustAsk is a lower bound: a row passes if further colliders are offered as well. The first
    // box, for example, lies inside Part, which spans z from 0.5 to 1.5.
    const struct {
        Vec3 lo, hi;
        std::set<std::string> mustAsk;
    } cases[] = {
        {{19.9f, -0.1f, 0.9f}, {20.1f, 0.1f, 1.1f}, {"Part"}},
        {{19.9f, 2.9f, -0.1f}, {20.1f, 3.1f, 0.1f}, {"Sensor"}},
        {{-20.1f, -0.1f, -0.1f}, {-19.9f, 0.1f, 0.1f}, {"Wall"}},
        {{-30, -10, -10}, {30, 10, 10}, {"Part", "Sensor", "Wall"}},
    };
    for (const auto& c : cases) {
        const std::set<std::string> asked = scene.Asked(c.lo, c.hi);
        for (const std::string& name : c.mustAsk) EXPECT_TRUE(asked.count(name)) << name;
    }
    EXPECT_TRUE(scene.Asked({0, 50, 0}, {1, 51, 1}).empty()) << "nothing reaches this box";
}

TEST(PhysicsColliderNear, FollowsABodyToWhereTheStepLeftIt) {
    NearScene scene;
    scene.body->SetVelocity({0, 0, 50});  // 1 m a step
    for (int i = 0; i < 10; ++i) scene.world.Tick(kStep);
    // The part rides 1 m ahead of the body. Reading the body's position back, instead of assuming
    // 10 steps of 1 m, keeps the check right if the body loses a little speed.
    const float z = scene.body->transform().position().z + 1;
    EXPECT_TRUE(scene.Asked({19.9f, -0.1f, z - 0.1f}, {20.1f, 0.1f, z + 0.1f}).count("Part"));
    EXPECT_FALSE(scene.Asked({19.9f, -0.1f, 0.9f}, {20.1f, 0.1f, 1.1f}).count("Part")) << "it has left";
}

TEST(PhysicsColliderNear, StopsAtTheFirstColliderAccepted) {
    NearScene scene;
    int asked = 0;
    // All three colliders reach this box, as the table above shows, so a count of one can only
    // come from stopping early.
    EXPECT_TRUE(Physics::ActiveWorld()->AnyColliderNear({-30, -10, -10}, {30, 10, 10}, [&](const Collider&) {
        ++asked;
        return true;
    }));
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace engine::test

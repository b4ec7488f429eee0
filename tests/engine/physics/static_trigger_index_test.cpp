#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

GameObject& TriggerBox(Scene& s, std::string name, Vec3 at, Vec3 size = {1, 2, 1}) {
    GameObject& go = StaticBox(s, std::move(name), at, size);
    go.GetComponent<BoxCollider>()->isTrigger = true;
    return go;
}

// A track's worth of trigger boxes (more than a ray scans one by one) in a row away
// from the x axis, and the one the tests look for on it.
GameObject& ZonesAndTarget(Scene& s, Vec3 target) {
    for (int i = 0; i < 300; ++i) TriggerBox(s, "Zone " + std::to_string(i), {static_cast<float>(i) * 3, 0, 40});
    return TriggerBox(s, "Target", target);
}

TEST(StaticTriggers, RaysThatReportTriggersFindThemAmongHundredsAndWhereTheyWereMoved) {
    World world;
    GameObject& target = ZonesAndTarget(world.activeScene(), {10, 0, 0});
    world.Tick(kStep);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name, "Target");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Ignore));

    target.transform().SetPosition({20, 0, 0});
    world.Tick(kStep);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, hit, kAllLayers, QueryTriggerInteraction::Collide));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);
    const std::vector<RaycastHit> all = Physics::RaycastAll({-2, 0, 40}, {1, 0, 0}, 12, kAllLayers, QueryTriggerInteraction::Collide);
    EXPECT_EQ(all.size(), 4u) << "zones 0 to 3 begin within 12 m of x = -2";
}

// Bodies of every kind of part: boxes are decided by the overlap test, the others by the
// back end's contact test; a trigger riding on a body meets static triggers too.
TEST(StaticTriggers, EveryKindOfBodyEntersAndLeavesATriggerOnceWhenItIsMovedOntoItAndAway) {
    enum class Part { Box, Sphere, Capsule, RidingTrigger };
    for (Part kind : {Part::Box, Part::Sphere, Part::Capsule, Part::RidingTrigger}) {
        Journal j;
        World world;
        Scene& s = world.activeScene();
        GameObject& zone = ZonesAndTarget(s, {30, 0, 0});
        zone.AddComponent<ContactJournal>(&j, "zone");
        GameObject& go = s.CreateGameObject("Body");
        if (kind == Part::Sphere) go.AddComponent<SphereCollider>();
        if (kind == Part::Capsule) go.AddComponent<CapsuleCollider>();
        if (kind == Part::Box || kind == Part::RidingTrigger) go.AddComponent<BoxCollider>().isTrigger = kind == Part::RidingTrigger;
        Rigidbody& body = go.AddComponent<Rigidbody>();
        body.isKinematic = true;
        world.Tick(kStep);
        for (float x : {28.0f, 29.5f, 30.0f, 31.0f, 35.0f}) {
            zone.transform().SetPosition({x, 0, 0});  // the trigger comes to the body and moves on
            body.transform().SetPosition({30, 0, 0});
            world.Tick(kStep);
        }
        SCOPED_TRACE(static_cast<int>(kind));
        // At 28 and 35 the zone (±0.5 m) is clear of the body (±0.5 m) at 30.
        EXPECT_EQ(j, (Journal{"zone.TriggerEnter:Body", "zone.TriggerExit:Body"}));
    }
}

}  // namespace
}  // namespace engine::test

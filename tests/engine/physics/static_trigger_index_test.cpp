#include "engine/physics/internal/static_trigger_index.h"

#include <LinearMath/btAabbUtil2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/random.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/internal/records.h"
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

// A body moved a little at a time along the row of zones: the triggers it keeps near it
// from one step to the next must still bring every zone it reaches, and let each go.
TEST(StaticTriggers, ABodyDrivenAlongARowOfZonesEntersAndLeavesEachInTurn) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    ZonesAndTarget(s, {0, 0, -40});
    GameObject& go = s.CreateGameObject("Body");
    go.transform().SetPosition({-5, 0, 40});
    go.AddComponent<BoxCollider>();
    go.AddComponent<ContactJournal>(&j, "Body");
    go.AddComponent<Rigidbody>().isKinematic = true;
    world.Tick(kStep);
    // Zone i spans 3i ± 0.5 m and the body x ± 0.5 m: they meet while |x − 3i| <= 1.
    for (int step = 0; step <= 98; ++step) {  // to x = 19.5, between zones 6 and 7
        go.transform().SetPosition({-5 + 0.25f * static_cast<float>(step), 0, 40});
        world.Tick(kStep);
    }
    Journal expected;
    for (int i = 0; i <= 6; ++i) {
        expected.push_back("Body.TriggerEnter:Zone " + std::to_string(i));
        expected.push_back("Body.TriggerExit:Zone " + std::to_string(i));
    }
    EXPECT_EQ(j, expected);
}

// Every box whose bounds overlap [lo, hi], in serial order: what a query must find.
std::vector<physics_internal::ColliderRecord*> Overlapping(const std::vector<std::unique_ptr<physics_internal::ColliderRecord>>& recs,
                                                           const btVector3& lo, const btVector3& hi) {
    std::vector<physics_internal::ColliderRecord*> out;
    for (const auto& rec : recs)
        if (TestAabbAgainstAabb2(lo, hi, rec->standaloneProxy.m_aabbMin, rec->standaloneProxy.m_aabbMax)) out.push_back(rec.get());
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    return out;
}

TEST(StaticTriggerIndex, AQueryFindsEachBoxItsBoundsMeetOnceInCreationOrder) {
    // Boxes from half a metre to longer than many cells, over 3 km, added out of serial
    // order, and one far off (so the grid's cells must grow); queries from a point to
    // wider than the map, some beyond its edges; then boxes moved and one removed.
    Random random(11);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<physics_internal::ColliderRecord>> recs;
    physics_internal::StaticTriggerIndex index;
    const auto place = [&](physics_internal::ColliderRecord& rec, btVector3 at) {
        rec.object->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), random.Range(0.0f, 3.0f)), at));
    };
    for (int i = 0; i < 80; ++i) {
        const btVector3 half(random.Range(0.25f, i % 10 == 0 ? 90.0f : 6.0f), random.Range(0.5f, 3.0f), random.Range(0.25f, 6.0f));
        shapes.push_back(std::make_unique<btBoxShape>(half));
        auto rec = std::make_unique<physics_internal::ColliderRecord>();
        rec->serial = static_cast<uint64_t>((i * 37) % 80 + 1);
        rec->object = std::make_unique<btCollisionObject>();
        rec->object->setCollisionShape(shapes.back().get());
        place(*rec, i == 79 ? btVector3(9e4f, 0, -7e4f) : btVector3(random.Range(-1500.0f, 1500.0f), 0, random.Range(-1500.0f, 1500.0f)));
        index.Add(*rec);
        recs.push_back(std::move(rec));
    }
    const auto check = [&](const char* phase) {
        SCOPED_TRACE(phase);
        for (int q = 0; q < 400; ++q) {
            const btVector3 at(random.Range(-1700.0f, 1700.0f), random.Range(-2.0f, 2.0f), random.Range(-1700.0f, 1700.0f));
            const float reach = q % 50 == 0 ? 4000.0f : random.Range(0.0f, 120.0f);
            const btVector3 lo = at - btVector3(reach, 1, reach), hi = at + btVector3(reach, 1, reach);
            std::vector<physics_internal::ColliderRecord*> found;
            index.Query(lo, hi, found);
            ASSERT_EQ(found, Overlapping(recs, lo, hi)) << q;
        }
        // Beyond every edge of the map, and a box of no number: nothing, and no harm.
        std::vector<physics_internal::ColliderRecord*> found;
        index.Query(btVector3(2e5f, 0, 2e5f), btVector3(3e5f, 1, 3e5f), found);
        index.Query(btVector3(-3e5f, 0, -3e5f), btVector3(-2e5f, 1, -2e5f), found);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        index.Query(btVector3(nan, nan, nan), btVector3(nan, nan, nan), found);
        EXPECT_TRUE(found.empty());
    };
    check("as added");
    for (int i = 0; i < 80; i += 3) {
        place(*recs[static_cast<std::size_t>(i)], btVector3(random.Range(-1500.0f, 1500.0f), 0, random.Range(-1500.0f, 1500.0f)));
        index.Moved(*recs[static_cast<std::size_t>(i)]);
    }
    index.Remove(*recs[5]);
    recs.erase(recs.begin() + 5);
    check("moved and removed");
}

}  // namespace
}  // namespace engine::test

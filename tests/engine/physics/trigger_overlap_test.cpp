#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/rotation.h"
#include "engine/physics/internal/trigger_overlap.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

using physics_internal::BoxesOverlap;
using Journal = std::vector<std::string>;

btTransform Pose(btVector3 origin, btVector3 axis = {0, 1, 0}, float degrees = 0) {
    return btTransform(btQuaternion(axis, degrees * SIMD_PI / 180.0f), origin);
}

struct BoxCase {
    const char* what;
    btTransform a;
    btVector3 halfA;
    btTransform b;
    btVector3 halfB;
    bool overlap;
};

TEST(TriggerOverlap, BoxesOverlapExactlyWhenNoAxisSeparatesThem) {
    const btVector3 unit(0.5f, 0.5f, 0.5f);
    const float diagonal = std::sqrt(0.5f);  // half the face diagonal of a unit cube
    const BoxCase cases[] = {
        {"the same box", Pose({0, 0, 0}), unit, Pose({0, 0, 0}), unit, true},
        {"apart along x", Pose({0, 0, 0}), unit, Pose({1.01f, 0, 0}), unit, false},
        {"faces touching", Pose({0, 0, 0}), unit, Pose({1.0f, 0, 0}), unit, true},
        {"a small box inside a big one", Pose({0, 0, 0}), {5, 5, 5}, Pose({1, 2, -3}), {0.1f, 0.1f, 0.1f}, true},
        {"a big box round a small one", Pose({1, 2, -3}), {0.1f, 0.1f, 0.1f}, Pose({0, 0, 0}), {5, 5, 5}, true},
        {"a turned corner just reaching", Pose({0, 0, 0}), unit, Pose({0.5f + diagonal - 0.01f, 0, 0}, {0, 1, 0}, 45), unit, true},
        {"a turned corner just short", Pose({0, 0, 0}), unit, Pose({0.5f + diagonal + 0.01f, 0, 0}, {0, 1, 0}, 45), unit, false},
        // Ridge over ridge: one edge along x under one along z. No face of either box
        // separates them; only the axis across both edges (y) does.
        {"crossed edges apart", Pose({0, 0, 0}, {1, 0, 0}, 45), unit, Pose({0, 2 * diagonal + 0.02f, 0}, {0, 0, 1}, 45), unit, false},
        {"crossed edges touching", Pose({0, 0, 0}, {1, 0, 0}, 45), unit, Pose({0, 2 * diagonal - 0.02f, 0}, {0, 0, 1}, 45), unit, true},
        {"parallel boxes side by side", Pose({0, 0, 0}, {0, 1, 0}, 30), unit, Pose({0, 0, 1.2f}, {0, 1, 0}, 30), unit, false},
    };
    for (const BoxCase& c : cases) {
        EXPECT_EQ(BoxesOverlap(c.a, c.halfA, c.b, c.halfB), c.overlap) << c.what;
        EXPECT_EQ(BoxesOverlap(c.b, c.halfB, c.a, c.halfA), c.overlap) << c.what << " (swapped)";
    }
}

// A body of two unit boxes (a 1 m cube and one on top of it) carried through a 2 m
// trigger cube by MovePosition, 0.1 m a step along x; returns the steps (1-based) at
// which the trigger reported each event, in order.
std::vector<std::pair<int, std::string>> CarryThroughTrigger(Vec3 triggerAt, float triggerYaw, Vec3 start, Vec3 direction) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    GameObject& zone = StaticBox(s, "Zone", triggerAt, {2, 2, 2});
    zone.transform().SetRotation(AngleAxis(triggerYaw, {0, 1, 0}));
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    zone.AddComponent<ContactJournal>(&j, "zone");
    Rigidbody& body = BoxBody(s, "Body", start);
    body.isKinematic = true;
    body.useGravity = false;
    GameObject& top = s.CreateGameObject("Top");
    top.transform().SetParent(&body.transform(), false);
    top.transform().SetLocalPosition({0, 1, 0});
    top.AddComponent<BoxCollider>();
    world.Tick(kStep);
    std::vector<std::pair<int, std::string>> events;
    for (int step = 1; step <= 120; ++step) {
        body.MovePosition(start + direction * (0.1f * static_cast<float>(step)));
        const std::size_t before = j.size();
        world.Tick(kStep);
        for (std::size_t k = before; k < j.size(); ++k) events.emplace_back(step, j[k]);
    }
    return events;
}

TEST(TriggerOverlap, APartEntersOnTheFirstStepItOverlapsAndExitsOnTheFirstStepItIsClear) {
    // The lower cube spans x ± 0.5 and the zone 5.05 ± 1: they overlap from x = 3.55
    // (step 36) to x = 6.55 (apart from step 66); the top cube (y 1.5..2.5) touches
    // the zone (y 0..2) over the same stretch.
    const auto events = CarryThroughTrigger({5.05f, 1, 0}, 0, {0, 1, 0}, {1, 0, 0});
    const std::vector<std::pair<int, std::string>> expected{
        {36, "zone.TriggerEnter:Body"}, {36, "zone.TriggerEnter:Top"}, {66, "zone.TriggerExit:Body"}, {66, "zone.TriggerExit:Top"}};
    EXPECT_EQ(events, expected);
}

TEST(TriggerOverlap, ATurnedZoneIsEnteredOnlyWhereItsBoxIsNotWhereItsBoundsAre) {
    // The zone turned 45° is a diamond seen from above, its faces 1 m from its centre
    // along (1, 0, 1)/√2. The body slides along that face at a distance d of its centre
    // from the face plane's parallel through the zone's centre; the cube reaches 0.707 m
    // towards the face, so it touches the zone for d below 1.707 m. At d = 1.75 the
    // body's bounds cross the zone's bounds but the boxes never meet.
    const Vec3 normal = glm::normalize(Vec3{1, 0, 1});
    const Vec3 along = glm::normalize(Vec3{1, 0, -1});
    for (const auto& [d, touches] : {std::pair{1.75f, false}, std::pair{1.65f, true}}) {
        const Vec3 start = Vec3{0, 1, 0} + normal * d - along * 6.0f;
        const auto events = CarryThroughTrigger({0, 1, 0}, 45, start, along);
        int enters = 0, exits = 0;
        for (const auto& [step, e] : events) (e.find("Enter") != std::string::npos ? enters : exits) += 1;
        // Both cubes of the body, once each.
        EXPECT_EQ(enters, touches ? 2 : 0) << "d = " << d;
        EXPECT_EQ(exits, touches ? 2 : 0) << "d = " << d;
    }
}

}  // namespace
}  // namespace engine::test

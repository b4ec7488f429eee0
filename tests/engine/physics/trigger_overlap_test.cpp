#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/math/rotation.h"
#include "engine/physics/internal/collision_filter.h"
#include "engine/physics/internal/records.h"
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

// A body of three unit boxes in a row along its x axis, 1.2 m apart (the last on a layer
// the triggers' layer ignores), and trigger boxes, wired as the world wires them.
struct PartsFixture {
    static constexpr int kTriggerLayer = 1, kIgnoredLayer = 5;
    std::array<uint32_t, 32> matrix{};
    physics_internal::BodyRecord owner;
    std::array<physics_internal::ColliderRecord, 3> parts;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    btCompoundShape compound{false, 0};
    btCollisionObject body;
    physics_internal::ObjectInfo bodyInfo;

    std::vector<std::unique_ptr<physics_internal::ColliderRecord>> triggerRecords;
    std::vector<std::unique_ptr<physics_internal::ObjectInfo>> triggerInfos;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;

    explicit PartsFixture(const btTransform& pose) {
        physics_internal::CollisionFilter::InstallContactHooks();
        matrix.fill(~0u);
        matrix[kTriggerLayer] &= ~(1u << kIgnoredLayer);
        matrix[kIgnoredLayer] &= ~(1u << kTriggerLayer);
        for (int i = 0; i < 3; ++i) {
            auto& rec = parts[static_cast<std::size_t>(i)];
            rec.serial = static_cast<uint64_t>(i + 1);
            rec.layer = i == 2 ? kIgnoredLayer : 0;
            rec.matrix = &matrix;
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            shapes.back()->setUserPointer(&rec);
            compound.addChildShape(Pose({1.2f * static_cast<float>(i - 1), 0, 0}), shapes.back().get());
        }
        bodyInfo.owner = &owner;
        body.setCollisionShape(&compound);
        body.setUserPointer(&bodyInfo);
        body.setWorldTransform(pose);
    }

    btCollisionObject& AddTrigger(const btTransform& pose, btCollisionShape* shape) {
        triggerRecords.push_back(std::make_unique<physics_internal::ColliderRecord>());
        physics_internal::ColliderRecord& rec = *triggerRecords.back();
        rec.serial = 100 + triggerRecords.size();
        rec.layer = kTriggerLayer;
        rec.matrix = &matrix;
        rec.trigger = true;
        shapes.emplace_back(shape);
        shape->setUserPointer(&rec);
        triggerInfos.push_back(std::make_unique<physics_internal::ObjectInfo>(physics_internal::ObjectInfo{nullptr, &rec, 1u << kTriggerLayer, true}));
        triggers.push_back(std::make_unique<btCollisionObject>());
        triggers.back()->setCollisionShape(shape);
        triggers.back()->setUserPointer(triggerInfos.back().get());
        triggers.back()->setWorldTransform(pose);
        return *triggers.back();
    }

    // The indices of the parts named by touches, checking each names the trigger.
    std::vector<int> PartsIn(const std::vector<physics_internal::TriggerTouch>& touches, const btCollisionObject& trigger) const {
        std::vector<int> out;
        for (const auto& t : touches) {
            EXPECT_EQ(t.trigger, physics_internal::InfoOf(&trigger)->collider);
            for (int i = 0; i < 3; ++i)
                if (t.part == &parts[static_cast<std::size_t>(i)]) out.push_back(i);
        }
        return out;
    }
};

TEST(TriggerOverlap, PartsPosedOnceDecideEveryTriggerAsThePairTestDoes) {
    // The body stands at (10, 0, 5) turned 30° about y: its parts' centres lie along that
    // turned x axis, at -1.2, 0 and 1.2 m.
    const btTransform pose = Pose({10, 0, 5}, {0, 1, 0}, 30);
    PartsFixture f(pose);
    const auto centre = [&](int i) { return pose * btVector3(1.2f * static_cast<float>(i - 1), 0, 0); };
    struct Case {
        const char* what;
        btTransform at;
        btVector3 half;
        std::vector<int> parts;
    };
    const std::vector<Case> cases = {
        {"holding the whole body: the parts on layers that meet its layer", Pose({10, 0, 5}), {5, 5, 5}, {0, 1}},
        {"a small box round the first part's centre", Pose(centre(0)), {0.1f, 0.1f, 0.1f}, {0}},
        {"a slab across the middle part only, turned with the body", Pose(centre(1), {0, 1, 0}, 30), {0.55f, 3, 3}, {1}},
        {"a thin slab in the gap between the first two parts", Pose(pose * btVector3(-0.6f, 0, 0), {0, 1, 0}, 30), {0.05f, 3, 3}, {}},
        {"over the part whose layer it ignores", Pose(centre(2)), {0.3f, 0.3f, 0.3f}, {}},
        {"a box turned on its edge just off the middle part's top", Pose(centre(1) + btVector3(0, 0.5f + 0.71f, 0), {1, 0, 0}, 45), {0.5f, 0.5f, 0.5f}, {}},
        {"the same box pressed 5 cm into the top", Pose(centre(1) + btVector3(0, 0.5f + 0.66f, 0), {1, 0, 0}, 45), {0.5f, 0.5f, 0.5f}, {1}},
        {"far away", Pose({200, 0, 5}), {5, 5, 5}, {}},
    };
    std::vector<btCollisionObject*> boxes;
    for (const Case& c : cases) boxes.push_back(&f.AddTrigger(c.at, new btBoxShape(c.half)));

    physics_internal::BoxParts posed;
    ASSERT_TRUE(posed.Prepare(f.body));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        std::vector<physics_internal::TriggerTouch> once, pair, swapped;
        ASSERT_TRUE(posed.Decide(*boxes[k], once));
        EXPECT_EQ(f.PartsIn(once, *boxes[k]), cases[k].parts);
        ASSERT_TRUE(physics_internal::DecideTriggerPair(f.body, *boxes[k], pair));
        ASSERT_TRUE(physics_internal::DecideTriggerPair(*boxes[k], f.body, swapped));
        EXPECT_EQ(f.PartsIn(pair, *boxes[k]), cases[k].parts);
        EXPECT_EQ(f.PartsIn(swapped, *boxes[k]), cases[k].parts);
    }

    // Posed anew after a move, the parts are where the body went.
    f.body.setWorldTransform(Pose({200, 0, 5}));
    ASSERT_TRUE(posed.Prepare(f.body));
    std::vector<physics_internal::TriggerTouch> moved;
    ASSERT_TRUE(posed.Decide(*boxes[0], moved));
    EXPECT_TRUE(moved.empty());
    ASSERT_TRUE(posed.Decide(*boxes.back(), moved));
    EXPECT_EQ(f.PartsIn(moved, *boxes.back()), (std::vector<int>{0, 1}));
}

TEST(TriggerOverlap, PairsOfOtherShapesOrOfTwoTriggersAreLeftToTheBackEnd) {
    PartsFixture f(Pose({0, 0, 0}));
    btCollisionObject& box = f.AddTrigger(Pose({0, 0, 0}), new btBoxShape(btVector3(5, 5, 5)));
    btCollisionObject& ball = f.AddTrigger(Pose({0, 0, 0}), new btSphereShape(5));
    std::vector<physics_internal::TriggerTouch> touches;
    physics_internal::BoxParts posed;
    ASSERT_TRUE(posed.Prepare(f.body));
    EXPECT_FALSE(posed.Decide(ball, touches)) << "a trigger of another shape";
    EXPECT_FALSE(physics_internal::DecideTriggerPair(f.body, ball, touches));

    // A trigger riding on a body against a static trigger: two triggers.
    f.bodyInfo.trigger = true;
    ASSERT_TRUE(posed.Prepare(f.body));
    EXPECT_FALSE(posed.Decide(box, touches)) << "two triggers";
    EXPECT_FALSE(physics_internal::DecideTriggerPair(f.body, box, touches));
    f.bodyInfo.trigger = false;

    // A body with a part of another shape.
    btSphereShape round(0.4f);
    f.compound.addChildShape(Pose({0, 1, 0}), &round);
    EXPECT_FALSE(posed.Prepare(f.body));
    EXPECT_FALSE(posed.Decide(box, touches)) << "nothing prepared";
    EXPECT_FALSE(physics_internal::DecideTriggerPair(f.body, box, touches));
    f.compound.removeChildShape(&round);
    EXPECT_TRUE(touches.empty());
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

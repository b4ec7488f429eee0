/*
 * Tests the store of ray answers first on its own and then through a world. The direct tests keep
 * answers for single rays and for batches, and look them up again with the same or slightly
 * different keys. The world tests cast a ray, change the scene, and cast again, with distances
 * chosen so that a stale answer would give a different number. Together they pin down the rule
 * that a kept answer may stand in for a cast only while ray, filter and scene are all unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/physics/internal/ray_memo.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

using physics_internal::RayFilter;
using physics_internal::RayHit;
using physics_internal::RayMemo;

// Keeps an answer the way a ray cast does: after asking for it.
void Keep(RayMemo& memo, const btVector3& from, const btVector3& to, const RayFilter& filter, const RayMemo::Answer& answer) {
    const RayMemo::Key key(from, to, filter);
    // Find fills in the slot that Keep then needs, so the two calls belong together in this order.
    // If the key is already known, the first answer stays and the new one is dropped.
    std::size_t slot = 0;
    if (memo.Find(key, slot) == nullptr) memo.Keep(key, slot, answer);
}

// Null means the ray is not known. A ray known to hit nothing gives a non-null answer whose found
// is false.
const RayMemo::Answer* Find(RayMemo& memo, const btVector3& from, const btVector3& to, const RayFilter& filter) {
    std::size_t slot = 0;
    return memo.Find(RayMemo::Key(from, to, filter), slot);
}

// Only the fraction is filled in; it is the mark by which the tests tell one answer from another.
RayMemo::Answer HitAt(float fraction) {
    RayMemo::Answer answer{true, {}};
    answer.hit.fraction = fraction;
    return answer;
}

TEST(RayMemo, AnswersOnlyTheVeryRayAndFilterItWasGiven) {
    const btVector3 from(1, 2, 3), to(4, 5, 6);
    const RayFilter filter{0xFFu, false, nullptr};
    RayMemo memo;
    Keep(memo, from, to, filter, HitAt(0.25f));
    const RayMemo::Answer* known = Find(memo, from, to, filter);
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->found);
    EXPECT_EQ(known->hit.fraction, 0.25f);

    // Only a non-null address is needed here, to differ from the nullptr in the kept filter. No
    // BodyRecord lives there, so nothing may read through it.
    const physics_internal::BodyRecord* someBody = reinterpret_cast<const physics_internal::BodyRecord*>(&memo);
    // Each entry departs from the kept ray in one respect, so a failure names the part of the key
    // that was not compared. The first start differs by the smallest step a float can take from 1,
    // about 1.2e-7, which rules out comparing with a tolerance.
    const struct {
        const char* what;
        btVector3 from, to;
        RayFilter filter;
    } others[] = {
        {"start a rounding apart", btVector3(std::nextafter(1.0f, 2.0f), 2, 3), to, filter},
        {"other end", from, btVector3(4, 5, 6.5f), filter},
        {"reversed", to, from, filter},
        {"other layers", from, to, RayFilter{0xFEu, false, nullptr}},
        {"triggers hit", from, to, RayFilter{0xFFu, true, nullptr}},
        {"a body ignored", from, to, RayFilter{0xFFu, false, someBody}},
    };
    for (const auto& other : others) EXPECT_EQ(Find(memo, other.from, other.to, other.filter), nullptr) << other.what;
}

// A batch is answered only as the very same segments in the same order under the same
// filter; it is forgotten with the rest, and not kept while closed.
TEST(RayMemo, AnswersOnlyTheVeryBatchItWasGiven) {
    using physics_internal::RaySegment;
    const RaySegment a{{1, 2, 3}, {4, 5, 6}}, b{{0, 1, 0}, {0, -1, 0}}, c{{-3, 1, 2}, {7, 1, 2}};
    const std::vector<RaySegment> kept = {a, b, c};
    const RayFilter filter{0xFFu, false, nullptr};
    // The miss in the middle shows that found is kept for each segment and that the answers come
    // back in segment order.
    const std::vector<RayMemo::Answer> answers = {HitAt(0.25f), RayMemo::Answer{}, HitAt(0.75f)};
    RayMemo memo;
    memo.KeepBatch(kept, filter, answers);
    const RayMemo::Answer* known = memo.FindBatch(kept, filter);
    ASSERT_NE(known, nullptr);
    for (std::size_t k = 0; k < answers.size(); ++k) {
        EXPECT_EQ(known[k].found, answers[k].found) << k;
        EXPECT_EQ(known[k].hit.fraction, answers[k].hit.fraction) << k;
    }

    const RaySegment aNudged{{1, 2, std::nextafter(3.0f, 4.0f)}, {4, 5, 6}};
    // The shorter batch is a prefix of the kept one, and the kept one is a prefix of the longer,
    // so the number of segments has to count as well as their values.
    const struct {
        const char* what;
        std::vector<RaySegment> segments;
        RayFilter filter;
    } others[] = {
        {"one end a rounding apart", {aNudged, b, c}, filter},
        {"fewer segments", {a, b}, filter},
        {"one more segment", {a, b, c, a}, filter},
        {"another order", {a, c, b}, filter},
        {"other layers", kept, RayFilter{0xFEu, false, nullptr}},
        {"triggers hit", kept, RayFilter{0xFFu, true, nullptr}},
    };
    for (const auto& other : others) EXPECT_EQ(memo.FindBatch(other.segments, other.filter), nullptr) << other.what;

    memo.Forget();
    EXPECT_EQ(memo.FindBatch(kept, filter), nullptr) << "forgotten";
    memo.Close();
    // Keeping while closed is allowed and simply has no effect.
    memo.KeepBatch(kept, filter, answers);
    EXPECT_EQ(memo.FindBatch(kept, filter), nullptr) << "closed";
    memo.Open();
    memo.KeepBatch(std::vector<RaySegment>{a}, filter, answers);
    // Both batches begin with segment a, so finding the second takes more than a match on the
    // first segment.
    memo.KeepBatch(kept, filter, answers);
    EXPECT_NE(memo.FindBatch(kept, filter), nullptr) << "kept beside another";
}

// A world that never steps keeps casting new batches: the latest ones stay answered,
// each with its own answers.
TEST(RayMemo, KeepsTheLatestBatchesOfAWorldThatStandsStill) {
    using physics_internal::RaySegment;
    const RayFilter filter;
    // Each n gives its own x, so no two batches are equal and each needs a place of its own.
    const auto batchOf = [](int n) {
        const float x = static_cast<float>(n);
        return std::vector<RaySegment>{{{x, 1, 0}, {x, -1, 0}}, {{x, 1, 0}, {x + 1, 1, 0}}};
    };
    RayMemo memo;
    constexpr int kBatches = 100;
    for (int n = 0; n < kBatches; ++n) {
        const std::vector<RayMemo::Answer> answers = {HitAt(static_cast<float>(n) / kBatches), RayMemo::Answer{}};
        memo.KeepBatch(batchOf(n), filter, answers);
    }
    // Covers exactly the last kMostBatches batches. That constant must stay below kBatches, or
    // batch 0 would still be held and the final check would fail.
    for (int n = kBatches - static_cast<int>(RayMemo::kMostBatches); n < kBatches; ++n) {
        const RayMemo::Answer* known = memo.FindBatch(batchOf(n), filter);
        ASSERT_NE(known, nullptr) << n;
        EXPECT_TRUE(known[0].found) << n;
        // Exact comparison is right here, since the same division produced the kept value.
        EXPECT_EQ(known[0].hit.fraction, static_cast<float>(n) / kBatches) << n;
        EXPECT_FALSE(known[1].found) << n;
    }
    EXPECT_EQ(memo.FindBatch(batchOf(0), filter), nullptr) << "the oldest gave way";
}

// A batch cast again after a step sees where the step left things, not the kept answers.
TEST(RayMemo, BatchesCastAgainAfterAStepSeeWhatMoved) {
    World world;
    Scene& s = world.activeScene();
    GameObject& crate = s.CreateGameObject("Crate");
    crate.transform().SetPosition({6, 0, 0});
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    body.useGravity = false;
    crate.AddComponent<BoxCollider>().size = {1, 1, 1};
    world.Tick(kStep);
    PhysicsWorld& physics = PhysicsWorld::Of(s);
    // The first and third rays meet the crate's near face at 6 - 0.5 = 5.5, the third because 0.2
    // is within its half height of 0.5. The second points away and misses.
    const std::vector<PhysicsWorld::Ray> rays = {{{0, 0, 0}, {1, 0, 0}, 20}, {{0, 0, 0}, {-1, 0, 0}, 20}, {{0, 0.2f, 0}, {1, 0, 0}, 20}};
    std::vector<RaycastHit> hits(rays.size());
    for (int pass = 0; pass < 2; ++pass) {  // the second from what was kept
        // The return value counts the hits, while hits has one entry per ray in the order of the
        // rays; a miss leaves a null collider in its entry.
        ASSERT_EQ(physics.RaycastEach(rays, hits), 2);
        EXPECT_NEAR(hits[0].distance, 5.5f, 1e-4f);
        EXPECT_EQ(hits[1].collider, nullptr);
        EXPECT_NEAR(hits[2].distance, 5.5f, 1e-4f);
    }
    // 50 m/s over one 0.02 s step carries the crate 1 m, from 6 to 7, so its near face moves from
    // 5.5 to 6.5. A kept answer would still say 5.5.
    body.SetVelocity({50, 0, 0});
    world.Tick(kStep);
    ASSERT_EQ(physics.RaycastEach(rays, hits), 2);
    EXPECT_NEAR(hits[0].distance, 6.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 6.5f, 1e-3f);
}

TEST(RayMemo, ForgetsOnRequestAndKeepsNothingWhileClosed) {
    const btVector3 from(0, 1, 0), to(0, -1, 0);
    const RayFilter filter;
    RayMemo memo;
    Keep(memo, from, to, filter, RayMemo::Answer{});
    ASSERT_NE(Find(memo, from, to, filter), nullptr) << "a miss is an answer too";
    memo.Forget();
    EXPECT_EQ(Find(memo, from, to, filter), nullptr);
    memo.Close();
    Keep(memo, from, to, filter, HitAt(0.5f));
    EXPECT_EQ(Find(memo, from, to, filter), nullptr);
    memo.Open();
    // The same ray whose answer was dropped while closed can be kept once the memo is open again.
    Keep(memo, from, to, filter, HitAt(0.5f));
    EXPECT_NE(Find(memo, from, to, filter), nullptr);
}

TEST(RayMemo, KeepsEveryAnswerAsItGrows) {
    RayMemo memo;
    const RayFilter filter;
    constexpr int kRays = 1000;
    // Lays the rays on a grid 37 wide so that all starts differ: ray 38 starts at (1, 1, 1) and
    // ray 999 at (0, 1, 27).
    const auto ray = [](int i) { return btVector3(static_cast<float>(i % 37), 1, static_cast<float>(i / 37)); };
    for (int i = 0; i < kRays; ++i) Keep(memo, ray(i), ray(i) + btVector3(0, -2, 0), filter, HitAt(static_cast<float>(i) / kRays));
    // Reads back only after the last answer is in, so an entry lost or mixed up at any stage of
    // growth shows. Unlike old batches, none of these single answers may give way.
    for (int i = 0; i < kRays; ++i) {
        const RayMemo::Answer* known = Find(memo, ray(i), ray(i) + btVector3(0, -2, 0), filter);
        ASSERT_NE(known, nullptr) << i;
        EXPECT_EQ(known->hit.fraction, static_cast<float>(i) / kRays) << i;
    }
}

// A ray cast again between steps must see every change the world has taken in since it
// was first cast: the answers kept for repeats may not outlive them.
TEST(RayMemo, RepeatedRaysSeeWhatChangedSinceTheirFirstCast) {
    struct Case {
        const char* what;
        std::function<void(World&, GameObject& wall, Rigidbody& mover)> change;
        float distanceAfter;  // m; negative: no hit
    };
    // The wall's near face starts at 5 - 0.5 = 4.5. The first two changes must show in the very
    // next cast, with no tick between; the others are followed by a tick or by Prepare before the
    // ray is cast again.
    const Case cases[] = {
        {"a new collider in front", [](World& w, GameObject&, Rigidbody&) { StaticBox(w.activeScene(), "Near", {2, 0, 0}, {0.5f, 1, 1}); }, 1.75f},
        {"the wall's collider disabled", [](World&, GameObject& wall, Rigidbody&) { wall.GetComponent<BoxCollider>()->SetEnabled(false); }, -1},
        {"the wall destroyed, a frame on", [](World& w, GameObject& wall, Rigidbody&) { Destroy(wall); w.Tick(0.001f); }, -1},
        {"the wall on an unseen layer, prepared",
         [](World& w, GameObject& wall, Rigidbody&) {
             // Layer 2 is left out of the default mask that the ray below uses, so the wall should
             // vanish from it. Prepare takes the new layer in without moving time on.
             wall.SetLayer(2);
             PhysicsWorld::Of(w.activeScene()).Prepare();
         },
         -1},
        {"the wall moved, a step on",
         [](World& w, GameObject& wall, Rigidbody&) {
             // The near face is now at 8 - 0.5 = 7.5.
             wall.transform().SetPosition({8, 0, 0});
             w.Tick(kStep);
         },
         7.5f},
        {"the wall widened, a step on",
         [](World& w, GameObject& wall, Rigidbody&) {
             // The centre stays at 5 and the half width grows to 1.5, which brings the near face
             // to 3.5.
             wall.GetComponent<BoxCollider>()->size = {3, 1, 1};
             w.Tick(kStep);
         },
         3.5f},
        {"a body carried into the ray by a step",
         [](World& w, GameObject&, Rigidbody& mover) {
             mover.SetVelocity({0, -50, 0});  // from 1 m above the ray, 1 m a step
             w.Tick(kStep);
         },
         2.5f},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world, so no change carries over into the next.
        World world;
        Scene& s = world.activeScene();
        GameObject& wall = StaticBox(s, "Wall", {5, 0, 0}, {1, 1, 1});
        // Its underside is at 1 - 0.25 = 0.75, clear of the ray at y = 0. Only the last case
        // brings it down into the ray, where its near face is at 2.5.
        Rigidbody& mover = BoxBody(s, "Mover", {3, 1, 0}, {1, 0.5f, 1});
        mover.useGravity = false;
        world.Tick(kStep);
        RaycastHit hit;
        // The first cast gives the memo an answer to keep and the second may be served from it;
        // both must agree before the change is made.
        for (int repeat = 0; repeat < 2; ++repeat) {
            ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, hit)) << c.what;
            ASSERT_NEAR(hit.distance, 4.5f, 1e-4f) << c.what;
        }
        c.change(world, wall, mover);
        // Must be exactly the ray cast above, since any other would miss the kept answer and prove
        // nothing.
        const bool found = Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, hit);
        if (c.distanceAfter < 0) {
            EXPECT_FALSE(found) << c.what;
        } else {
            ASSERT_TRUE(found) << c.what;
            EXPECT_NEAR(hit.distance, c.distanceAfter, 1e-3f) << c.what;
        }
    }
}

// The poses of a body's parts are worked out once for the rays cast between two steps;
// a ray first cast after a step must find the parts where that step left them.
TEST(RayMemo, RaysAfterAStepSeeTheBodysPartsWhereTheStepLeftThem) {
    struct Case {
        const char* what;
        std::function<void(Rigidbody& car, GameObject& nose)> change;
        float distanceAfter;  // m, of the ray along x at the nose's height
    };
    const Case cases[] = {
        {"the body carried on", [](Rigidbody& car, GameObject&) { car.SetVelocity({50, 0, 0}); }, 6.5f},
        {"the part moved on the body", [](Rigidbody&, GameObject& nose) { nose.transform().SetLocalPosition({-2, 0.5f, 0}); }, 3.5f},
    };
    for (const Case& c : cases) {
        World world;
        Scene& s = world.activeScene();
        GameObject& root = s.CreateGameObject("Car");
        root.transform().SetPosition({6, 0, 0});
        Rigidbody& car = root.AddComponent<Rigidbody>();
        car.useGravity = false;
        GameObject& body = s.CreateGameObject("Body", &root.transform());
        body.AddComponent<BoxCollider>().size = {2, 0.5f, 2};
        GameObject& nose = s.CreateGameObject("Nose", &root.transform());
        // The nose spans y from 0.25 to 0.75, and the body part reaches up only to 0.25, so a ray
        // at 0.5 meets the nose alone, at 6 - 0.5 = 5.5.
        nose.transform().SetLocalPosition({0, 0.5f, 0});
        nose.AddComponent<BoxCollider>().size = {1, 0.5f, 1};
        world.Tick(kStep);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {1, 0, 0}, 20, hit)) << c.what;
        ASSERT_NEAR(hit.distance, 5.5f, 1e-4f) << c.what;
        c.change(car, nose);
        // Either change shows only through this step: the velocity carries the car 1 m, putting
        // the nose's face at 6.5, and the local offset of -2 puts it at 3.5.
        world.Tick(kStep);
        // Another ray than before, so that no kept answer stands in for it.
        ASSERT_TRUE(Physics::Raycast({0, 0.55f, 0}, {1, 0, 0}, 20, hit)) << c.what;
        EXPECT_NEAR(hit.distance, c.distanceAfter, 1e-3f) << c.what;
        EXPECT_EQ(hit.collider, nose.GetComponent<Collider>()) << c.what;
    }
}

}  // namespace
}  // namespace engine::test

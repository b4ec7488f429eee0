/*
 * Answers ray queries for one scene and passes stepping and gravity on to the implementation. A
 * query normalises its direction, limits its length, has the implementation prepare for queries,
 * casts a segment between two end points and converts the fractions it gets back into distances.
 * Single, batched and collecting casts share the same filter and conversion, so they agree on
 * triggers and units.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/math/vector_math.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/internal/ray_memo.h"
#include "engine/physics/internal/ray_queries.h"

namespace engine {
namespace {

using physics_internal::RayFilter;
using physics_internal::RayHit;

// An explicit Collide, or any value other than UseGlobal, overrides the world's queriesHitTriggers
// setting.
RayFilter MakeFilter(const physics_internal::PhysicsWorldImpl& impl, uint32_t layerMask, QueryTriggerInteraction triggers) {
    RayFilter filter;
    filter.layerMask = layerMask;
    filter.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && impl.settings().queriesHitTriggers);
    return filter;
}

// The length must be the one the segment was cast with, since the hit is stored as a fraction of
// it: 0.25 on a 40 m ray gives a distance of 10 m.
void Fill(const RayHit& in, float length, RaycastHit& out) {
    out.point = physics_internal::ToVec(in.point);
    out.normal = physics_internal::ToVec(in.normal);
    out.distance = in.fraction * length;
    out.collider = in.collider->collider;
    out.triangleIndex = in.triangleIndex;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<physics_internal::PhysicsWorldImpl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::SetGravity(Vec3 g) { impl_->SetGravity(g); }

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

void PhysicsWorld::Prepare() { impl_->PrepareAll(); }

bool PhysicsWorld::AnyBodyNear(Vec3 start, Vec3 end, const Rigidbody* except) {
    impl_->PrepareQueries();
    return impl_->AnyBodyNear(physics_internal::ToBt(start), physics_internal::ToBt(end), except);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                           QueryTriggerInteraction triggers) {
    // Reset before the early returns, so a miss never leaves an old hit behind.
    hit = RaycastHit{};
    const Vec3 dir = Normalized(direction);
    const float length = std::min(maxDistance, kRayInfinity);
    // Written as a negation so that a NaN length is rejected along with zero and negative ones.
    if (dir == Vec3(0) || !(length > 0)) return false;
    impl_->PrepareQueries();
    RayHit found;
    const btVector3 from = physics_internal::ToBt(origin);
    if (!physics_internal::CastRay(impl_->dynamics(), from, physics_internal::ToBt(origin + dir * length), MakeFilter(*impl_, layerMask, triggers),
                                   found))
        return false;
    Fill(found, length, hit);
    return true;
}

// Each answer lands at its ray's own index and the return value counts the hits. The hits span
// must be at least as long as rays, because an entry is written for every ray, even a skipped or
// missing one.
int PhysicsWorld::RaycastEach(std::span<const Ray> rays, std::span<RaycastHit> hits, uint32_t layerMask, QueryTriggerInteraction triggers,
                              const Rigidbody* lookThrough) {
    impl_->PrepareQueries();
    const RayFilter filter = MakeFilter(*impl_, layerMask, triggers);
    // A handful at a time, so that no batch needs memory of its own; as many as the memo
    // keeps together.
    constexpr std::size_t kBatch = physics_internal::RayMemo::kMostRaysInBatch;
    int count = 0;
    for (std::size_t first = 0; first < rays.size(); first += kBatch) {
        physics_internal::RaySegment segments[kBatch];
        std::size_t indices[kBatch];
        float lengths[kBatch];
        std::size_t n = 0;
        for (std::size_t k = first; k < std::min(rays.size(), first + kBatch); ++k) {
            hits[k] = RaycastHit{};
            const Vec3 dir = Normalized(rays[k].direction);
            const float length = std::min(rays[k].maxDistance, kRayInfinity);
            // Skipped rays take no slot, so the segments stay packed. If the second of three rays
            // has no direction, n ends at 2 and indices holds 0 and 2.
            if (dir == Vec3(0) || !(length > 0)) continue;
            const Vec3& origin = rays[k].origin;
            segments[n] = {physics_internal::ToBt(origin), physics_internal::ToBt(origin + dir * length)};
            indices[n] = k;
            lengths[n] = length;
            ++n;
        }
        bool found[kBatch];
        RayHit answers[kBatch];
        physics_internal::CastRays(impl_->dynamics(), std::span(segments, n), filter, found, answers, lookThrough);
        for (std::size_t k = 0; k < n; ++k) {
            if (!found[k]) continue;
            // Maps the packed slot back to the caller's ray: in that example answers[1] fills
            // hits[2].
            Fill(answers[k], lengths[k], hits[indices[k]]);
            ++count;
        }
    }
    return count;
}

bool PhysicsWorld::Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Raycast normalises the difference and scales it by the distance, which leads back to the end
    // point. Equal points give a zero length and so no hit.
    return Raycast(start, end - start, Distance(start, end), hit, layerMask, triggers);
}

int PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out, uint32_t layerMask,
                             QueryTriggerInteraction triggers) {
    // Emptied first, so a rejected ray also returns an empty list rather than earlier results.
    out.clear();
    const Vec3 dir = Normalized(direction);
    const float length = std::min(maxDistance, kRayInfinity);
    if (dir == Vec3(0) || !(length > 0)) return 0;
    impl_->PrepareQueries();
    std::vector<RayHit> found;
    physics_internal::CastRayAll(impl_->dynamics(), physics_internal::ToBt(origin), physics_internal::ToBt(origin + dir * length),
                                 MakeFilter(*impl_, layerMask, triggers), found);
    out.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) Fill(found[i], length, out[i]);
    return static_cast<int>(out.size());
}

}  // namespace engine

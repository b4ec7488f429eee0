#include "engine/physics/internal/ray_queries.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

namespace engine::physics_internal {

ColliderRecord* ResolveCollider(const btCollisionObject* object, int childIndex) {
    const ObjectInfo* info = InfoOf(object);
    if (info == nullptr) return nullptr;
    if (info->collider != nullptr) return info->collider;
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    const int count = compound->getNumChildShapes();
    if (count == 0) return nullptr;
    if (childIndex < 0 || childIndex >= count) childIndex = 0;
    return RecordOf(compound->getChildShape(childIndex));
}

namespace {

// Shared filtering of both callbacks.
class FilteredRay : public btCollisionWorld::RayResultCallback {
public:
    FilteredRay(const btVector3& from, const btVector3& to, const RayFilter& filter) : from_(from), to_(to), filter_(filter) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (info == nullptr) return false;
        if (info->trigger && !filter_.hitTriggers) return false;
        if (filter_.ignoreBody != nullptr && info->owner == filter_.ignoreBody) return false;
        return (info->layerBits & filter_.layerMask) != 0;
    }

protected:
    // Fills hit and returns true when the result passes the per-collider filter.
    bool Accept(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, RayHit& hit) const {
        const btCollisionObject* object = r.m_collisionObject;
        const ObjectInfo* info = InfoOf(object);
        const bool compound = info->collider == nullptr;
        const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* rec = ResolveCollider(object, compound ? part : 0);
        if (rec == nullptr || rec->collider == nullptr) return false;
        if (((1u << rec->layer) & filter_.layerMask) == 0) return false;
        if (rec->trigger && !filter_.hitTriggers) return false;
        // A ray that starts inside a solid reports it at distance zero: such hits are
        // dropped, as a ray from inside a shape sees out of it.
        if (r.m_hitFraction <= 0 && rec->built.shape->isConvex()) return false;
        hit.fraction = r.m_hitFraction;
        hit.normal = normalInWorldSpace ? r.m_hitNormalLocal : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal.normalize();
        hit.point = from_.lerp(to_, r.m_hitFraction);
        hit.collider = rec;
        hit.triangleIndex = compound ? -1 : part;
        return true;
    }

    btVector3 from_;
    btVector3 to_;
    const RayFilter& filter_;
};

class ClosestRay final : public FilteredRay {
public:
    using FilteredRay::FilteredRay;
    RayHit best;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RayHit candidate;
        if (!Accept(r, normalInWorldSpace, candidate)) return m_closestHitFraction;
        best = candidate;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

class AllRays final : public FilteredRay {
public:
    AllRays(const btVector3& from, const btVector3& to, const RayFilter& filter, std::vector<RayHit>& out)
        : FilteredRay(from, to, filter), out_(out) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RayHit candidate;
        if (Accept(r, normalInWorldSpace, candidate)) {
            out_.push_back(candidate);
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;  // keep going to the end of the ray
    }

private:
    std::vector<RayHit>& out_;
};

}  // namespace

bool CastRay(const btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter, RayHit& hit) {
    ClosestRay ray(from, to, filter);
    world.rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    hit = ray.best;
    return true;
}

void CastRayAll(const btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
                std::vector<RayHit>& out) {
    const std::size_t first = out.size();
    AllRays ray(from, to, filter, out);
    world.rayTest(from, to, ray);
    // Ties (two colliders at one distance) keep the order of their creation serials.
    std::stable_sort(out.begin() + static_cast<long>(first), out.end(), [](const RayHit& a, const RayHit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->serial < b.collider->serial;
    });
}

}  // namespace engine::physics_internal

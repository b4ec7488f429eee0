#include "engine/physics/internal/ray_queries.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>
#include <typeinfo>

#include "engine/physics/internal/indexed_dynamics_world.h"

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

    bool needsCollision(btBroadphaseProxy* proxy) const final {  // final: rays call it without the virtual hop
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

// The ray against every object whose bounds it crosses, as the back end's own ray test
// does, except that boxes and spheres, and bodies built only of them, are tested in
// closed form. The back end's general convex cast costs about a microsecond a shape, and
// racers' sensor rays meet several such shapes each (their own body, which they start
// inside, among them).
class WorldRay final : public btBroadphaseRayCallback {
public:
    // epoch: of the world as it stands, for the poses of bodies' parts; 0 while it moves.
    WorldRay(const btVector3& from, const btVector3& to, FilteredRay& result, RayCandidates& candidates,
             uint64_t epoch)
        : from_(from), to_(to), result_(result), candidates_(candidates), epoch_(epoch) {}

    // Works out what the slab test of bounds needs (the back end's broadphase walk too);
    // most rays never need it (they start inside the bounds they cross).
    void PrepareSlabs() {
        if (slabsReady_) return;
        slabsReady_ = true;
        btVector3 dir = to_ - from_;
        dir.normalize();
        for (int k = 0; k < 3; ++k) {
            m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0 ? 1u : 0u;
        }
        m_lambda_max = dir.dot(to_ - from_);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kRayIndexed) return true;  // tested through the index already
        return Test(object, candidates_.HeightFieldOf(object));
    }

    static constexpr std::size_t kNoSlot = SIZE_MAX;

    // The entry's objects, if the ray crosses its bounds min..max; false once nothing can
    // come nearer than the nearest hit.
    bool Cross(const RayCandidates::Entry& entry, const btVector3& min, const btVector3& max) {
        // A ray from inside the bounds (a sensor's, in its own racer's and the ground's)
        // crosses them.
        const bool inside = from_.x() > min.x() && from_.x() < max.x() && from_.y() > min.y() && from_.y() < max.y() &&
                            from_.z() > min.z() && from_.z() < max.z();
        if (!inside) {
            PrepareSlabs();
            const btVector3 bounds[2] = {min, max};
            btScalar enter = 0;
            if (!btRayAabb2(from_, m_rayDirectionInverse, m_signs, bounds, enter, 0, m_lambda_max)) return true;
        }
        return Test(entry.object, entry.heightField, entry.slot);
    }

    // False once nothing can come nearer than the nearest hit. slot: the object's place
    // in the candidates' part poses, if it has one.
    bool Test(btCollisionObject* object, const HeightFieldRay* heightField, std::size_t slot = kNoSlot) {
        if (result_.m_closestHitFraction == btScalar(0)) return false;
        if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (heightField != nullptr)
            heightField->Cast(from_, to_, result_);
        else if (PosesKept(slot) || AllSimple(shape))  // poses are kept only for bodies of boxes and spheres
            TestSimple(object, shape, pose, slot);
        else
            btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), from_), btTransform(btMatrix3x3::getIdentity(), to_), object,
                                            shape, pose, result_);
        return true;
    }

private:
    static bool IsSimple(const btCollisionShape* shape) {
        const int type = shape->getShapeType();
        return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
    }

    bool PosesKept(std::size_t slot) const { return epoch_ != 0 && slot != kNoSlot && candidates_.PartPoses(slot, epoch_) != nullptr; }

    static bool AllSimple(const btCollisionShape* shape) {
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return IsSimple(shape);
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int k = 0; k < compound->getNumChildShapes(); ++k)
            if (!IsSimple(compound->getChildShape(k))) return false;
        return true;
    }

    // The boxes and spheres of object: their poses are worked out once for all the rays
    // cast while the world stands still (a racer's sensors meet the same bodies again
    // and again), otherwise for this ray alone.
    void TestSimple(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose, std::size_t slot) {
        const bool compound = shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE;
        const auto* parts = compound ? static_cast<const btCompoundShape*>(shape) : nullptr;
        const std::size_t count = compound ? static_cast<std::size_t>(parts->getNumChildShapes()) : 1;
        if (epoch_ == 0 || slot == kNoSlot) {
            scratch_.clear();
            PosesOf(shape, pose, scratch_);
            TestParts(object, shape, scratch_);
            return;
        }
        std::vector<RayCandidates::PartPose>* poses = candidates_.PartPoses(slot, epoch_);
        if (poses == nullptr || poses->size() != count) {
            poses = &candidates_.NewPartPoses(slot, epoch_);
            PosesOf(shape, pose, *poses);
        }
        TestParts(object, shape, *poses);
    }

    static void PosesOf(const btCollisionShape* shape, const btTransform& pose, std::vector<RayCandidates::PartPose>& out) {
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
            out.push_back({pose, pose.inverse()});
            return;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int k = 0; k < compound->getNumChildShapes(); ++k) {
            const btTransform part = pose * compound->getChildTransform(k);
            out.push_back({part, part.inverse()});
        }
    }

    void TestParts(const btCollisionObject* object, const btCollisionShape* shape, const std::vector<RayCandidates::PartPose>& poses) {
        if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
            TestPart(object, shape, poses[0], -1);
            return;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int k = 0; k < compound->getNumChildShapes(); ++k) TestPart(object, compound->getChildShape(k), poses[static_cast<std::size_t>(k)], k);
    }

    void TestPart(const btCollisionObject* object, const btCollisionShape* shape, const RayCandidates::PartPose& part, int child) {
        btScalar fraction = 0;
        btVector3 normal;
        const bool hit = shape->getShapeType() == BOX_SHAPE_PROXYTYPE
                             ? RayBox(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), part, fraction, normal)
                             : RaySphere(static_cast<const btSphereShape*>(shape)->getRadius(), part.pose.getOrigin(), fraction, normal);
        if (!hit || fraction >= result_.m_closestHitFraction) return;
        // Children of a body are told apart the way the back end does: part -1, index = child.
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult result(object, child >= 0 ? &info : nullptr, normal, fraction);
        result_.addSingleResult(result, true);
    }

    // Entry into the box (half extents, at pose) along from → to; a ray that starts inside
    // sees out of it and hits nothing.
    bool RayBox(const btVector3& half, const RayCandidates::PartPose& part, btScalar& fraction, btVector3& normal) const {
        const btTransform& pose = part.pose;
        const btTransform& inverse = part.inverse;
        const btVector3 o = inverse * from_;
        // A racer's sensor rays start inside its own body: no need to go on.
        if (btFabs(o.x()) <= half.x() && btFabs(o.y()) <= half.y() && btFabs(o.z()) <= half.z()) return false;
        const btVector3 d = inverse.getBasis() * (to_ - from_);
        btScalar enter = -BT_LARGE_FLOAT;
        btScalar leave = BT_LARGE_FLOAT;
        int axis = -1;
        btScalar side = 0;
        for (int k = 0; k < 3; ++k) {
            if (btFabs(d[k]) < SIMD_EPSILON) {
                if (btFabs(o[k]) > half[k]) return false;
                continue;
            }
            btScalar t1 = (-half[k] - o[k]) / d[k];
            btScalar t2 = (half[k] - o[k]) / d[k];
            btScalar s = -1;  // the face the ray enters through: -half
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            if (t1 > enter) {
                enter = t1;
                axis = k;
                side = s;
            }
            leave = std::min(leave, t2);
            if (enter > leave) return false;
        }
        if (axis < 0 || enter <= 0 || enter > 1) return false;
        btVector3 local(0, 0, 0);
        local[axis] = side;
        fraction = enter;
        normal = pose.getBasis() * local;
        return true;
    }

    bool RaySphere(btScalar radius, const btVector3& centre, btScalar& fraction, btVector3& normal) const {
        const btVector3 d = to_ - from_;
        const btVector3 m = from_ - centre;
        const btScalar a = d.dot(d);
        const btScalar b = m.dot(d);
        const btScalar c = m.dot(m) - radius * radius;
        if (c <= 0 || a <= 0) return false;  // starts inside (or no ray)
        const btScalar disc = b * b - a * c;
        if (disc < 0 || b >= 0) return false;
        const btScalar t = (-b - btSqrt(disc)) / a;
        if (t > 1) return false;
        fraction = t;
        normal = (m + d * t).normalized();
        return true;
    }

    btVector3 from_;
    btVector3 to_;
    FilteredRay& result_;
    RayCandidates& candidates_;
    uint64_t epoch_;
    bool slabsReady_ = false;
    std::vector<RayCandidates::PartPose> scratch_;
};

// Up to this many objects a ray checks the bounds of each in turn instead of walking the
// broadphase tree. A track's terrain and edge walls span the whole map, so every node of
// the tree above them does too and a ray visits nearly the whole tree.
constexpr std::size_t kMostObjectsToScan = 256;

// The ray against each entry in turn; the segment's own box rules out most objects (those
// away from the ray) with a few comparisons, before the exact test of the ray against
// their bounds.
void Scan(const std::vector<RayCandidates::Entry>& entries, const btVector3& from, const btVector3& to, WorldRay& ray) {
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    const btVector3* min;
    const btVector3* max;
    for (const RayCandidates::Entry& entry : entries)
        if (entry.Meets(low, high, min, max) && !ray.Cross(entry, *min, *max)) return;
}

IndexedDynamicsWorld* Indexed(btCollisionWorld& world) {
    return typeid(world) == typeid(IndexedDynamicsWorld) ? &static_cast<IndexedDynamicsWorld&>(world) : nullptr;
}

// The lists of objects the world's rays look at, brought up to date.
RayCandidates& Candidates(IndexedDynamicsWorld& world) {
    RayCandidates& candidates = world.rayCandidates;
    candidates.Refresh(world.getCollisionObjectArray(), world.staticTriggers, world.objectsVersion(), world.staticMeshes.version());
    return candidates;
}

// The static meshes first: a near hit there lets the rest stop early. entries: the
// objects to scan, all those whose bounds may meet the segment among them.
void CastAmong(IndexedDynamicsWorld& world, const std::vector<RayCandidates::Entry>& entries, const btVector3& from, const btVector3& to,
               FilteredRay& result) {
    world.staticMeshes.Raycast(from, to, result);
    WorldRay ray(from, to, result, world.rayCandidates, world.rayMemo.open() ? world.rayMemo.epoch() : 0);
    Scan(entries, from, to, ray);
}

void Cast(btCollisionWorld& world, const btVector3& from, const btVector3& to, bool hitTriggers, FilteredRay& result) {
    IndexedDynamicsWorld* indexed = Indexed(world);
    if (indexed == nullptr) {
        world.rayTest(from, to, result);  // a world without the engine's index
        return;
    }
    RayCandidates& candidates = Candidates(*indexed);
    const std::vector<RayCandidates::Entry>& entries = hitTriggers ? candidates.all() : candidates.solids();
    if (entries.size() <= kMostObjectsToScan) {
        CastAmong(*indexed, entries, from, to, result);
        return;
    }
    indexed->staticMeshes.Raycast(from, to, result);
    WorldRay ray(from, to, result, candidates, indexed->rayMemo.open() ? indexed->rayMemo.epoch() : 0);
    ray.PrepareSlabs();
    world.getBroadphase()->rayTest(from, to, ray);
    // The static trigger boxes are kept out of the broad phase.
    if (hitTriggers) Scan(candidates.staticTriggers(), from, to, ray);
}

// The nearest hit of one segment, from the memo when it knows it; cast(ClosestRay&)
// finds it otherwise.
template <class CastFn>
bool Nearest(RayMemo* memo, const btVector3& from, const btVector3& to, const RayFilter& filter, RayHit& hit, CastFn&& cast) {
    const bool remember = memo != nullptr && memo->open();
    std::size_t slot = 0;
    if (remember) {
        const RayMemo::Key key(from, to, filter);
        if (const RayMemo::Answer* known = memo->Find(key, slot)) {
            if (known->found) hit = known->hit;
            return known->found;
        }
    }
    ClosestRay ray(from, to, filter);
    cast(ray);
    if (remember) memo->Keep(RayMemo::Key(from, to, filter), slot, RayMemo::Answer{ray.hasHit(), ray.best});
    if (!ray.hasHit()) return false;
    hit = ray.best;
    return true;
}

// The record of body if object is its, else null.
const BodyRecord* RecordIfOf(const btCollisionObject* object, const Rigidbody& body) {
    const ObjectInfo* info = InfoOf(object);
    return info != nullptr && info->owner != nullptr && info->owner->rb == &body ? info->owner : nullptr;
}

}  // namespace

bool CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter, RayHit& hit) {
    IndexedDynamicsWorld* indexed = Indexed(world);
    return Nearest(indexed != nullptr ? &indexed->rayMemo : nullptr, from, to, filter, hit,
                   [&](ClosestRay& ray) { Cast(world, from, to, filter.hitTriggers, ray); });
}

void CastRays(btCollisionWorld& world, std::span<const RaySegment> segments, const RayFilter& given, std::span<bool> found,
              std::span<RayHit> hits, const Rigidbody* lookThrough) {
    RayFilter filter = given;
    IndexedDynamicsWorld* indexed = Indexed(world);
    const std::vector<RayCandidates::Entry>* entries = nullptr;
    if (indexed != nullptr) {
        RayCandidates& candidates = Candidates(*indexed);
        entries = filter.hitTriggers ? &candidates.all() : &candidates.solids();
    }
    // The lists hold every body, beside few other objects on a track.
    if (lookThrough != nullptr && filter.ignoreBody == nullptr) {
        if (entries != nullptr) {
            for (std::size_t k = 0; k < entries->size() && filter.ignoreBody == nullptr; ++k)
                filter.ignoreBody = RecordIfOf((*entries)[k].object, *lookThrough);
        } else {
            const btCollisionObjectArray& objects = world.getCollisionObjectArray();
            for (int k = 0; k < objects.size() && filter.ignoreBody == nullptr; ++k) filter.ignoreBody = RecordIfOf(objects[k], *lookThrough);
        }
    }
    if (entries == nullptr || entries->size() > kMostObjectsToScan) {
        for (std::size_t k = 0; k < segments.size(); ++k) found[k] = CastRay(world, segments[k].from, segments[k].to, filter, hits[k]);
        return;
    }
    // A batch the memo can keep is kept whole; a longer one ray by ray.
    RayMemo& memo = indexed->rayMemo;
    const bool whole = memo.open() && segments.size() <= RayMemo::kMostRaysInBatch;
    if (whole)
        if (const RayMemo::Answer* known = memo.FindBatch(segments, filter)) {
            for (std::size_t k = 0; k < segments.size(); ++k) {
                found[k] = known[k].found;
                if (found[k]) hits[k] = known[k].hit;
            }
            return;
        }
    // The objects near any of the segments.
    btVector3 low = segments.empty() ? btVector3(0, 0, 0) : segments[0].from;
    btVector3 high = low;
    for (const RaySegment& s : segments) {
        low.setMin(s.from);
        low.setMin(s.to);
        high.setMax(s.from);
        high.setMax(s.to);
    }
    const std::vector<RayCandidates::Entry>& near = indexed->rayCandidates.Near(*entries, low, high);
    std::array<RayMemo::Answer, RayMemo::kMostRaysInBatch> answers;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const btVector3& from = segments[k].from;
        const btVector3& to = segments[k].to;
        const auto cast = [&](ClosestRay& ray) { CastAmong(*indexed, near, from, to, ray); };
        if (!whole) {
            found[k] = Nearest(&memo, from, to, filter, hits[k], cast);
            continue;
        }
        ClosestRay ray(from, to, filter);
        cast(ray);
        answers[k] = RayMemo::Answer{ray.hasHit(), ray.best};
        found[k] = ray.hasHit();
        if (found[k]) hits[k] = ray.best;
    }
    if (whole) memo.KeepBatch(segments, filter, std::span(answers.data(), segments.size()));
}

void CastRayAll(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
                std::vector<RayHit>& out) {
    const std::size_t first = out.size();
    AllRays ray(from, to, filter, out);
    Cast(world, from, to, filter.hitTriggers, ray);
    // Ties (two colliders at one distance) keep the order of their creation serials.
    std::stable_sort(out.begin() + static_cast<long>(first), out.end(), [](const RayHit& a, const RayHit& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->serial < b.collider->serial;
    });
}

}  // namespace engine::physics_internal

#include "engine/physics/internal/static_contact_gate.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

// The back end keeps which version of the compound a pair's sub-tests were made for
// behind protected access; a derived type may name it.
struct RevisionOf : btCompoundCollisionAlgorithm {
    static int Of(const btCompoundCollisionAlgorithm& a) { return a.*(&RevisionOf::m_compoundShapeRevision); }
};

// Bit for bit: bounds worked out for one pose hold for that pose only.
bool SamePose(const btTransform& a, const btTransform& b) {
    const auto same = [](const btVector3& x, const btVector3& y) {
        return std::bit_cast<uint32_t>(x.x()) == std::bit_cast<uint32_t>(y.x()) &&
               std::bit_cast<uint32_t>(x.y()) == std::bit_cast<uint32_t>(y.y()) &&
               std::bit_cast<uint32_t>(x.z()) == std::bit_cast<uint32_t>(y.z());
    };
    const btMatrix3x3& p = a.getBasis();
    const btMatrix3x3& q = b.getBasis();
    return same(a.getOrigin(), b.getOrigin()) && same(p[0], q[0]) && same(p[1], q[1]) && same(p[2], q[2]);
}

// Each part's bounds as the compound test works them out (its pose in the world, the
// part's own margin), once per pose of the body; the pose is compared once per pass.
const std::vector<std::array<btVector3, 2>>& PartBounds(BodyRecord& body, const btCollisionObject& object,
                                                         const btCompoundShape& compound, uint64_t pass) {
    const btTransform& pose = object.getWorldTransform();
    const int revision = compound.getUpdateRevision();
    const auto count = static_cast<std::size_t>(compound.getNumChildShapes());
    if (body.partBoundsRevision == revision && body.partBounds.size() == count &&
        (body.partBoundsPass == pass || SamePose(body.partBoundsPose, pose))) {
        body.partBoundsPass = pass;
        return body.partBounds;
    }
    body.partBoundsPass = pass;
    body.partBounds.resize(count);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        auto& bounds = body.partBounds[static_cast<std::size_t>(i)];
        compound.getChildShape(i)->getAabb(pose * compound.getChildTransform(i), bounds[0], bounds[1]);
    }
    body.partBoundsPose = pose;
    body.partBoundsRevision = revision;
    return body.partBounds;
}

// The mesh's bounds in the world, once per pose and shape of it; the pose and shape are
// compared once per pass.
void MeshBounds(const btCollisionObject& object, uint64_t pass, btVector3& lo, btVector3& hi) {
    const ObjectInfo* info = InfoOf(&object);
    ColliderRecord* rec = info != nullptr ? info->collider : nullptr;
    const btCollisionShape* shape = object.getCollisionShape();
    if (rec == nullptr) {
        shape->getAabb(object.getWorldTransform(), lo, hi);
        return;
    }
    if (rec->boundsPass != pass && (rec->boundsShape != shape || !SamePose(rec->boundsPose, object.getWorldTransform()))) {
        shape->getAabb(object.getWorldTransform(), rec->boundsLo, rec->boundsHi);
        rec->boundsShape = shape;
        rec->boundsPose = object.getWorldTransform();
    }
    rec->boundsPass = pass;
    lo = rec->boundsLo;
    hi = rec->boundsHi;
}

// Whether testing the pair would find nothing and leave its cached state as it was.
bool NothingToTest(const btBroadphasePair& pair, uint64_t pass) {
    if (pair.m_algorithm == nullptr) return false;  // the first test sets the pair up
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObject* bodyObject = a;
    const btCollisionObject* meshObject = b;
    if (!a->getCollisionShape()->isCompound()) std::swap(bodyObject, meshObject);
    const btCollisionShape* bodyShape = bodyObject->getCollisionShape();
    const btCollisionShape* meshShape = meshObject->getCollisionShape();
    if (!bodyShape->isCompound() || !meshShape->isConcave()) return false;
    const ObjectInfo* bodyInfo = InfoOf(bodyObject);
    if (bodyInfo == nullptr || bodyInfo->owner == nullptr) return false;
    BodyRecord& body = *bodyInfo->owner;
    const auto& compound = *static_cast<const btCompoundShape*>(bodyShape);
    // A compound against anything else is tested by the compound algorithm, one sub-test
    // per part; a changed compound has its sub-tests made anew.
    const auto& algorithm = *static_cast<const btCompoundCollisionAlgorithm*>(pair.m_algorithm);
    const int revision = compound.getUpdateRevision();
    if (RevisionOf::Of(algorithm) != revision) return false;

    const ObjectInfo* meshInfo = InfoOf(meshObject);
    const int slot = meshInfo != nullptr && meshInfo->collider != nullptr ? meshInfo->collider->clearanceSlot : -1;
    const int count = compound.getNumChildShapes();
    QuietPair* quiet = nullptr;
    if (slot >= 0 && count <= 32) {
        const auto index = static_cast<std::size_t>(slot);
        if (body.quietPairs.size() <= index) body.quietPairs.resize(index + 1);
        quiet = &body.quietPairs[index];
    }
    // Left untested in the last pass with the same test object: its sub-tests and their
    // contact points are as the gate found them then, and only the poses have moved.
    const bool untouched = quiet != nullptr && quiet->pass + 1 == pass && quiet->algorithm == pair.m_algorithm &&
                           quiet->mesh == meshObject && quiet->revision == revision;

    btVector3 meshLo, meshHi;
    MeshBounds(*meshObject, pass, meshLo, meshHi);
    const auto& parts = PartBounds(body, *bodyObject, compound, pass);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi = -lo;
    uint32_t met = 0;  // the parts the mesh's layer meets, for the next pass
    bool anyPart = false;
    static thread_local btManifoldArray manifolds;
    for (int i = 0; i < count; ++i) {
        if (untouched) {
            if (((quiet->parts >> i) & 1u) == 0) continue;
        } else {
            const btCollisionShape* part = compound.getChildShape(i);
            if (gCompoundChildShapePairCallback != nullptr && !gCompoundChildShapePairCallback(meshShape, part)) continue;
            // A part without its sub-test would get one made.
            btCollisionAlgorithm* sub = algorithm.getChildAlgorithm(i);
            if (sub == nullptr) return false;
            manifolds.resize(0);
            sub->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m)
                if (manifolds[m]->getNumContacts() > 0) return false;
        }
        const auto& [partLo, partHi] = parts[static_cast<std::size_t>(i)];
        // A part that has left the mesh's bounds would have its sub-test dropped.
        if (!TestAabbAgainstAabb2(partLo, partHi, meshLo, meshHi)) return false;
        lo.setMin(partLo);
        hi.setMax(partHi);
        if (i < 32) met |= 1u << i;
        anyPart = true;
    }
    const bool nothing = !anyPart || body.clearance.Clear(*meshObject, lo, hi, slot);
    if (nothing && quiet != nullptr) *quiet = QuietPair{pass, pair.m_algorithm, meshObject, revision, met};
    return nothing;
}

}  // namespace

GatedDispatcher::GatedDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(&GatedNearCallback);
}

void GatedDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info, btDispatcher* dispatcher) {
    touches_.clear();
    tested_.clear();
    testedOthers_ = false;
    ++pass_;
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    if (moreTouches) moreTouches(touches_);
}

void GatedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        auto& gated = static_cast<GatedDispatcher&>(dispatcher);  // the only dispatcher given this callback
        const std::size_t before = gated.touches_.size();
        if (DecideTriggerPair(*a, *b, gated.touches_)) {
            // Ruled out as the back end would (an ignore list, say): nothing touches.
            if (!dispatcher.needsCollision(a, b)) gated.touches_.resize(before);
            // No contact points of its own are kept for a decided pair.
            if (pair.m_algorithm != nullptr) {
                pair.m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
            return;
        }
        if (NothingToTest(pair, gated.pass_)) return;
        const btCollisionShape* shapeA = a->getCollisionShape();
        const btCollisionShape* shapeB = b->getCollisionShape();
        if ((shapeA->isCompound() && shapeB->isConcave()) || (shapeA->isConcave() && shapeB->isCompound())) gated.tested_.push_back(&pair);
        else gated.testedOthers_ = true;
    } else {
        static_cast<GatedDispatcher&>(dispatcher).testedOthers_ = true;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool GatedDispatcher::TouchingManifolds(std::vector<const btPersistentManifold*>& out) const {
    out.clear();
    if (testedOthers_) return false;
    static thread_local btManifoldArray manifolds;
    for (const btBroadphasePair* pair : tested_) {
        if (pair->m_algorithm == nullptr) continue;
        manifolds.resize(0);
        pair->m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m)
            if (manifolds[m]->getNumContacts() > 0) out.push_back(manifolds[m]);
    }
    // A manifold keeps its place in the dispatcher's list.
    std::sort(out.begin(), out.end(), [](const btPersistentManifold* x, const btPersistentManifold* y) { return x->m_index1a < y->m_index1a; });
    return true;
}

}  // namespace engine::physics_internal

#include "engine/physics/internal/static_contact_gate.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

// The back end keeps which version of the compound a pair's sub-tests were made for
// behind protected access; a derived type may name it.
struct RevisionOf : btCompoundCollisionAlgorithm {
    static int Of(const btCompoundCollisionAlgorithm& a) { return a.*(&RevisionOf::m_compoundShapeRevision); }
};

// Whether testing the pair would find nothing and leave its cached state as it was.
bool NothingToTest(const btBroadphasePair& pair) {
    if (pair.m_algorithm == nullptr) return false;  // the first test sets the pair up
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObject* bodyObject = a;
    const btCollisionObject* meshObject = b;
    if (!a->getCollisionShape()->isCompound()) std::swap(bodyObject, meshObject);
    const btCollisionShape* bodyShape = bodyObject->getCollisionShape();
    const btCollisionShape* meshShape = meshObject->getCollisionShape();
    if (!bodyShape->isCompound() || !meshShape->isConcave()) return false;
    const auto& compound = *static_cast<const btCompoundShape*>(bodyShape);
    const auto& mesh = *static_cast<const btConcaveShape*>(meshShape);
    // A compound against anything else is tested by the compound algorithm, one sub-test
    // per part; a changed compound has its sub-tests made anew.
    const auto& algorithm = *static_cast<const btCompoundCollisionAlgorithm*>(pair.m_algorithm);
    if (RevisionOf::Of(algorithm) != compound.getUpdateRevision()) return false;

    btVector3 meshLo, meshHi;
    mesh.getAabb(meshObject->getWorldTransform(), meshLo, meshHi);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi = -lo;
    bool anyPart = false;
    static thread_local btManifoldArray manifolds;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape* part = compound.getChildShape(i);
        if (gCompoundChildShapePairCallback != nullptr && !gCompoundChildShapePairCallback(meshShape, part)) continue;
        // A part without its sub-test would get one made.
        btCollisionAlgorithm* sub = algorithm.getChildAlgorithm(i);
        if (sub == nullptr) return false;
        manifolds.resize(0);
        sub->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m)
            if (manifolds[m]->getNumContacts() > 0) return false;
        btVector3 partLo, partHi;
        part->getAabb(bodyObject->getWorldTransform() * compound.getChildTransform(i), partLo, partHi);
        // A part that has left the mesh's bounds would have its sub-test dropped.
        if (!TestAabbAgainstAabb2(partLo, partHi, meshLo, meshHi)) return false;
        lo.setMin(partLo);
        hi.setMax(partHi);
        anyPart = true;
    }
    if (!anyPart) return true;
    const ObjectInfo* info = InfoOf(bodyObject);
    return info != nullptr && info->owner != nullptr && info->owner->clearance.Clear(*meshObject, lo, hi);
}

}  // namespace

void GatedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE && NothingToTest(pair)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace engine::physics_internal

/*
 * Decides which pairs of objects and compound children get tested, and sets the surface values of
 * the contacts that result. needBroadphaseCollision judges whole objects by their combined layer
 * bits; ChildLayersCollide then judges single children by their own layer. OnContactAdded runs
 * last, on each contact point Bullet reports to it.
 */
#include "engine/physics/internal/collision_filter.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include "engine/physics/collider.h"
#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

bool ChildLayersCollide(const btCollisionShape* a, const btCollisionShape* b) {
    const ColliderRecord* ra = RecordOf(a);
    const ColliderRecord* rb = RecordOf(b);
    // A shape without a record cannot be judged by layer, so the pair stays allowed.
    if (ra == nullptr || rb == nullptr || ra->matrix == nullptr) return true;
    return (((*ra->matrix)[static_cast<std::size_t>(ra->layer)] >> rb->layer) & 1u) != 0;
}

// The collider behind one side of a contact: a compound child carries its own record,
// a triangle of a mesh or height field does not, so fall back to the object's shape.
const PhysicMaterial* MaterialOf(const btCollisionObjectWrapper* wrap) {
    const ColliderRecord* rec = RecordOf(wrap->getCollisionShape());
    if (rec == nullptr) rec = RecordOf(wrap->getCollisionObject()->getCollisionShape());
    if (rec == nullptr || rec->collider == nullptr) return nullptr;
    return rec->collider->activeMaterial();
}

// The edge adjustment expects the triangle's side first, hence wrap1 before wrap0 together with
// partId1 and index1.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int, const btCollisionObjectWrapper* wrap1,
                    int partId1, int index1) {
    // Mesh and height-field contacts always have the triangle as the second object.
    if (wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) btAdjustInternalEdgeContacts(cp, wrap1, wrap0, partId1, index1);

    static const PhysicMaterial kDefault{};
    const PhysicMaterial* a = MaterialOf(wrap0);
    const PhysicMaterial* b = MaterialOf(wrap1);
    if (a == nullptr) a = &kDefault;
    if (b == nullptr) b = &kDefault;
    // Replaces the friction Bullet combined itself with the plain mean: 0.6 against 0.2 gives 0.4.
    cp.m_combinedFriction = 0.5f * (a->dynamicFriction + b->dynamicFriction);
    cp.m_combinedRestitution = 0.5f * (a->bounciness + b->bounciness);
    return true;
}

}  // namespace

// Visits the set bits of bitsA from the lowest up, as bits & (bits - 1) clears the lowest one:
// 0b0101 visits layer 0, then layer 2. An empty bitsA gives false.
bool LayersCollide(const LayerMatrix& matrix, uint32_t bitsA, uint32_t bitsB) {
    for (uint32_t bits = bitsA; bits != 0; bits &= bits - 1) {
        const int layer = __builtin_ctz(bits);
        if ((matrix[static_cast<std::size_t>(layer)] & bitsB) != 0) return true;
    }
    return false;
}

bool CollisionFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const ObjectInfo* a = InfoOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const ObjectInfo* b = InfoOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (a == nullptr || b == nullptr) return false;
    if (a->owner == nullptr && b->owner == nullptr) return false;
    // Two static objects were rejected above, so equal owners here mean one and the same body.
    if (a->owner == b->owner) return false;
    // Solid pairs need a dynamic side, so a kinematic body against scenery is dropped. A trigger
    // on either side skips this test.
    if (!a->trigger && !b->trigger) {
        const bool aDynamic = a->owner != nullptr && !a->owner->kinematic;
        const bool bDynamic = b->owner != nullptr && !b->owner->kinematic;
        if (!aDynamic && !bDynamic) return false;
    }
    return LayersCollide(matrix_, a->layerBits, b->layerBits);
}

void CollisionFilter::InstallContactHooks() {
    // These are process-wide Bullet globals. Bullet calls the contact hook only when one of the
    // two objects has the CF_CUSTOM_MATERIAL_CALLBACK flag.
    gContactAddedCallback = &OnContactAdded;
    gCompoundChildShapePairCallback = &ChildLayersCollide;
    gCompoundCompoundChildShapePairCallback = &ChildLayersCollide;
}

}  // namespace engine::physics_internal

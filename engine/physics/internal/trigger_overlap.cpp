#include "engine/physics/internal/trigger_overlap.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include <cmath>

#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

// Added to every |R| term: two nearly parallel edges give a cross axis of almost no
// length, on which rounding alone could report a false gap.
constexpr btScalar kParallel = 1e-6f;

bool IsBox(const btCollisionShape* shape) { return shape->getShapeType() == BOX_SHAPE_PROXYTYPE; }

btVector3 HalfExtents(const btCollisionShape* shape) { return static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(); }

// The box parts of a body's compound or the object's own box; false if any part is of
// another shape.
bool AllBoxes(const btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (IsBox(shape)) return true;
    if (!shape->isCompound()) return false;
    const auto& compound = *static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!IsBox(compound.getChildShape(i))) return false;
    return true;
}

// A box against the trigger box, settled first by the sphere round the box where that
// is enough: wholly inside, or clear of the sphere round the trigger.
bool PartOverlaps(const btTransform& trigger, const btVector3& triggerHalf, const btTransform& part, const btVector3& partHalf) {
    const btVector3 d = part.getOrigin() - trigger.getOrigin();
    const btScalar radius = partHalf.length();
    if (d.length() > radius + triggerHalf.length()) return false;
    const btMatrix3x3& axes = trigger.getBasis();
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) inside = std::fabs(d.dot(axes.getColumn(i))) + radius <= triggerHalf[i];
    return inside || BoxesOverlap(trigger, triggerHalf, part, partHalf);
}

}  // namespace

bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB) {
    const btMatrix3x3& A = a.getBasis();
    const btMatrix3x3& B = b.getBasis();
    // b's axes and centre in a's frame.
    btScalar r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = A.getColumn(i).dot(B.getColumn(j));
            absR[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    const btVector3 d = b.getOrigin() - a.getOrigin();
    const btScalar t[3] = {d.dot(A.getColumn(0)), d.dot(A.getColumn(1)), d.dot(A.getColumn(2))};
    const btScalar ea[3] = {halfA.x(), halfA.y(), halfA.z()};
    const btScalar eb[3] = {halfB.x(), halfB.y(), halfB.z()};

    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(along) > eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j]) return false;
    }
    // The nine axes across an edge of each.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const btScalar reachA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const btScalar reachB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(along) > reachA + reachB) return false;
        }
    }
    return true;
}

bool DecideTriggerPair(const btCollisionObject& a, const btCollisionObject& b, std::vector<TriggerTouch>& touches) {
    const ObjectInfo* infoA = InfoOf(&a);
    const ObjectInfo* infoB = InfoOf(&b);
    if (infoA == nullptr || infoB == nullptr || infoA->trigger == infoB->trigger) return false;
    const btCollisionObject& trigger = infoA->trigger ? a : b;
    const btCollisionObject& other = infoA->trigger ? b : a;
    const btCollisionShape* triggerShape = trigger.getCollisionShape();
    ColliderRecord* triggerRecord = InfoOf(&trigger)->collider;
    if (triggerRecord == nullptr || !IsBox(triggerShape) || !AllBoxes(other)) return false;

    const btVector3 triggerHalf = HalfExtents(triggerShape);
    const btCollisionShape* otherShape = other.getCollisionShape();
    if (!otherShape->isCompound()) {
        ColliderRecord* part = InfoOf(&other)->collider;
        if (part != nullptr && PartOverlaps(trigger.getWorldTransform(), triggerHalf, other.getWorldTransform(), HalfExtents(otherShape)))
            touches.push_back({part, triggerRecord});
        return true;
    }
    const auto& compound = *static_cast<const btCompoundShape*>(otherShape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape* partShape = compound.getChildShape(i);
        // Parts whose layer ignores the trigger's, as the compound test would skip them.
        if (gCompoundChildShapePairCallback != nullptr && !gCompoundChildShapePairCallback(triggerShape, partShape)) continue;
        const btTransform pose = other.getWorldTransform() * compound.getChildTransform(i);
        if (!PartOverlaps(trigger.getWorldTransform(), triggerHalf, pose, HalfExtents(partShape))) continue;
        if (ColliderRecord* part = ResolveCollider(&other, i)) touches.push_back({part, triggerRecord});
    }
    return true;
}

}  // namespace engine::physics_internal

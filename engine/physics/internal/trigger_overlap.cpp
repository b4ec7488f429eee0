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
// is enough: wholly inside, or clear of the sphere round the trigger. The radii are the
// lengths of the half extents.
bool PartOverlaps(const btTransform& trigger, const btVector3& triggerHalf, btScalar triggerRadius, const btTransform& part,
                  const btVector3& partHalf, btScalar radius) {
    const btVector3 d = part.getOrigin() - trigger.getOrigin();
    if (d.length() > radius + triggerRadius) return false;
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
    // The nine axes across an edge of each, written out: index arithmetic in a loop costs
    // more than the tests.
    const auto separated = [&](int i, int i1, int i2, int j, int j1, int j2) {
        const btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
        const btScalar reachA = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
        const btScalar reachB = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
        return std::fabs(along) > reachA + reachB;
    };
    if (separated(0, 1, 2, 0, 1, 2) || separated(0, 1, 2, 1, 2, 0) || separated(0, 1, 2, 2, 0, 1)) return false;
    if (separated(1, 2, 0, 0, 1, 2) || separated(1, 2, 0, 1, 2, 0) || separated(1, 2, 0, 2, 0, 1)) return false;
    if (separated(2, 0, 1, 0, 1, 2) || separated(2, 0, 1, 1, 2, 0) || separated(2, 0, 1, 2, 0, 1)) return false;
    return true;
}

bool DecideTriggerPair(const btCollisionObject& a, const btCollisionObject& b, std::vector<TriggerTouch>& touches) {
    const ObjectInfo* infoA = InfoOf(&a);
    const ObjectInfo* infoB = InfoOf(&b);
    // Most pairs have no trigger: they are sorted out before any part is posed.
    if (infoA == nullptr || infoB == nullptr || infoA->trigger == infoB->trigger) return false;
    const btCollisionObject& trigger = infoA->trigger ? a : b;
    const btCollisionObject& other = infoA->trigger ? b : a;
    if (!IsBox(trigger.getCollisionShape())) return false;
    // Pairs come one at a time here, from the back end's pass over its pairs.
    static thread_local BoxParts parts;
    return parts.Prepare(other) && parts.Decide(trigger, touches);
}

bool BoxParts::Prepare(const btCollisionObject& object) {
    object_ = nullptr;
    parts_.clear();
    const ObjectInfo* info = InfoOf(&object);
    if (info == nullptr || !AllBoxes(object)) return false;
    object_ = &object;
    trigger_ = info->trigger;
    const btCollisionShape* shape = object.getCollisionShape();
    compound_ = shape->isCompound();
    if (!compound_) {
        const btVector3 half = HalfExtents(shape);
        parts_.push_back({object.getWorldTransform(), half, half.length(), shape, info->collider});
        return true;
    }
    const auto& compound = *static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape* partShape = compound.getChildShape(i);
        const btVector3 half = HalfExtents(partShape);
        parts_.push_back({object.getWorldTransform() * compound.getChildTransform(i), half, half.length(), partShape,
                          ResolveCollider(&object, i)});
    }
    return true;
}

bool BoxParts::Decide(const btCollisionObject& trigger, std::vector<TriggerTouch>& touches) const {
    const ObjectInfo* info = InfoOf(&trigger);
    if (object_ == nullptr || info == nullptr || info->trigger == trigger_ || !info->trigger) return false;
    const btCollisionShape* triggerShape = trigger.getCollisionShape();
    ColliderRecord* triggerRecord = info->collider;
    if (triggerRecord == nullptr || !IsBox(triggerShape)) return false;

    const btVector3 triggerHalf = HalfExtents(triggerShape);
    const btScalar triggerRadius = triggerHalf.length();
    const btTransform& triggerPose = trigger.getWorldTransform();
    for (const Part& part : parts_) {
        // Parts whose layer ignores the trigger's, as the compound test would skip them.
        if (compound_ && gCompoundChildShapePairCallback != nullptr && !gCompoundChildShapePairCallback(triggerShape, part.shape)) continue;
        if (part.record == nullptr || !PartOverlaps(triggerPose, triggerHalf, triggerRadius, part.pose, part.half, part.radius)) continue;
        touches.push_back({part.record, triggerRecord});
    }
    return true;
}

}  // namespace engine::physics_internal

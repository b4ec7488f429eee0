#pragma once
// Engine-internal: trigger boxes overlapped by box parts, decided from the shapes as they
// stand after each step.
//
// A trigger only asks whether two colliders overlap. The back end would answer with full
// contact generation and keep the points between steps (a point lives on until it drifts
// past the breaking distance), which costs a racer a dozen box-box tests a step for every
// brake zone, checkpoint and line it crosses, and lets an exit lag a step behind the
// shapes. Here a pair of a trigger box and a body of boxes (or one box) is decided by a
// separating-axis test of each part against the trigger: a part touching or inside the
// box overlaps it. Pairs of other shapes go through the back end as before.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_internal {

struct ColliderRecord;

// One part overlapping one trigger this step.
struct TriggerTouch {
    ColliderRecord* part;
    ColliderRecord* trigger;
};

// Whether two boxes overlap (touching counts), each given by its pose and half extents.
bool BoxesOverlap(const btTransform& a, const btVector3& halfA, const btTransform& b, const btVector3& halfB);

// For a pair of exactly one trigger box and an object made of boxes: appends the parts
// overlapping the trigger to touches and returns true. False for any other pair, which
// the back end's contact generation must handle.
bool DecideTriggerPair(const btCollisionObject& a, const btCollisionObject& b, std::vector<TriggerTouch>& touches);

// The box parts of one object posed in the world once, for deciding it against every
// trigger near it in a step (a racer in a brake zone meets several boxes at a time).
class BoxParts {
public:
    // Takes the object's parts as they stand; false if it is not made of boxes only (or
    // has no user data), and then Decide decides nothing.
    bool Prepare(const btCollisionObject& object);
    // DecideTriggerPair for the prepared object and trigger, with the same answer and the
    // same touches in the same order; valid while the object stays as prepared.
    bool Decide(const btCollisionObject& trigger, std::vector<TriggerTouch>& touches) const;

private:
    struct Part {
        btTransform pose;                // in the world
        btVector3 half;                  // m, half extents with margin
        btScalar radius;                 // m, of the sphere round the part
        const btCollisionShape* shape;
        ColliderRecord* record;          // the collider a touch names; null names none
    };
    const btCollisionObject* object_ = nullptr;
    bool trigger_ = false;               // whether the object itself is a trigger
    bool compound_ = false;              // parts are a compound's children (filtered by layer)
    std::vector<Part> parts_;
};

}  // namespace engine::physics_internal

#pragma once
// Engine-internal: the narrow phase's pair callback, with a shortcut for a body near a
// static triangle mesh or height field that it does not touch.
//
// A track's meshes (road, kerbs, verges, barriers, terrain) each span the whole map, so
// every racer overlaps all of them in the broad phase and the back end tests every part
// of every racer against each mesh every step, although a racer riding on its wheels
// touches none of their triangles. The gate asks each such mesh once per pair whether
// any triangle's bounds come near the body at all; when none do, and testing the pair
// would leave its cached state as it is (no contact points, the same sub-tests for the
// same body parts), the test is skipped: what the back end would have done and found is
// exactly nothing. A pair left untested keeps its cached state until the next pass, so
// the next pass asks it only about the poses. Pairs of a trigger box and a body of boxes are decided by the
// trigger overlap test instead (trigger_overlap.h). Every other pair is tested as before.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/physics/internal/trigger_overlap.h"

namespace engine::physics_internal {

// The back end's dispatcher with the gate as its pair callback; it keeps the trigger
// overlaps its last pass over the pairs found, in the order of the pairs.
class GatedDispatcher final : public btCollisionDispatcher {
public:
    explicit GatedDispatcher(btCollisionConfiguration* configuration);
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info, btDispatcher* dispatcher) override;

    const std::vector<TriggerTouch>& triggerTouches() const { return touches_; }
    // The manifolds with contact points after the last pass, in the dispatcher's order;
    // false (and out left empty) when they must be looked for among all the dispatcher's.
    // Only the pairs the pass handed to the back end's test can have any: those left
    // untested have none, and trigger pairs decided here keep no test at all. A body's
    // test against a static mesh lists its manifolds; other tests may not list them all.
    bool TouchingManifolds(std::vector<const btPersistentManifold*>& out) const;
    // Called after each pass over the pairs, to add the overlaps of triggers kept out of
    // the back end's world, with the poses the pass saw.
    std::function<void(std::vector<TriggerTouch>&)> moreTouches;

private:
    friend void GatedNearCallback(btBroadphasePair&, btCollisionDispatcher&, const btDispatcherInfo&);
    std::vector<TriggerTouch> touches_;
    std::vector<const btBroadphasePair*> tested_;  // body–mesh pairs the last pass handed on
    bool testedOthers_ = false;                    // whether it handed on any other pair
    // Counts the passes over the pairs: bounds checked once in a pass hold for all of it.
    uint64_t pass_ = 0;
};

void GatedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

}  // namespace engine::physics_internal

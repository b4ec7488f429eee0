#pragma once
// Engine-internal: the back end's dynamics world with the engine's query index beside
// it, so that every ray cast on the world (the engine's own, the wheels') finds it.
//
// It also keeps the back end's per-step passes over every collision object (bounds,
// kinematic state, islands) to the objects that can move: a track is hundreds of static
// objects (trigger boxes mostly) that are put to sleep when they are added and never
// woken, so each pass would only skip them. The passes do exactly what the back end's
// own do, in the same order.
//
// And when a mover's bounds move, the broadphase walks its whole tree of static leaves
// for pairs, though the ones it finds almost always exist already. Each mover keeps the
// static leaves near it instead; while its bounds stay inside that neighbourhood and the
// static tree is unchanged, the walk is made only if it would add a pair, so that new
// pairs still come in the broadphase's own order.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/internal/ray_candidates.h"
#include "engine/physics/internal/ray_memo.h"
#include "engine/physics/internal/static_mesh_index.h"
#include "engine/physics/internal/static_trigger_index.h"

namespace engine::physics_internal {

class IndexedDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    IndexedDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairCache, btConstraintSolver* solver,
                         btCollisionConfiguration* configuration);

    StaticMeshIndex staticMeshes;
    RayCandidates rayCandidates;
    RayMemo rayMemo;  // the physics world tells it when to forget
    StaticTriggerIndex* staticTriggers = nullptr;  // the trigger boxes kept out of this world

    // Counts additions and removals of collision objects, so that what is derived from
    // the list of objects knows when to derive it again.
    uint64_t objectsVersion() const { return objectsVersion_; }
    // For objects that come or go beside the back end's list (the static triggers).
    void NoteObjectsChanged() { ++objectsVersion_; }

    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        ++objectsVersion_;
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    }
    void removeCollisionObject(btCollisionObject* object) override {
        ++objectsVersion_;
        btDiscreteDynamicsWorld::removeCollisionObject(object);
    }
    void removeRigidBody(btRigidBody* body) override {
        ++objectsVersion_;
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;
    void computeOverlappingPairs() override;

private:
    class MoverIslands;

    // The collision objects other than sleeping static ones, in the world's order.
    const std::vector<btCollisionObject*>& movers();

    // The static leaves whose bounds overlap box, as of the static tree's state stamp and
    // leaf count, with what the last look found of each leaf's pair with the mover's proxy.
    // A pair found while the leaves overlap stays until they part (the broadphase drops
    // only pairs whose leaves no longer overlap), and the filter's answer stays while
    // neither proxy is made anew.
    enum class Known : uint8_t { Unknown, Paired, Filtered };
    struct Neighbourhood {
        btDbvtVolume box;
        std::vector<btDbvtProxy*> leaves;
        std::vector<Known> known;  // by leaf
        uint64_t stamp = 0;
        int staticLeaves = -1;
        int proxyId = -1;          // the mover's proxy the pairs were found for
    };
    void UpdateBounds(btCollisionObject& object, Neighbourhood& near);
    bool KnownPairs(btDbvtProxy& proxy, Neighbourhood& near);

    uint64_t objectsVersion_ = 0;
    uint64_t moversVersion_ = ~uint64_t{0};
    std::vector<btCollisionObject*> movers_;
    std::vector<Neighbourhood> neighbourhoods_;  // one per mover
    btDbvtBroadphase* dbvt_ = nullptr;           // the broadphase, if it is of that kind
    uint64_t staticStamp_ = 1;                   // bumped when leaves may join the static tree
};

}  // namespace engine::physics_internal

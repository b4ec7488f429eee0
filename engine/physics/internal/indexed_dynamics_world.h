#pragma once
// Engine-internal: the back end's dynamics world with the engine's query index beside
// it, so that every ray cast on the world (the engine's own, the wheels') finds it.
//
// It also keeps the back end's per-step passes over every collision object (bounds,
// kinematic state, islands) to the objects that can move: a track is hundreds of static
// objects (trigger boxes mostly) that are put to sleep when they are added and never
// woken, so each pass would only skip them. The passes do exactly what the back end's
// own do, in the same order.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/internal/ray_candidates.h"
#include "engine/physics/internal/ray_memo.h"
#include "engine/physics/internal/static_mesh_index.h"

namespace engine::physics_internal {

class IndexedDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    IndexedDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairCache, btConstraintSolver* solver,
                         btCollisionConfiguration* configuration);

    StaticMeshIndex staticMeshes;
    RayCandidates rayCandidates;
    RayMemo rayMemo;  // the physics world tells it when to forget

    // Counts additions and removals of collision objects, so that what is derived from
    // the list of objects knows when to derive it again.
    uint64_t objectsVersion() const { return objectsVersion_; }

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

    // The collision objects other than sleeping static ones, in the world's order.
    const std::vector<btCollisionObject*>& movers();

private:
    class MoverIslands;

    uint64_t objectsVersion_ = 0;
    uint64_t moversVersion_ = ~uint64_t{0};
    std::vector<btCollisionObject*> movers_;
};

}  // namespace engine::physics_internal

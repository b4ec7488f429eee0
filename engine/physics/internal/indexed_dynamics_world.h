#pragma once
// Engine-internal: the back end's dynamics world with the engine's query index beside
// it, so that every ray cast on the world (the engine's own, the wheels') finds it.

#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/physics/internal/ray_candidates.h"
#include "engine/physics/internal/ray_memo.h"
#include "engine/physics/internal/static_mesh_index.h"
#include "engine/physics/internal/static_trigger_index.h"

namespace engine::physics_internal {

class IndexedDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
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

private:
    uint64_t objectsVersion_ = 0;
};

}  // namespace engine::physics_internal

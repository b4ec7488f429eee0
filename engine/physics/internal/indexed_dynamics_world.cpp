#include "engine/physics/internal/indexed_dynamics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <new>

namespace engine::physics_internal {
namespace {

// A static object that nothing wakes: the physics world puts static colliders to sleep
// as it adds them, and the back end wakes only bodies on its own (or whatever it is
// forced to, which these never are).
bool Sleeper(const btCollisionObject& object) {
    return object.getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && object.isStaticObject() &&
           object.getActivationState() == ISLAND_SLEEPING;
}

}  // namespace

// The back end's island bookkeeping, over the movers only. A sleeper is given once what
// the back end's passes would give it at every step: no island and no solver body.
class IndexedDynamicsWorld::MoverIslands final : public btSimulationIslandManager {
public:
    explicit MoverIslands(IndexedDynamicsWorld& world) : world_(world) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* object : world_.movers()) {
            if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btCollisionObject* object : world_.movers()) {
            if (object->isStaticOrKinematicObject()) {
                object->setIslandTag(-1);
                object->setCompanionId(-2);
                continue;
            }
            object->setIslandTag(getUnionFind().find(index));
            getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
            object->setCompanionId(-1);
            ++index;
        }
    }

private:
    IndexedDynamicsWorld& world_;
};

IndexedDynamicsWorld::IndexedDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairCache, btConstraintSolver* solver,
                                           btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, pairCache, solver, configuration) {
    // Made the way the base makes (and, on destruction, frees) its own.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = new (btAlignedAlloc(sizeof(MoverIslands), 16)) MoverIslands(*this);
    m_ownsIslandManager = true;
}

const std::vector<btCollisionObject*>& IndexedDynamicsWorld::movers() {
    if (moversVersion_ == objectsVersion_) return movers_;
    moversVersion_ = objectsVersion_;
    movers_.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!Sleeper(*object)) {
            movers_.push_back(object);
            continue;
        }
        object->setIslandTag(-1);
        object->setCompanionId(-2);
        object->setHitFraction(1);
    }
    return movers_;
}

void IndexedDynamicsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btCollisionObject* object : movers())
        if (object->isActive()) updateSingleAabb(object);
}

void IndexedDynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* object : movers()) {
        btRigidBody* body = btRigidBody::upcast(object);
        if (body != nullptr && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
    }
}

}  // namespace engine::physics_internal

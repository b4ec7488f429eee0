#include "engine/physics/internal/indexed_dynamics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <new>

namespace engine::physics_internal {
namespace {

constexpr btScalar kNeighbourhoodReach = 6;  // m around a mover's bounds: several steps of travel

// Adds the pairs of a walk of the broadphase's trees, as the broadphase's own walk does.
struct PairFinder final : btDbvt::ICollide {
    explicit PairFinder(btDbvtBroadphase& broadphase) : bp(broadphase) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        bp.m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data), static_cast<btBroadphaseProxy*>(b->data));
        ++bp.m_newpairs;
    }
    btDbvtBroadphase& bp;
};

struct LeafGatherer final : btDbvt::ICollide {
    explicit LeafGatherer(std::vector<btDbvtProxy*>& out) : leaves(out) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override { leaves.push_back(static_cast<btDbvtProxy*>(leaf->data)); }
    std::vector<btDbvtProxy*>& leaves;
};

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
    dbvt_ = dynamic_cast<btDbvtBroadphase*>(pairCache);
}

const std::vector<btCollisionObject*>& IndexedDynamicsWorld::movers() {
    if (moversVersion_ == objectsVersion_) return movers_;
    moversVersion_ = objectsVersion_;
    movers_.clear();
    neighbourhoods_.clear();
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
    neighbourhoods_.resize(movers_.size());
    return movers_;
}

void IndexedDynamicsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    const std::vector<btCollisionObject*>& objects = movers();
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->isActive()) UpdateBounds(*objects[i], neighbourhoods_[i]);
}

void IndexedDynamicsWorld::computeOverlappingPairs() {
    // The broadphase's pass moves the leaves that have kept still for a while into its
    // static tree, and then the neighbourhoods may miss them.
    if (dbvt_ != nullptr && dbvt_->m_stageRoots[(dbvt_->m_stageCurrent + 1) % btDbvtBroadphase::STAGECOUNT] != nullptr) ++staticStamp_;
    btDiscreteDynamicsWorld::computeOverlappingPairs();
}

void IndexedDynamicsWorld::UpdateBounds(btCollisionObject& object, Neighbourhood& near) {
    auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
    if (dbvt_ == nullptr || proxy == nullptr || dbvt_->m_deferedcollide) {
        updateSingleAabb(&object);
        return;
    }
    // The broadphase moves the leaf as ever but leaves the walks for pairs to us.
    const bool wasStatic = proxy->stage == btDbvtBroadphase::STAGECOUNT;
    const unsigned updates = dbvt_->m_updates_done;
    dbvt_->m_deferedcollide = true;
    updateSingleAabb(&object);
    dbvt_->m_deferedcollide = false;
    const bool moved = wasStatic ? proxy->stage != btDbvtBroadphase::STAGECOUNT : dbvt_->m_updates_done != updates;
    if (!moved) return;
    PairFinder finder(*dbvt_);
    if (!KnownPairs(*proxy, near)) dbvt_->m_sets[1].collideTTpersistentStack(dbvt_->m_sets[1].m_root, proxy->leaf, finder);
    dbvt_->m_sets[0].collideTTpersistentStack(dbvt_->m_sets[0].m_root, proxy->leaf, finder);
}

// Whether the walk of the static tree for the proxy's leaf would find only pairs that exist
// already or that the filter turns down; if so, counts them as the walk would.
bool IndexedDynamicsWorld::KnownPairs(btDbvtProxy& proxy, Neighbourhood& near) {
    const btDbvt& statics = dbvt_->m_sets[1];
    const btDbvtVolume& bounds = proxy.leaf->volume;
    if (near.stamp != staticStamp_ || near.staticLeaves != statics.m_leaves || !near.box.Contain(bounds)) {
        near.stamp = staticStamp_;
        near.staticLeaves = statics.m_leaves;
        near.box = bounds;
        near.box.Expand(btVector3(kNeighbourhoodReach, kNeighbourhoodReach, kNeighbourhoodReach));
        near.leaves.clear();
        LeafGatherer gatherer(near.leaves);
        statics.collideTV(statics.m_root, near.box, gatherer);
        near.known.assign(near.leaves.size(), Known::Unknown);
    }
    if (near.proxyId != proxy.getUid()) {
        near.proxyId = proxy.getUid();
        std::fill(near.known.begin(), near.known.end(), Known::Unknown);
    }
    btOverlappingPairCache& pairs = *dbvt_->m_paircache;
    int found = 0;
    for (std::size_t i = 0; i < near.leaves.size(); ++i) {
        btDbvtProxy* other = near.leaves[i];
        Known& known = near.known[i];
        if (!Intersect(other->leaf->volume, bounds)) {
            known = Known::Unknown;  // the pair may be dropped now
            continue;
        }
        ++found;
        if (known != Known::Unknown) continue;
        if (!pairs.needsBroadphaseCollision(other, &proxy)) {
            known = Known::Filtered;
        } else if (pairs.findPair(other, &proxy) != nullptr) {
            known = Known::Paired;
        } else {
            // The walk adds the pair (and any others); what is known of the rest may be stale.
            std::fill(near.known.begin(), near.known.end(), Known::Unknown);
            return false;
        }
    }
    dbvt_->m_newpairs += found;
    return true;
}

void IndexedDynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* object : movers()) {
        btRigidBody* body = btRigidBody::upcast(object);
        if (body != nullptr && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(timeStep);
    }
}

}  // namespace engine::physics_internal

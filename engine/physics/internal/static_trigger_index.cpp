#include "engine/physics/internal/static_trigger_index.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/collision_filter.h"
#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

int CellOf(float coordinate, float cell) { return static_cast<int>(std::floor(coordinate / cell)); }

void FitProxy(ColliderRecord& rec) {
    btBroadphaseProxy& proxy = rec.standaloneProxy;
    rec.object->getCollisionShape()->getAabb(rec.object->getWorldTransform(), proxy.m_aabbMin, proxy.m_aabbMax);
}

// The parts of one object the back end's contact test finds touching a trigger.
class PartsTouching final : public btCollisionWorld::ContactResultCallback {
public:
    PartsTouching(const btCollisionObject& object, ColliderRecord& trigger, std::vector<TriggerTouch>& touches)
        : object_(object), trigger_(trigger), touches_(touches) {}

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int firstIndex,
                             const btCollisionObjectWrapper*, int, int secondIndex) override {
        if (point.getDistance() > 0) return 0;
        const int index = first->getCollisionObject() == &object_ ? firstIndex : secondIndex;
        if (ColliderRecord* part = ResolveCollider(&object_, index)) touches_.push_back({part, &trigger_});
        return 0;
    }

private:
    const btCollisionObject& object_;
    ColliderRecord& trigger_;
    std::vector<TriggerTouch>& touches_;
};

}  // namespace

void StaticTriggerIndex::FindTouches(const btCollisionObject& object, uint32_t layerBits, const std::array<uint32_t, 32>& matrix,
                                     btCollisionWorld& world, std::vector<TriggerTouch>& touches) {
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    near_.clear();
    Query(lo, hi, near_);
    for (ColliderRecord* trigger : near_) {
        btCollisionObject& box = *trigger->object;
        if (!LayersCollide(matrix, layerBits, trigger->info.layerBits)) continue;
        if (!world.getDispatcher()->needsCollision(&object, &box)) continue;
        if (DecideTriggerPair(object, box, touches)) continue;
        PartsTouching parts(object, *trigger, touches);
        world.contactPairTest(const_cast<btCollisionObject*>(&object), &box, parts);
    }
}

void StaticTriggerIndex::Add(ColliderRecord& rec) {
    btBroadphaseProxy& proxy = rec.standaloneProxy;
    proxy = btBroadphaseProxy();
    proxy.m_clientObject = rec.object.get();
    proxy.m_collisionFilterGroup = 1;
    proxy.m_collisionFilterMask = -1;
    FitProxy(rec);
    rec.object->setBroadphaseHandle(&proxy);
    rec.indexed = true;
    records_.push_back(&rec);
    dirty_ = true;
    ++version_;
}

void StaticTriggerIndex::Remove(ColliderRecord& rec) {
    std::erase(records_, &rec);
    rec.object->setBroadphaseHandle(nullptr);
    rec.indexed = false;
    dirty_ = true;
    ++version_;
}

void StaticTriggerIndex::Moved(ColliderRecord& rec) {
    FitProxy(rec);
    dirty_ = true;
    ++version_;
}

void StaticTriggerIndex::Rebuild() {
    dirty_ = false;
    std::sort(records_.begin(), records_.end(), [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
    cells_.clear();
    for (ColliderRecord* rec : records_) {
        const btBroadphaseProxy& p = rec->standaloneProxy;
        for (int row = CellOf(p.m_aabbMin.z(), kCell); row <= CellOf(p.m_aabbMax.z(), kCell); ++row)
            for (int column = CellOf(p.m_aabbMin.x(), kCell); column <= CellOf(p.m_aabbMax.x(), kCell); ++column)
                cells_[Key(column, row)].push_back(rec);
    }
}

void StaticTriggerIndex::Query(const btVector3& lo, const btVector3& hi, std::vector<ColliderRecord*>& out) {
    if (dirty_) Rebuild();
    const std::size_t first = out.size();
    for (int row = CellOf(lo.z(), kCell); row <= CellOf(hi.z(), kCell); ++row)
        for (int column = CellOf(lo.x(), kCell); column <= CellOf(hi.x(), kCell); ++column) {
            const auto cell = cells_.find(Key(column, row));
            if (cell == cells_.end()) continue;
            for (ColliderRecord* rec : cell->second) {
                const btBroadphaseProxy& p = rec->standaloneProxy;
                if (TestAabbAgainstAabb2(lo, hi, p.m_aabbMin, p.m_aabbMax)) out.push_back(rec);
            }
        }
    // A box across a cell border is listed in each cell it reaches.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
}

const std::vector<ColliderRecord*>& StaticTriggerIndex::all() {
    if (dirty_) Rebuild();
    return records_;
}

}  // namespace engine::physics_internal

/*
 * Holds static trigger boxes in a ground grid and finds which parts of an object touch them. Add,
 * Remove and Moved only refresh a proxy, mark the grid dirty and raise version_; the next query
 * rebuilds the grid. FindTouches takes candidates from a list cached per object, filters them by
 * layer and dispatcher, and lets BoxParts decide the overlap, with Bullet's contact test as the
 * fallback. The records are held by pointer, so each must stay in place until it is removed.
 */
#include "engine/physics/internal/static_trigger_index.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/internal/collision_filter.h"
#include "engine/physics/internal/records.h"

namespace engine::physics_internal {
namespace {

// Reads the object's current world transform, so the pose must be set before Add or Moved is
// called.
void FitProxy(ColliderRecord& rec) {
    btBroadphaseProxy& proxy = rec.standaloneProxy;
    rec.object->getCollisionShape()->getAabb(rec.object->getWorldTransform(), proxy.m_aabbMin, proxy.m_aabbMax);
}

// The parts of one object the back end's contact test finds touching a trigger.
class PartsTouching final : public btCollisionWorld::ContactResultCallback {
public:
    PartsTouching(const btCollisionObject& object, ColliderRecord& trigger, std::vector<TriggerTouch>& touches)
        : object_(object), trigger_(trigger), touches_(touches) {}

    // Runs once per contact point, so a part with several points on the trigger can be appended
    // more than once.
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int firstIndex,
                             const btCollisionObjectWrapper*, int, int secondIndex) override {
        if (point.getDistance() > 0) return 0;
        // Bullet may hand over the pair in either order, so the index is taken from whichever side
        // is the tested object.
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
    // Dropping the lists costs only fresh queries. A new object at a reused address is no trouble
    // either, as a list is used only while its box contains the bounds asked about.
    if (nearObjects_.size() > kMostNear) nearObjects_.clear();
    QueryNear(nearObjects_[&object], lo, hi, near_);
    bool prepared = false, boxes = false;
    for (ColliderRecord* trigger : near_) {
        btCollisionObject& box = *trigger->object;
        if (!LayersCollide(matrix, layerBits, trigger->info.layerBits)) continue;
        if (!world.getDispatcher()->needsCollision(&object, &box)) continue;
        // The object's parts are posed once for all the triggers near it.
        if (!prepared) {
            boxes = parts_.Prepare(object);
            prepared = true;
        }
        if (boxes && parts_.Decide(box, touches)) continue;
        PartsTouching parts(object, *trigger, touches);
        // contactPairTest takes non-const pointers, hence the cast.
        world.contactPairTest(const_cast<btCollisionObject*>(&object), &box, parts);
    }
}

void StaticTriggerIndex::Add(ColliderRecord& rec) {
    btBroadphaseProxy& proxy = rec.standaloneProxy;
    proxy = btBroadphaseProxy();
    proxy.m_clientObject = rec.object.get();
    proxy.m_collisionFilterGroup = 1;
    // All mask bits are set, so the proxy itself turns no group away; a ray's own mask must still
    // include group 1.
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
    // Cells and cached lists may still point to rec. The dirty flag and the new version make both
    // be refilled before they are read again.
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
    starts_.clear();
    entries_.clear();
    // Zero columns mark an empty grid; Query returns on them before it touches starts_.
    columns_ = rows_ = 0;
    if (records_.empty()) return;
    btVector3 lo = records_.front()->standaloneProxy.m_aabbMin, hi = records_.front()->standaloneProxy.m_aabbMax;
    for (const ColliderRecord* rec : records_) {
        lo.setMin(rec->standaloneProxy.m_aabbMin);
        hi.setMax(rec->standaloneProxy.m_aabbMax);
    }
    originX_ = lo.x();
    originZ_ = lo.z();
    // Which cells list a box changes only how many are looked at, never what is found.
    cell_ = kCell;
    // An extent of 100 m with 32 m cells gives floor(3.125) + 1 = 4. A map 10000 m square would
    // need 313 × 313 = 97969 cells, over the limit of 65536, so the side doubles to 64 m and 157 ×
    // 157 = 24649 fit.
    const auto count = [&](float extent) { return static_cast<int64_t>(std::floor(extent / cell_)) + 1; };
    while (count(hi.x() - lo.x()) * count(hi.z() - lo.z()) > kMostCells) cell_ *= 2;
    columns_ = static_cast<int>(count(hi.x() - lo.x()));
    rows_ = static_cast<int>(count(hi.z() - lo.z()));
    // Counted, then filled: one list for all cells.
    starts_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) + 1, 0);
    // Cells are chosen with the same clamped Row and Column that Query uses, so overlapping bounds
    // share at least one cell.
    const auto forCells = [&](const ColliderRecord* rec, auto&& visit) {
        const btBroadphaseProxy& p = rec->standaloneProxy;
        for (int row = Row(p.m_aabbMin.z()); row <= Row(p.m_aabbMax.z()); ++row)
            for (int column = Column(p.m_aabbMin.x()); column <= Column(p.m_aabbMax.x()); ++column)
                visit(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column));
    };
    // Counts go one place up so that the running sum turns them into starts: cells holding 2, 0
    // and 1 boxes give 0, 2, 0, 1 and then 0, 2, 2, 3.
    for (const ColliderRecord* rec : records_) forCells(rec, [&](std::size_t k) { ++starts_[k + 1]; });
    for (std::size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    entries_.resize(starts_.back());
    // A copy serves as the write positions, because starts_ must keep the beginning of each cell.
    std::vector<uint32_t> fill(starts_.begin(), starts_.end() - 1);
    for (ColliderRecord* rec : records_) forCells(rec, [&](std::size_t k) { entries_[fill[k]++] = rec; });
}

namespace {

// The cell at offset from the grid's edge, clamped to 0 .. cells - 1 (NaN to 0) before
// it becomes an integer.
int CellAt(float offset, float cell, int cells) {
    const float f = std::floor(offset / cell);
    if (!(f >= 0)) return 0;
    // The comparison is made in float, since converting a value too large for int would be
    // undefined. With 4 cells of 32 m, offset -5 gives 0, 70 gives 2 and 1e12 gives 3.
    return f >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(f);
}

}  // namespace

int StaticTriggerIndex::Column(float x) const { return CellAt(x - originX_, cell_, columns_); }
int StaticTriggerIndex::Row(float z) const { return CellAt(z - originZ_, cell_, rows_); }

void StaticTriggerIndex::Query(const btVector3& lo, const btVector3& hi, std::vector<ColliderRecord*>& out) {
    if (dirty_) Rebuild();
    if (columns_ == 0) return;
    // Only what this call appends is sorted and checked for repeats; earlier contents of out stay
    // as they are.
    const std::size_t first = out.size();
    // Boxes beyond the grid are clamped onto its edge cells, whose triggers the bounds
    // test then sorts out.
    for (int row = Row(lo.z()), lastRow = Row(hi.z()); row <= lastRow; ++row)
        for (int column = Column(lo.x()), lastColumn = Column(hi.x()); column <= lastColumn; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
            for (uint32_t i = starts_[k]; i < starts_[k + 1]; ++i) {
                ColliderRecord* rec = entries_[i];
                const btBroadphaseProxy& p = rec->standaloneProxy;
                if (TestAabbAgainstAabb2(lo, hi, p.m_aabbMin, p.m_aabbMax)) Insert(out, first, rec);
            }
        }
}

void StaticTriggerIndex::QueryNear(Near& near, const btVector3& lo, const btVector3& hi, std::vector<ColliderRecord*>& out) {
    if (dirty_) Rebuild();
    const bool inside = lo.x() >= near.lo.x() && lo.y() >= near.lo.y() && lo.z() >= near.lo.z() && hi.x() <= near.hi.x() &&
                        hi.y() <= near.hi.y() && hi.z() <= near.hi.z();
    // A new entry has version ~0, which does not match the counter, so its first use fills it.
    // Later, bounds of 10 to 12 on an axis give a box of 2 to 20, and the list serves until the
    // bounds leave it or a trigger changes.
    if (near.version != version_ || !inside) {
        const btVector3 reach(kNearReach, kNearReach, kNearReach);
        near.lo = lo - reach;
        near.hi = hi + reach;
        near.version = version_;
        near.triggers.clear();
        Query(near.lo, near.hi, near.triggers);
    }
    // Every trigger overlapping the bounds overlaps the wider box, and is listed.
    for (ColliderRecord* rec : near.triggers) {
        const btBroadphaseProxy& p = rec->standaloneProxy;
        // The cached list is already in creation order without repeats, so a plain append keeps
        // both.
        if (TestAabbAgainstAabb2(lo, hi, p.m_aabbMin, p.m_aabbMax)) out.push_back(rec);
    }
}

void StaticTriggerIndex::Insert(std::vector<ColliderRecord*>& out, std::size_t first, ColliderRecord* rec) {
    // A body meets a few triggers at a time, so the list is kept in creation order by
    // insertion; a box across a cell border is met in each cell it reaches, and kept once.
    auto at = out.end();
    // With serials 3, 7, 9 in the list, another 7 steps back past 9, meets itself and is dropped,
    // while an 8 goes in between 7 and 9. This relies on serials being unique.
    const auto begin = out.begin() + static_cast<std::ptrdiff_t>(first);
    while (at != begin && (*(at - 1))->serial > rec->serial) --at;
    if (at != begin && *(at - 1) == rec) return;
    out.insert(at, rec);
}

// Returns the live list, so a caller must finish walking it before adding or removing triggers.
const std::vector<ColliderRecord*>& StaticTriggerIndex::all() {
    if (dirty_) Rebuild();
    return records_;
}

}  // namespace engine::physics_internal

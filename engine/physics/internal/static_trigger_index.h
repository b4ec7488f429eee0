#pragma once
// Engine-internal: the static trigger boxes of a world, kept out of the back end's world.
//
// A track has hundreds of them (brake zones, checkpoints, lines). In the back end every
// moving body's bounds would walk past all of them in the broad phase each step, and the
// step's loops over every object (islands, bounds) would visit them too; yet a body
// overlaps one or two at a time. So they live here, in a grid over the ground plane, and
// each step the bodies (and the triggers that ride on them) ask for the boxes near their
// bounds and decide the overlap with the trigger overlap test. Ray casts that report
// triggers read them from here as well.

#include <btBulletDynamicsCommon.h>

#include <array>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/physics/internal/trigger_overlap.h"

namespace engine::physics_internal {

struct ColliderRecord;

class StaticTriggerIndex {
public:
    // Whether a static collider with this shape belongs here rather than in the back end.
    static bool Takes(const btCollisionShape& shape) { return shape.getShapeType() == BOX_SHAPE_PROXYTYPE; }

    // rec has its own object, placed; the index gives it a stand-alone proxy whose bounds
    // and filter the ray casts read as they would a broad-phase one.
    void Add(ColliderRecord& rec);
    void Remove(ColliderRecord& rec);
    // After rec's object was given a new pose.
    void Moved(ColliderRecord& rec);

    // Appends the triggers whose bounds overlap [lo, hi], each once, in creation order.
    void Query(const btVector3& lo, const btVector3& hi, std::vector<ColliderRecord*>& out);
    // Appends the parts of object (a body, or a trigger riding on one) that overlap the
    // triggers here whose layers meet layerBits in matrix, as the back end's pair test
    // would let them meet. Shapes the overlap test does not decide are asked of world's
    // contact test.
    void FindTouches(const btCollisionObject& object, uint32_t layerBits, const std::array<uint32_t, 32>& matrix, btCollisionWorld& world,
                     std::vector<TriggerTouch>& touches);
    // Every trigger held, in creation order.
    const std::vector<ColliderRecord*>& all();
    // Counts additions, removals and moves.
    uint64_t version() const { return version_; }

private:
    static constexpr float kCell = 32.0f;        // m, a cell's side at least
    static constexpr int64_t kMostCells = 1 << 16;  // cells grow until the grid has no more

    void Rebuild();
    int Column(float x) const;  // clamped to the grid
    int Row(float z) const;
    // Adds rec to out[first..] (in serial order, each once) where it is not yet.
    static void Insert(std::vector<ColliderRecord*>& out, std::size_t first, ColliderRecord* rec);

    std::vector<ColliderRecord*> records_;  // by serial once Rebuild has run
    // A grid over the bounds of all the triggers: cell (column, row) lists
    // entries_[starts_[k] .. starts_[k + 1]) for k = row × columns_ + column.
    float cell_ = kCell;                 // m
    float originX_ = 0, originZ_ = 0;    // m, the grid's low corner
    int columns_ = 0, rows_ = 0;
    std::vector<uint32_t> starts_;
    std::vector<ColliderRecord*> entries_;
    // The triggers near an object's bounds, as of version_: those overlapping box, kept
    // while the object's bounds stay inside it.
    struct Near {
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
        uint64_t version = ~uint64_t{0};
        std::vector<ColliderRecord*> triggers;  // in creation order
    };
    static constexpr float kNearReach = 8.0f;          // m the box reaches beyond the bounds: several steps of travel
    static constexpr std::size_t kMostNear = 256;      // objects come and go; a long run starts over
    // Appends the triggers overlapping [lo, hi] to out, as Query does, from near.
    void QueryNear(Near& near, const btVector3& lo, const btVector3& hi, std::vector<ColliderRecord*>& out);

    std::unordered_map<const btCollisionObject*, Near> nearObjects_;  // looked up, never walked
    std::vector<ColliderRecord*> near_;  // scratch of FindTouches
    BoxParts parts_;                     // scratch of FindTouches
    bool dirty_ = false;
    uint64_t version_ = 0;
};

}  // namespace engine::physics_internal

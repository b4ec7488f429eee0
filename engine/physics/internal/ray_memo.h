#pragma once
// Engine-internal: the answers of the nearest-hit rays cast while the world stands still
// between two physics steps. At 60 frames a second and 50 steps a second one frame in six
// has no step, and the racers' sensors then cast exactly the rays of the frame before.
// The owner forgets every answer whenever something a ray could see may have changed (a
// step, a sync of colliders or bodies, a change of layers) and keeps none while a step
// moves things.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/internal/ray_queries.h"

namespace engine::physics_internal {

class RayMemo {
public:
    struct Answer {
        bool found = false;
        RayHit hit;  // valid when found
    };

    // Forgets every answer and keeps none until Open (a step is under way).
    void Close() {
        Forget();
        open_ = false;
    }
    // Forgets every answer and keeps the ones given from now on.
    void Open() {
        Forget();
        open_ = true;
    }
    // Forgets every answer.
    void Forget();
    bool open() const { return open_; }
    // Counts the Forgets: what else is worked out once for the world as it stands (the
    // poses of bodies' parts) is good while the memo is open and this has not moved on.
    uint64_t epoch() const { return epoch_; }

    // A ray and its filter as the memo tells them apart: bit for bit (a ray a rounding
    // apart is another ray).
    struct Key {
        Key(const btVector3& from, const btVector3& to, const RayFilter& f)
            : ray{from.x(), from.y(), from.z(), to.x(), to.y(), to.z()}, filter(f) {}
        float ray[6];
        RayFilter filter;
    };

    // The answer kept for key since the last Forget, or null; then slot tells Keep where
    // it goes.
    const Answer* Find(const Key& key, std::size_t& slot);
    // Keeps the answer for the key Find did not know (nothing while closed).
    void Keep(const Key& key, std::size_t slot, const Answer& answer);

    // Batches of rays cast together are kept whole: one look answers all of a racer's
    // sensors, where a look per ray would cost about what it saves.
    static constexpr std::size_t kMostRaysInBatch = 8;
    // A frame casts a batch per racer. A world that stands still for long (no steps, so
    // no Forget) keeps only the latest this many, each new one taking the oldest one's
    // place, so that a look stays short.
    static constexpr std::size_t kMostBatches = 32;
    // The answers kept for exactly these segments under filter (one per segment, in their
    // order) since the last Forget, or null.
    const Answer* FindBatch(std::span<const RaySegment> segments, const RayFilter& filter) const;
    // Keeps the answers of a batch FindBatch did not know (nothing while closed, or for a
    // batch longer than kMostRaysInBatch).
    void KeepBatch(std::span<const RaySegment> segments, const RayFilter& filter, std::span<const Answer> answers);

private:
    struct Batch {
        std::size_t count = 0;
        RayFilter filter;
        std::array<float, 6 * kMostRaysInBatch> rays{};  // per segment: from, then to
        std::array<Answer, kMostRaysInBatch> answers;
    };
    struct Slot {
        uint64_t generation = 0;  // the slot is in use when it equals generation_
        Key key{btVector3(0, 0, 0), btVector3(0, 0, 0), RayFilter{}};
        Answer answer;
    };

    std::size_t Home(const Key& key) const;
    void Grow();

    std::vector<Batch> batches_;  // the first batchesUsed_ are kept
    std::size_t batchesUsed_ = 0;
    std::size_t nextBatch_ = 0;  // where the next one goes once all kMostBatches are kept
    std::vector<Slot> slots_;  // open addressing, a power of two long
    std::size_t used_ = 0;
    uint64_t generation_ = 1;
    uint64_t epoch_ = 1;
    bool open_ = true;
};

}  // namespace engine::physics_internal

/*
 * Remembers ray answers until Forget, so that a repeated ray or batch need not be cast again.
 * Single rays live in a hash table with linear probing: a Find that misses hands out the free slot
 * that Keep then fills, with no other Find or Keep in between. Whole batches are kept apart and
 * searched one after another. While the memo is not open, lookups miss and nothing is stored.
 */
#include "engine/physics/internal/ray_memo.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine::physics_internal {
namespace {

constexpr std::size_t kFirstSlots = 256;

bool Same(const RayFilter& a, const RayFilter& b) {
    return a.layerMask == b.layerMask && a.hitTriggers == b.hitTriggers && a.ignoreBody == b.ignoreBody;
}

// Bitwise, to agree with the hash in Home: 0.0 and -0.0 count as different rays, which costs a
// miss but never gives a wrong answer.
bool Same(const RayMemo::Key& a, const RayMemo::Key& b) { return std::memcmp(a.ray, b.ray, sizeof(a.ray)) == 0 && Same(a.filter, b.filter); }

// A segment's ends as the memo compares them: bit for bit.
std::array<float, 6> Ends(const RaySegment& s) { return {s.from.x(), s.from.y(), s.from.z(), s.to.x(), s.to.y(), s.to.z()}; }

}  // namespace

void RayMemo::Forget() {
    ++epoch_;
    batchesUsed_ = 0;
    nextBatch_ = 0;
    if (used_ == 0) return;
    ++generation_;  // every slot reads as free without touching them
    used_ = 0;
}

// The ray's ends only: rays that differ in their filter alone are rare and share a home.
std::size_t RayMemo::Home(const Key& key) const {
    uint64_t h = 0;
    for (float f : key.ray) h = (h ^ std::bit_cast<uint32_t>(f)) * 0x9E3779B97F4A7C15ull;
    // The mask needs a power-of-two table, which Grow keeps by doubling from 256.
    return static_cast<std::size_t>(h >> 40) & (slots_.size() - 1);
}

const RayMemo::Answer* RayMemo::Find(const Key& key, std::size_t& slot) {
    if (!open_) return nullptr;
    // Keeps the table at most half full, so the probe below always meets a free slot and ends.
    // With 256 slots, 127 used still fit one more; at 128 used, 258 > 256 doubles the table.
    // Growing moves the slots, so answer pointers from earlier calls go stale.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.generation != generation_) {
            slot = i;
            return nullptr;
        }
        if (Same(s.key, key)) return &s.answer;
    }
}

void RayMemo::Keep(const Key& key, std::size_t slot, const Answer& answer) {
    if (!open_) return;
    Slot& s = slots_[slot];
    s.generation = generation_;
    s.key = key;
    s.answer = answer;
    ++used_;
}

void RayMemo::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        // Slots of older generations are forgotten answers and are dropped here.
        if (s.generation != generation_) continue;
        std::size_t i = Home(s.key);
        while (slots_[i].generation == generation_) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

const RayMemo::Answer* RayMemo::FindBatch(std::span<const RaySegment> segments, const RayFilter& filter) const {
    if (!open_) return nullptr;
    for (std::size_t b = 0; b < batchesUsed_; ++b) {
        const Batch& batch = batches_[b];
        if (batch.count != segments.size() || !Same(batch.filter, filter)) continue;
        bool same = true;
        for (std::size_t k = 0; same && k < segments.size(); ++k) {
            const std::array<float, 6> ends = Ends(segments[k]);
            // Rays are compared in order, so the same rays in another order miss.
            same = std::memcmp(ends.data(), batch.rays.data() + 6 * k, sizeof(ends)) == 0;
        }
        if (same) return batch.answers.data();
    }
    return nullptr;
}

void RayMemo::KeepBatch(std::span<const RaySegment> segments, const RayFilter& filter, std::span<const Answer> answers) {
    if (!open_ || segments.size() > kMostRaysInBatch) return;
    std::size_t b = batchesUsed_;
    if (batchesUsed_ < kMostBatches) {
        if (batchesUsed_ == batches_.size()) batches_.emplace_back();
        ++batchesUsed_;
    } else {
        // Once full, the batches are overwritten in turn, oldest first.
        b = nextBatch_;
        nextBatch_ = (nextBatch_ + 1) % kMostBatches;
    }
    Batch& batch = batches_[b];
    batch.count = segments.size();
    batch.filter = filter;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const std::array<float, 6> ends = Ends(segments[k]);
        std::copy(ends.begin(), ends.end(), batch.rays.begin() + static_cast<long>(6 * k));
        batch.answers[k] = answers[k];
    }
}

}  // namespace engine::physics_internal

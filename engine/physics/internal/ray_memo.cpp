#include "engine/physics/internal/ray_memo.h"

#include <bit>
#include <cstring>

namespace engine::physics_internal {
namespace {

constexpr std::size_t kFirstSlots = 256;

bool Same(const RayMemo::Key& a, const RayMemo::Key& b) {
    return std::memcmp(a.ray, b.ray, sizeof(a.ray)) == 0 && a.filter.layerMask == b.filter.layerMask &&
           a.filter.hitTriggers == b.filter.hitTriggers && a.filter.ignoreBody == b.filter.ignoreBody;
}

}  // namespace

void RayMemo::Forget() {
    ++epoch_;
    if (used_ == 0) return;
    ++generation_;  // every slot reads as free without touching them
    used_ = 0;
}

// The ray's ends only: rays that differ in their filter alone are rare and share a home.
std::size_t RayMemo::Home(const Key& key) const {
    uint64_t h = 0;
    for (float f : key.ray) h = (h ^ std::bit_cast<uint32_t>(f)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 40) & (slots_.size() - 1);
}

const RayMemo::Answer* RayMemo::Find(const Key& key, std::size_t& slot) {
    if (!open_) return nullptr;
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
        if (s.generation != generation_) continue;
        std::size_t i = Home(s.key);
        while (slots_[i].generation == generation_) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace engine::physics_internal

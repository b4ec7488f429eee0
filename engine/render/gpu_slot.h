#pragma once
// GpuSlot: where the current render back end keeps its copy of a mesh or texture.
// The back end fills it on first use; the epoch tells a slot of an earlier back end
// (replaced since) from a live one. A copy of the owning resource starts with none.

#include <cstdint>

namespace engine {

struct GpuSlot {
    uint32_t index = 0;
    uint32_t epoch = 0;  // 0 = no GPU copy

    GpuSlot() = default;
    GpuSlot(const GpuSlot&) : GpuSlot() {}
    GpuSlot& operator=(const GpuSlot&) { return *this; }
};

}  // namespace engine

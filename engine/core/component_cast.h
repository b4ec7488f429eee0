#pragma once
// ComponentCast<T>(component): dynamic_cast<T*> for components, remembered per concrete
// type. Lookups by component type run many times a frame (every racer asks its object
// for its Rigidbody, its controller, its statistics), and a failed dynamic_cast walks
// the whole class hierarchy comparing type names. The outcome of the cast depends only
// on the component's concrete type, so it is worked out once per (concrete type, T) and
// then read from a small table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

class Component;

namespace component_cast_detail {

// One remembered cast: the concrete type and the byte offset from the Component base to
// the T base, or kNoCast when the concrete type is not a T.
struct CastEntry {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
};
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
// Distinct concrete types asked for one T; once full, casts are no longer remembered.
inline constexpr std::size_t kCastSlots = 64;

// The cast of a concrete type that is not in its home slot: further slots are probed, and
// a type never seen is worked out with dynamic_cast and remembered. Out of line, so that
// the inline lookup of ComponentCast stays small.
template <class T, class C>
[[gnu::noinline]] T* ProbeCast(C* component, std::array<CastEntry, kCastSlots>& table, std::size_t slot,
                               const std::type_info* type) {
    for (std::size_t probe = 0; probe < kCastSlots; ++probe, slot = (slot + 1) % kCastSlots) {
        CastEntry& entry = table[slot];
        if (entry.type == nullptr) {
            T* cast = dynamic_cast<T*>(component);
            entry.type = type;
            entry.offset = cast == nullptr ? kNoCast
                                           : reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(component);
            return cast;
        }
        if (entry.type == type) {
            if (entry.offset == kNoCast) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + entry.offset);
        }
    }
    return dynamic_cast<T*>(component);
}

}  // namespace component_cast_detail

template <class T, class C>
T* ComponentCast(C* component) {
    using namespace component_cast_detail;
    if (component == nullptr) return nullptr;
    // Per thread, so that a loader thread never races the main thread over the table.
    static thread_local std::array<CastEntry, kCastSlots> table{};
    const std::type_info* type = &typeid(*component);
    const std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kCastSlots;
    // The usual lookup: the type was seen before and sits in its home slot.
    const CastEntry& home = table[slot];
    if (home.type == type) {
        if (home.offset == kNoCast) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + home.offset);
    }
    return ProbeCast<T>(component, table, slot, type);
}

}  // namespace engine

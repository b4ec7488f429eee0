/*
 * Gives each Object a slot in one shared table and frees that slot when the object dies. The
 * registry owns the table, and g_slotView mirrors its address and size for the inline Lookup.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace object_detail {
constinit SlotView g_slotView;
}  // namespace object_detail

namespace {
using object_detail::Slot;
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: a zero id is absent
    std::vector<uint32_t> free;
    uint64_t nextSerial = 1;
    std::size_t live = 0;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() { Register(); }
Object::Object(const Object&) { Register(); }

void Object::Register() {
    Registry& r = registry();
    uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
        // Growth may move the array, so the view is refreshed here; reusing a free slot moves
        // nothing.
        object_detail::g_slotView = {r.slots.data(), r.slots.size()};
    }
    Slot& slot = r.slots[index];
    slot.object = this;
    // A new slot goes 0 to 1, then 2 on destruction and 3 on reuse, so an id holding 1 no longer
    // matches.
    if (++slot.generation == 0) slot.generation = 1;
    id_ = {index, slot.generation};
    serial_ = r.nextSerial++;
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    Slot& slot = r.slots[id_.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    r.free.push_back(id_.index);
    --r.live;
}

std::size_t Object::LiveCount() { return registry().live; }

}  // namespace engine

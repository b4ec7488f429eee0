#pragma once
// Object identity and handles. Every engine object registers in a slot table when it
// is constructed; a Handle<T> keeps (slot, generation) and reads as absent once the
// object is gone, so cross-object references never dangle. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation, so a default id is absent
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
public:
    Object();
    // A copy is a new object with its own identity.
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return id_; }
    // Creation order across the whole run: the stable key wherever order must not
    // depend on memory addresses.
    uint64_t Serial() const { return serial_; }

    // Handles read through this on every use, so it is inline.
    static Object* Lookup(ObjectId id);
    static std::size_t LiveCount();

private:
    void Register();
    ObjectId id_;
    uint64_t serial_ = 0;
};

namespace object_detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
// The slot table as lookups see it: where the registry keeps its slots, and how many.
struct SlotView {
    const Slot* slots = nullptr;
    std::size_t count = 0;
};
extern constinit SlotView g_slotView;
}  // namespace object_detail

inline Object* Object::Lookup(ObjectId id) {
    const object_detail::SlotView& view = object_detail::g_slotView;
    if (id.index == 0 || id.index >= view.count) return nullptr;
    const object_detail::Slot& slot = view.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : id_(object ? object->Id() : ObjectId{}) {}
    Handle(T& object) : id_(object.Id()) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Handle(const Handle<U>& other) : id_(other.Id()) {}

    T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    ObjectId id_;
};

}  // namespace engine

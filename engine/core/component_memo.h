#pragma once
// ComponentMemo<T>: GetComponent<T>() of one object, remembered until the object's list
// of components changes. For a component that asks its own object the same question
// every frame, most often for a component that is not there (a lookup that fails walks
// the whole list): the answer can only change when a component is added or removed,
// which the object counts.
//
// The memo keys what it remembers by the object's identity, which is never reused, so
// it may be asked about any object, one after another. A copy starts empty.

#include <cstdint>

#include "engine/core/game_object.h"

namespace engine {

template <class T>
class ComponentMemo {
public:
    ComponentMemo() = default;
    ComponentMemo(const ComponentMemo&) {}
    ComponentMemo& operator=(const ComponentMemo&) {
        object_ = {};
        return *this;
    }

    T* Get(const GameObject& object) {
        if (object_ != object.Id() || version_ != object.componentsVersion()) {
            object_ = object.Id();
            version_ = object.componentsVersion();
            found_ = object.GetComponent<T>();
        }
        return found_;
    }

private:
    ObjectId object_;  // none at first: no live object has it
    uint64_t version_ = 0;
    T* found_ = nullptr;
};

}  // namespace engine

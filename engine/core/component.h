#pragma once
// Component: a piece of state and behaviour attached to a GameObject. The engine calls
// Awake when the component's object first becomes active, OnEnable/OnDisable as the
// component becomes live or stops being live, and OnDestroy before it is deleted.
// Frame and physics callbacks live on Behaviour.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace engine {

class GameObject;
class Transform;

// Declares the type name used in content files and execution-order settings, and the
// copy used when a template is instantiated (the copy constructor; runtime-only state
// that must not be shared uses RuntimeOnly<T>).
#define ENGINE_COMPONENT(Type)                                                              \
public:                                                                                     \
    static constexpr std::string_view kTypeName = #Type;                                    \
    std::string_view TypeName() const override { return kTypeName; }                        \
    std::unique_ptr<::engine::Component> Clone() const override { return std::make_unique<Type>(*this); }

class Component : public Object {
public:
    static constexpr std::string_view kTypeName = "Component";

    Component() = default;
    // A copy belongs to no object until it is attached.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    ~Component() override = default;

    virtual std::string_view TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual void Reflect(FieldVisitor&) {}

    GameObject& gameObject() const { return *gameObject_; }
    // Inline (every per-frame path asks): the object's transform, kept from attachment.
    Transform& transform() const { return *transform_; }
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Only components with an enabled switch (behaviours, colliders, renderers) use it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    bool awoken() const { return awoken_; }
    int executionOrder() const { return executionOrder_; }

    // Called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Lifecycle;
    friend class World;
    friend struct ScenePasses;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // gameObject_'s, which never changes
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // between OnEnable and OnDisable
    bool destroyPending_ = false;
    int executionOrder_ = 0;
};

// Holds runtime state that a template copy must not share (engine back-end objects,
// caches): copying yields a default-constructed value.
template <class T>
struct RuntimeOnly {
    T value{};
    RuntimeOnly() = default;
    RuntimeOnly(const RuntimeOnly&) : value{} {}
    RuntimeOnly& operator=(const RuntimeOnly&) { return *this; }
    RuntimeOnly(RuntimeOnly&&) = default;
    RuntimeOnly& operator=(RuntimeOnly&&) = default;
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
    T& operator*() { return value; }
    const T& operator*() const { return value; }
};

}  // namespace engine

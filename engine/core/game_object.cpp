/*
 * Builds each object around its Transform and hands changes of activity and new components to the
 * scene or Lifecycle, which run the callbacks. State is stored before that hand-over, since the
 * refresh reads it back.
 */
#include "engine/core/game_object.h"

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    // The transform skips Attach: it is the first component, points to itself as its transform,
    // and does not raise componentsVersion_.
    t->transform_ = transform_;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= ProjectSettings::kLayerCount) {
        Log::Error("GameObject '" + name + "': layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent the object stays inactive in the hierarchy whatever its own flag
    // says.
    scene_->Refresh(*this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    Attach(std::move(component));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    c.transform_ = transform_;
    // The scene's own world goes first, then the current one; with neither, the order stays as it
    // was.
    if (World* w = scene_->world() ? scene_->world() : World::Current()) c.executionOrder_ = w->settings.ExecutionOrderOf(c.TypeName());
    components_.push_back(std::move(component));
    // Raised before the component wakes, so a ComponentMemo asked during Awake already looks
    // again.
    ++componentsVersion_;
    if (!scene_->running()) return;
    if (scene_->batchDepth_ > 0) {
        // Inside a batch the object is only queued, so the component does not wake within this
        // call.
        scene_->batch_.push_back(this);
        return;
    }
    Lifecycle::RefreshComponent(c);
}

namespace reflect_detail {
// Tries the target itself, then its object, then that object's components in list order, so a
// reference to one component can yield a sibling of the wanted type.
Object* ComponentOf(Object* target, bool (*matches)(Object*)) {
    if (matches(target)) return target;
    auto* go = dynamic_cast<GameObject*>(target);
    if (go == nullptr)
        if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
    if (go == nullptr) return nullptr;
    if (matches(go)) return go;
    for (const auto& c : go->components())
        if (matches(c.get())) return c.get();
    return nullptr;
}
}  // namespace reflect_detail

}  // namespace engine

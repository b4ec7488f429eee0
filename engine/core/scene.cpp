/*
 * Builds, copies, wakes and destroys the objects of one scene. objects_ owns them, while roots_ is
 * where the hierarchy walks begin. New objects reach Lifecycle through Refresh, either at once or
 * gathered in batch_ until the outermost EndBatch; before Start they are only stored. Destroy
 * marks and queues, and ProcessDestroyed later does the teardown and frees the memory.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/behaviour.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {
// References inside a copied hierarchy are pointed at the copies.
class RemapVisitor final : public FieldVisitorBase {
public:
    explicit RemapVisitor(const std::vector<std::pair<Object*, Object*>>& map) : map_(map) {}

    // A target missing from the map lies outside the copied hierarchy, so the copy goes on sharing
    // it with the original.
    void Visit(std::string_view, ReferenceField f) override {
        Object* target = f.get(f.handle);
        if (target == nullptr) return;
        for (const auto& [from, to] : map_)
            if (from == target) {
                f.set(f.handle, to);
                return;
            }
    }
    // Handles can sit inside lists and structs, so both are walked with this same visitor.
    void Visit(std::string_view, ListField f) override {
        const std::size_t n = f.size(f.list);
        for (std::size_t i = 0; i < n; ++i) f.visitElement(f.list, i, *this);
    }
    void Visit(std::string_view, StructField f) override { f.reflect(f.object, *this); }
    using FieldVisitorBase::Visit;

private:
    const std::vector<std::pair<Object*, Object*>>& map_;
};
}  // namespace

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { Shutdown(); }

// Teardown runs while all containers are still filled, because its callbacks may use them. The
// explicit clears also fix the order: objects_ goes before services_, whereas plain member
// destruction would free the services first. A second call finds running_ false and empty lists.
void Scene::Shutdown() {
    if (running_) {
        std::vector<GameObject*> all;
        for (Transform* root : roots_) Lifecycle::CollectHierarchy(root->gameObject(), all);
        Lifecycle::Teardown(all);
        running_ = false;
    }
    behaviours_.clear();
    newBehaviours_.clear();
    pendingStart_.clear();
    roots_.clear();
    objects_.clear();
    services_.clear();
}

// Every object begins as a root, with its Transform at execution order 0; callers that have a
// parent attach it afterwards. No Refresh happens here, so the caller must see to waking it.
GameObject& Scene::NewObject(std::string name) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject& go = *objects_.back();
    go.transform_->executionOrder_ = 0;
    roots_.push_back(go.transform_);
    return go;
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject& go = NewObject(std::move(name));
    if (parent != nullptr) go.transform().SetParent(parent, false);
    Refresh(go);
    return go;
}

// Does nothing before Start, which collects the whole scene itself. Inside a batch the same object
// may be added more than once; EndBatch drops the repeats.
void Scene::Refresh(GameObject& root) {
    if (!running_) return;
    if (batchDepth_ > 0) Lifecycle::CollectHierarchy(root, batch_);
    else Lifecycle::RefreshHierarchy(root);
}

void Scene::BeginBatch() { ++batchDepth_; }

// Only the call that brings the depth from 1 to 0 wakes the batch; an unmatched call is ignored.
// The list is swapped out first, so callbacks that open a batch of their own fill a fresh one.
// Repeats are removed keeping first-seen order.
void Scene::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<GameObject*> batch;
    batch.swap(batch_);
    std::vector<GameObject*> unique;
    std::unordered_set<GameObject*> seen;
    for (GameObject* go : batch)
        if (seen.insert(go).second) unique.push_back(go);
    if (running_) Lifecycle::RefreshObjects(unique);
}

void Scene::Start() {
    if (running_) return;
    // Set before the refresh, so that objects created by wake callbacks are refreshed too instead
    // of being skipped by Refresh.
    running_ = true;
    std::vector<GameObject*> all;
    for (Transform* root : std::vector<Transform*>(roots_)) Lifecycle::CollectHierarchy(root->gameObject(), all);
    Lifecycle::RefreshObjects(all);
}

// Copies one object, then its children, recording each original and its copy in the map.
// References still point at the originals on return; Instantiate remaps them.
GameObject& Scene::CloneTree(const GameObject& source, Transform* parent, std::vector<std::pair<Object*, Object*>>& map) {
    GameObject& copy = NewObject(source.name);
    copy.tag = source.tag;
    copy.layer_ = source.layer_;
    copy.activeSelf_ = source.activeSelf_;
    if (parent != nullptr) copy.transform().SetParent(parent, false);
    const Transform& st = source.transform();
    copy.transform().SetLocalPosition(st.localPosition());
    copy.transform().SetLocalRotation(st.localRotation());
    copy.transform().SetLocalScale(st.localScale());
    map.emplace_back(const_cast<GameObject*>(&source), &copy);
    map.emplace_back(&source.transform(), &copy.transform());
    // Starts at 1 because NewObject already made the copy's Transform, whose values and map entry
    // are handled above.
    for (std::size_t i = 1; i < source.components_.size(); ++i) {
        const Component& original = *source.components_[i];
        std::unique_ptr<Component> c = original.Clone();
        Component* raw = c.get();
        copy.Attach(std::move(c));
        map.emplace_back(const_cast<Component*>(&original), raw);
    }
    for (Transform* child : source.transform().children()) CloneTree(child->gameObject(), &copy.transform(), map);
    return copy;
}

// The batch keeps the copy asleep until its references are remapped; otherwise it could wake
// holding references into the original.
GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    BeginBatch();
    std::vector<std::pair<Object*, Object*>> map;
    GameObject& copy = CloneTree(original, parent, map);
    copy.name += "(Clone)";
    // Remapping waits for the whole tree, since a component may refer to a sibling that is cloned
    // after it.
    RemapVisitor remap(map);
    for (const auto& [from, to] : map)
        if (auto* c = dynamic_cast<Component*>(to)) c->Reflect(remap);
    std::vector<GameObject*> all;
    Lifecycle::CollectHierarchy(copy, all);
    // CloneTree never calls Refresh, so the new objects are put in the batch by hand.
    batch_.insert(batch_.end(), all.begin(), all.end());
    EndBatch();
    return copy;
}

// The outer batch holds back waking until the position is set: the inner call's EndBatch only
// lowers the depth from 2 to 1, so callbacks see the final placement.
GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    BeginBatch();
    GameObject& copy = Instantiate(original, parent);
    copy.transform().SetPositionAndRotation(position, rotation);
    EndBatch();
    return copy;
}

// Marks the whole hierarchy but queues only its top object, as DestroyNow takes the children
// along. A repeated call, or one on a child already marked through its parent, returns early.
void Scene::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    std::vector<GameObject*> all;
    Lifecycle::CollectHierarchy(object, all);
    for (GameObject* go : all) go->destroyPending_ = true;
    destroyQueue_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (&component == component.gameObject().transform_) {
        Log::Error("the Transform of '" + component.gameObject().name + "' cannot be destroyed; destroy the object instead");
        return;
    }
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    componentDestroyQueue_.push_back(&component);
}

// Tears down first, then removes every pointer the scene holds to the objects, and frees them
// last.
void Scene::DestroyNow(GameObject& object) {
    std::vector<GameObject*> all;
    Lifecycle::CollectHierarchy(object, all);
    for (GameObject* go : all) go->destroyPending_ = true;
    Lifecycle::Teardown(all);
    // Teardown callbacks may have re-parented or destroyed things: collect again.
    all.clear();
    Lifecycle::CollectHierarchy(object, all);
    object.transform().DetachFromParent();
    // Entries are set to null, not erased, so the others keep their positions; readers of these
    // lists must accept null. This must precede the erase below, because it reads each behaviour's
    // gameObject_.
    auto unlist = [&](std::vector<Behaviour*>& list) {
        for (Behaviour*& b : list)
            if (b != nullptr && b->gameObject_->destroyPending_) b = nullptr;
    };
    unlist(behaviours_);
    unlist(newBehaviours_);
    unlist(pendingStart_);
    const std::unordered_set<GameObject*> doomed(all.begin(), all.end());
    std::erase_if(objects_, [&doomed](const std::unique_ptr<GameObject>& go) { return doomed.contains(go.get()); });
}

void Scene::DestroyImmediate(GameObject& object) { DestroyNow(object); }

// Components go before objects, because their removal reads the owner, which the second loop may
// free. Both loops repeat until their queue is empty, since callbacks can queue more, and each
// pass works on a detached list so that those additions do not disturb the iteration.
void Scene::ProcessDestroyed() {
    while (!componentDestroyQueue_.empty()) {
        std::vector<Component*> queue;
        queue.swap(componentDestroyQueue_);
        for (Component* c : queue) {
            Lifecycle::TeardownComponent(*c);
            auto* b = dynamic_cast<Behaviour*>(c);
            if (b != nullptr) {
                for (auto* list : {&behaviours_, &newBehaviours_, &pendingStart_}) std::replace(list->begin(), list->end(), b, static_cast<Behaviour*>(nullptr));
            }
            GameObject& owner = *c->gameObject_;
            std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            ++owner.componentsVersion_;
        }
    }
    while (!destroyQueue_.empty()) {
        // Destroying one entry can also free a later one, for example when a callback calls
        // DestroyImmediate on it. A handle then reads as null and the entry is skipped, where a
        // raw pointer would dangle.
        std::vector<Handle<GameObject>> queue;
        for (GameObject* go : destroyQueue_) queue.emplace_back(go);
        destroyQueue_.clear();
        for (auto& h : queue)
            if (GameObject* go = h.Get()) DestroyNow(*go);
    }
}

void Scene::AddRoot(Transform& t) { roots_.push_back(&t); }
// Erasing keeps the order of the remaining roots, which the hierarchy walks follow.
void Scene::RemoveRoot(Transform& t) { std::erase(roots_, &t); }

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(&t->gameObject());
    return out;
}

// An inactive object hides its whole subtree, so checking activeSelf is enough: the walk reaches a
// child only through active parents.
void Scene::CollectObjects(std::vector<GameObject*>& out, bool includeInactive) const {
    struct Walk {
        static void Run(GameObject& go, std::vector<GameObject*>& out, bool includeInactive) {
            if (!includeInactive && !go.activeSelf()) return;
            out.push_back(&go);
            for (Transform* child : go.transform().children()) Run(child->gameObject(), out, includeInactive);
        }
    };
    for (Transform* root : roots_) Walk::Run(root->gameObject(), out, includeInactive);
}

// Returns the first match in hierarchy order; inactive objects are not searched.
GameObject* Scene::Find(std::string_view name) const {
    std::vector<GameObject*> all;
    CollectObjects(all);
    for (GameObject* go : all)
        if (go->name == name) return go;
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> all;
    CollectObjects(all);
    for (GameObject* go : all)
        if (go->tag == tag) return go;
    return nullptr;
}

// Appends to out without clearing it.
void Scene::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    std::vector<GameObject*> all;
    CollectObjects(all);
    for (GameObject* go : all)
        if (go->tag == tag) out.push_back(go);
}

// Uses an index and rereads the size because a step may call Service for a new type, which grows
// services_ and would invalidate iterators. A service added this way is stepped in the same pass.
void Scene::StepServices(float dt) {
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->FixedStep(dt);
}

void Scene::FrameEndServices() {
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i].service->FrameEnd();
}

}  // namespace engine

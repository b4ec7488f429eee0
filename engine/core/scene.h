#pragma once
// Scene: owns its GameObjects, the lists of live behaviours in execution order, and
// its services (physics world and the like). A scene that is not running (an asset
// scene holding templates, or one still being built) makes no lifecycle calls.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class World;
class Behaviour;

// A per-scene subsystem the World steps: physics, rendering and the like.
class SceneService {
public:
    virtual ~SceneService() = default;
    // After every FixedUpdate of a fixed step.
    virtual void FixedStep(float /*dt*/) {}
    // After LateUpdate, once per frame.
    virtual void FrameEnd() {}
};

class Scene {
public:
    explicit Scene(std::string name = "Untitled", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool running() const { return running_; }
    World* world() const { return world_; }

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deep copy of a hierarchy from any scene (templates live in asset scenes) with its
    // component state; references into the copied hierarchy point at the copies. The
    // copy's name gets "(Clone)". The copy wakes in execution order as one batch.
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

    // Deferred to the end of the frame; children go with their parent.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);

    // Objects created inside a batch wake together, in execution order, at EndBatch.
    void BeginBatch();
    void EndBatch();

    // Starts lifecycle calls: every active object wakes, in execution order.
    void Start();

    std::vector<GameObject*> RootObjects() const;
    // All objects in hierarchy order (roots in creation order, parents before children).
    void CollectObjects(std::vector<GameObject*>& out, bool includeInactive = false) const;
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* root : roots_)
            if (T* t = root->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (Transform* root : roots_) root->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    std::size_t objectCount() const { return objects_.size(); }

    template <class T>
    T& Service() {
        if (T* s = FindService<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        services_.push_back({std::type_index(typeid(T)), std::move(owned)});
        return ref;
    }
    template <class T>
    T* FindService() const {
        for (const auto& s : services_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.service.get());
        return nullptr;
    }
    void StepServices(float dt);
    void FrameEndServices();

private:
    friend class World;
    friend struct ScenePasses;
    friend class Lifecycle;
    friend class GameObject;
    friend class Transform;

    struct ServiceEntry {
        std::type_index type;
        std::unique_ptr<SceneService> service;
    };

    GameObject& NewObject(std::string name);
    GameObject& CloneTree(const GameObject& source, Transform* parent, std::vector<std::pair<Object*, Object*>>& map);
    void AddRoot(Transform& t);
    void RemoveRoot(Transform& t);
    // Brings the hierarchy's lifecycle up to date now, or at the end of the batch.
    void Refresh(GameObject& root);
    void ProcessDestroyed();
    void DestroyNow(GameObject& object);
    void Shutdown();

    std::string name_;
    int buildIndex_;
    bool running_ = false;
    World* world_ = nullptr;
    int batchDepth_ = 0;
    std::vector<GameObject*> batch_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<ServiceEntry> services_;

    // Live behaviours in (execution order, creation) order; entries that stopped being
    // live are skipped and swept at the end of the frame.
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> newBehaviours_;
    std::vector<Behaviour*> pendingStart_;
};

}  // namespace engine

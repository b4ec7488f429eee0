#pragma once
// Internal: keeps each component's lifecycle state in line with its object's activity,
// its enabled switch and its scene. Every change (activation, enabling, attaching,
// re-parenting, a scene starting) ends in Refresh, which wakes components in execution
// order and puts components to sleep in hierarchy order.

#include <vector>

namespace engine {

class Component;
class GameObject;

class Lifecycle {
public:
    // The object and all its descendants.
    static void RefreshHierarchy(GameObject& root);
    // Exactly these objects (callers pass whole hierarchies in preorder).
    static void RefreshObjects(const std::vector<GameObject*>& objects);
    static void RefreshComponent(Component& component);
    // OnDisable for live components, then OnDestroy for awoken ones, in preorder.
    static void Teardown(const std::vector<GameObject*>& objects);
    static void TeardownComponent(Component& component);
    static void CollectHierarchy(GameObject& root, std::vector<GameObject*>& out);
    static bool ShouldBeLive(const Component& c);

private:
    static bool ObjectAwake(const GameObject& go);
    static void GoLive(Component& c);
    static void GoDead(Component& c);
};

}  // namespace engine

/*
 * Keeps the live cameras, lights and mesh renderers in three lists that are created on first use
 * and never destroyed. Cameras and lights are searched and kept sorted by serial. Renderers carry
 * their own place in the list instead, so adding and removing them needs no search, at the price
 * of an order that shifts on removal.
 */
#include "engine/render/render_registry.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

struct Lists {
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<MeshRenderer*> renderers;
};

Lists& L() {
    static auto* lists = new Lists;
    return *lists;
}

template <class T>
void InsertBySerial(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) != list.end()) return;
    // A camera disabled and enabled again returns to its place by creation, not to the end.
    const auto at = std::upper_bound(list.begin(), list.end(), &item, [](const T* a, const T* b) { return a->Serial() < b->Serial(); });
    list.insert(at, &item);
}

template <class T>
void Erase(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}

}  // namespace

void RenderRegistry::Add(Camera& camera) { InsertBySerial(L().cameras, camera); }
void RenderRegistry::Remove(Camera& camera) { Erase(L().cameras, camera); }
const std::vector<Camera*>& RenderRegistry::Cameras() { return L().cameras; }

void RenderRegistry::Add(Light& light) { InsertBySerial(L().lights, light); }
void RenderRegistry::Remove(Light& light) { Erase(L().lights, light); }
const std::vector<Light*>& RenderRegistry::Lights() { return L().lights; }

void RenderRegistry::Add(MeshRenderer& renderer) {
    auto& list = L().renderers;
    // The slot is the index plus one, so 0 means unlisted: the third renderer holds 3 and sits at
    // index 2.
    if (*renderer.registrySlot_ != 0) return;
    list.push_back(&renderer);
    *renderer.registrySlot_ = static_cast<int>(list.size());
}

void RenderRegistry::Remove(MeshRenderer& renderer) {
    auto& list = L().renderers;
    const int slot = *renderer.registrySlot_;
    if (slot == 0) return;
    // Swap with the last: removal costs the same however many renderers there are.
    const auto index = static_cast<std::size_t>(slot - 1);
    // Removing slot 2 of 5 moves the fifth renderer to index 1 and gives it slot 2. If the removed
    // one is itself the last, it is copied onto itself, so its slot must be zeroed after this
    // renumbering.
    list[index] = list.back();
    *list[index]->registrySlot_ = slot;
    list.pop_back();
    *renderer.registrySlot_ = 0;
}

const std::vector<MeshRenderer*>& RenderRegistry::Renderers() { return L().renderers; }

}  // namespace engine

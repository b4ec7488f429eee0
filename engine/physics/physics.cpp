/*
 * Forwards ray and line casts to the physics world of the current World's active scene, looked up
 * again on each call, so a scene change takes effect at the next cast. The shorter overloads end
 * in the full Raycast or Linecast; without a World a cast finds nothing.
 */
#include "engine/physics/physics.h"

#include "engine/core/world.h"

namespace engine::Physics {

PhysicsWorld* ActiveWorld() {
    World* w = World::Current();
    return w != nullptr ? &PhysicsWorld::Of(w->activeScene()) : nullptr;
}

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = ActiveWorld();
    if (world == nullptr) {
        // Clears what an earlier cast left in the caller's hit; with a world,
        // PhysicsWorld::Raycast does this itself.
        hit = RaycastHit{};
        return false;
    }
    return world->Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

// The hit is filled and dropped, so this costs as much as the full cast.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = ActiveWorld();
    if (world == nullptr) {
        hit = RaycastHit{};
        return false;
    }
    return world->Linecast(start, end, hit, layerMask, triggers);
}

bool Linecast(Vec3 start, Vec3 end, uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    if (PhysicsWorld* world = ActiveWorld()) world->RaycastAll(origin, direction, maxDistance, hits, layerMask, triggers);
    return hits;
}

}  // namespace engine::Physics

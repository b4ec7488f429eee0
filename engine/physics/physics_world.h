#pragma once
// PhysicsWorld: the per-scene physics simulation, stepped once per fixed step after
// every FixedUpdate. Order inside a step:
//   1. structural changes (bodies and colliders that went live or stopped), layer and
//      shape changes, moved Transforms;
//   2. kinematic moves (MovePosition/MoveRotation);
//   3. each wheel: ray, suspension, tyre forces in sub-steps;
//   4. forces, drag and constraints applied; one simulation step of exactly dt;
//   5. continuous collision for fast bodies; body poses written to Transforms;
//   6. trigger and collision events from diffing this step's contacts with the last
//      step's, delivered in a stable order (by creation serial).
// Game code reaches it through PhysicsWorld::Of(scene) or the Physics functions.
// Gravity is −9.81 m/s² along Y. Same inputs, same results: nothing depends on
// addresses or wall-clock time.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/query_trigger_interaction.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Rigidbody;

namespace physics_internal {
class PhysicsWorldImpl;
}

// The layer masks the ray casts use unless told otherwise.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kIgnoreRaycastLayerMask = 1u << 2;  // the built-in "Ignore Raycast" layer
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~kIgnoreRaycastLayerMask;
inline constexpr float kRayInfinity = 100000.0f;  // m: the longest ray a cast follows

class PhysicsWorld final : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Of(Scene& scene) { return scene.Service<PhysicsWorld>(); }

    Vec3 gravity() const;  // m/s²
    void SetGravity(Vec3 metresPerSecondSquared);

    // The first hit along the ray within maxDistance. direction need not be unit.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // One ray of a batch, as Raycast takes it.
    struct Ray {
        Vec3 origin;
        Vec3 direction;     // need not be unit
        float maxDistance;  // m
    };
    // The first hit of each ray (hits[k] for rays[k], its collider null for a miss): the
    // very hits Raycast gives one ray at a time, for less when the rays lie close together
    // (a racer's sensors): the world's objects are sorted out once for the lot. hits is at
    // least as long as rays. Returns the number of rays that hit. With lookThrough, the
    // rays pass through that body's colliders (a racer's own, for rays cast from it).
    int RaycastEach(std::span<const Ray> rays, std::span<RaycastHit> hits, uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal, const Rigidbody* lookThrough = nullptr);
    // The first hit on the segment from start to end.
    bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first (out is cleared first); returns the count.
    int RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                   uint32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Whether anything that moves with a rigid body other than `except` (the body's
    // colliders and the triggers that follow it) could meet the segment from start to end:
    // its bounds meet the segment's. Cheap beside a ray cast; a ray that only reacts to
    // bodies need not be cast when it says no.
    bool AnyBodyNear(Vec3 start, Vec3 end, const Rigidbody* except = nullptr);
    // Builds the back end's shapes for every collider in the scene now, so that the first
    // step or query after loading a big scene does not pay for it (a track's height field
    // and meshes take a good part of a second). Queries and steps do it anyway when needed.
    void Prepare();

    void FixedStep(float dt) override;

    // Engine use.
    physics_internal::PhysicsWorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<physics_internal::PhysicsWorldImpl> impl_;
};

}  // namespace engine

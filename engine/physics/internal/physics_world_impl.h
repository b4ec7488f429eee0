#pragma once
// Engine-internal: the back-end world behind PhysicsWorld, the registry of live physics
// components and the orchestration of one step (see physics_world.h for the order).
//
// Registration is immediate but back-end objects are made, moved between bodies and
// removed in Sync(), which runs at the start of every step and before every query; so
// components may go live or stop at any time, from physics callbacks included.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/project_settings.h"
#include "engine/physics/internal/indexed_dynamics_world.h"
#include "engine/physics/internal/contact_tracker.h"
#include "engine/physics/internal/records.h"
#include "engine/physics/internal/static_contact_gate.h"
#include "engine/physics/internal/static_trigger_index.h"
#include "engine/physics/internal/wheel_solver.h"

namespace engine {
class Scene;
class Terrain;
}  // namespace engine

namespace engine::physics_internal {

class CollisionFilter;

class PhysicsWorldImpl {
public:
    explicit PhysicsWorldImpl(Scene& scene);
    ~PhysicsWorldImpl();
    PhysicsWorldImpl(const PhysicsWorldImpl&) = delete;
    PhysicsWorldImpl& operator=(const PhysicsWorldImpl&) = delete;

    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(WheelCollider& wheel);
    void Unregister(WheelCollider& wheel);
    void Register(Terrain& terrain);
    void Unregister(Terrain& terrain);
    Terrain* FirstTerrain() const;

    void Step(float dt);
    // Queries see the world as of the last step plus whatever went live since.
    void PrepareQueries() {
        if (dirty_) Sync();
    }
    // Notices colliders added, removed or changed since the last step, then syncs.
    void PrepareAll() {
        DetectChanges();
        PrepareQueries();
    }
    // See PhysicsWorld::AnyBodyNear; the bodies as they stand now.
    bool AnyBodyNear(const btVector3& start, const btVector3& end, const Rigidbody* except) const;
    // A registered component changed something that needs Sync (centre of mass).
    void MarkDirty() { dirty_ = true; }

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    const ProjectSettings& settings() const;
    const std::array<uint32_t, ProjectSettings::kLayerCount>& collisionMatrix() const { return matrix_; }
    Vec3 gravity() const;
    void SetGravity(Vec3 g);

    // Velocity of a body's material at a world point, as of now.
    static Vec3 PointVelocity(const btRigidBody& body, Vec3 worldPoint);
    // The pose of a body's Transform origin (not of its centre of mass).
    static void TransformPose(const BodyRecord& body, Vec3& position, Quat& rotation);
    // Adds to the force and torque applied at the body's next step.
    static void AccumulateForceAtPoint(BodyRecord& body, Vec3 force, Vec3 worldPoint);

private:
    template <class R>
    using Records = std::vector<std::unique_ptr<R>>;

    void DetectChanges();
    void Sync();
    void SweepRemoved();
    BodyRecord* FindOwner(const Collider& collider) const;
    void Attach(ColliderRecord& rec, BodyRecord* owner);
    void Detach(ColliderRecord& rec);
    void CreateBody(BodyRecord& body);
    void RemoveBody(BodyRecord& body);
    void RefreshBody(BodyRecord& body);
    void ApplyBodySettings(BodyRecord& body);
    void UpdateMassProperties(BodyRecord& body);
    void PlaceChildren(BodyRecord& body);
    void SyncPoses();
    void ApplyMoves(float dt);
    void PrepareBodies(float dt);
    void FinishBodies();
    void FollowBody(const BodyRecord& body);
    void WriteTransform(BodyRecord& body);
    void FindStaticSolids();
    // Whether nothing the sweep of SweepFast could stop at comes near the sphere's path
    // from → to: every solid whose broadphase bounds the path's bounds overlap is a static
    // mesh with no triangle there. The usual case (a racer on the road, nothing ahead);
    // then the sweep need not be made. Only solids are asked: the broadphase is full of
    // trigger boxes that the sweep passes through.
    bool SweptPathClear(BodyRecord& body, const btVector3& from, const btVector3& to, float r);
    void SweepFast(BodyRecord& body);
    void RefreshLayers(ColliderRecord& rec);
    void RefreshProxy(btCollisionObject& object);
    void AddBodyToWorld(BodyRecord& body);
    void ComputeSprungMasses();
    void FindStaticTriggerTouches(std::vector<TriggerTouch>& touches);

    Scene& scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<GatedDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;  // SweptPathClear reads its proxies' bounds
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<IndexedDynamicsWorld> dynamics_;
    std::unique_ptr<CollisionFilter> filter_;

    std::array<uint32_t, ProjectSettings::kLayerCount> matrix_{};
    Records<BodyRecord> bodies_;
    Records<ColliderRecord> colliders_;
    StaticTriggerIndex staticTriggers_;
    Records<WheelRecord> wheels_;
    // Static colliders with an own object whose Transform moved, as found by the last
    // DetectChanges; stands for all of them only while staticsListed_ (no Sync since).
    std::vector<ColliderRecord*> movedStatics_;
    // What moves with each body, bounded as it stands; bodies move only within Step and
    // Sync, which forget these.
    struct BodyBounds {
        const Rigidbody* rb;
        btVector3 lo, hi;
    };
    mutable std::vector<BodyBounds> bodyBounds_;
    mutable bool bodyBoundsKnown_ = false;
    bool staticsListed_ = false;
    std::vector<ColliderRecord*> staticSolids_;  // colliders with an own object that blocks, as of the last Sync
    std::vector<Handle<Terrain>> terrains_;
    bool dirty_ = false;
    ContactTracker contacts_;
    WheelScratch wheelScratch_;
    std::vector<Vec2> sprungPoints_;
    std::vector<float> sprungShares_;
};

}  // namespace engine::physics_internal

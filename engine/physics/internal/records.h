#pragma once
// Engine-internal: what the physics world keeps for each live rigid body, collider and
// wheel, next to the back-end objects made for them. Records are owned by the world;
// a component keeps a pointer to its record while it is registered.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/internal/mesh_clearance.h"
#include "engine/physics/internal/shape_desc.h"

class btTriangleInfoMap;

namespace engine {
class Collider;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace engine

namespace engine::physics_internal {

struct BodyRecord;
struct ColliderRecord;
struct WheelRecord;

// A body's pair with one static mesh as the contact gate last left it untested: from one
// pass over the pairs to the next nothing else runs the pair's test, so what the gate
// then checked of its cached state (no contact points, a sub-test for every part the
// mesh's layer meets) still holds while the pair keeps the same test object.
struct QuietPair {
    uint64_t pass = 0;                            // the pass over the pairs that left it untested
    const void* algorithm = nullptr;              // the pair's test object then
    const btCollisionObject* mesh = nullptr;
    int revision = -1;                            // the body's compound version then
    uint32_t parts = 0;                           // bit per compound part the mesh's layer meets
};

// How ray casts treat a back-end collision object; kept in the object's user index so that
// a ray can pass over it without looking further. Bodies keep the back end's -1 (solid).
enum RayRole : int { kRaySolid = 0, kRayTrigger = 1, kRayIndexed = 2 };

// What a back-end collision object stands for; it is the object's user pointer.
struct ObjectInfo {
    BodyRecord* owner = nullptr;         // the body it moves with; null = static
    ColliderRecord* collider = nullptr;  // the one collider of an own object; null for a body's compound
    uint32_t layerBits = 0;              // one bit per layer of the colliders inside
    bool trigger = false;
};

// A collision shape and everything it reads in place.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btStridingMeshInterface> mesh;
    std::unique_ptr<btTriangleInfoMap> edges;
    std::vector<float> heights;              // m: height-field samples
    std::shared_ptr<const void> keepAlive;   // the mesh or terrain data the shape reads
    btTransform offset = btTransform::getIdentity();  // collider object pose → shape origin
    bool worldAligned = false;               // terrain: the object's rotation is ignored
    float volume = 0;                        // m³, weights the automatic centre of mass
};

struct ColliderRecord {
    // What the checks of every step read, side by side at the front (there are hundreds
    // of records, polled every step).
    Collider* collider = nullptr;  // null once unregistered
    const Transform* transform = nullptr;  // the collider's own
    uint64_t transformVersion = 0;
    uint64_t shapeVersion = 0;     // transform version the world scale in desc was last seen at
    bool removed = false;
    bool attached = false;
    bool trigger = false;
    bool rebuild = false;          // shape or trigger flag changed
    int layer = 0;
    ShapeDesc desc;

    uint64_t serial = 0;
    BuiltShape built;
    BodyRecord* owner = nullptr;   // valid while attached
    btTransform localPose = btTransform::getIdentity();  // the collider object relative to the owner's Transform
    std::unique_ptr<btCollisionObject> object;  // own object (static colliders, triggers)
    ObjectInfo info;                            // the own object's user data
    const std::array<uint32_t, 32>* matrix = nullptr;  // the world's collision matrix
    // A static trigger box held by the world's trigger index instead of the back end's
    // world; its object's broad-phase handle is then this stand-alone proxy.
    bool indexed = false;
    btBroadphaseProxy standaloneProxy;

    // The own object's shape bounds in world space, for the pose and shape they were
    // worked out for (a static mesh is asked for them by every body near it, every step).
    btTransform boundsPose = btTransform::getIdentity();
    const btCollisionShape* boundsShape = nullptr;
    btVector3 boundsLo{0, 0, 0}, boundsHi{0, 0, 0};
    uint64_t boundsPass = 0;  // the pass over the pairs that last checked them (nothing moves within one)
    // A static mesh's slot in each body's MeshClearance, as of the last Sync; -1 for others.
    int clearanceSlot = -1;
};

struct BodyRecord {
    Rigidbody* rb = nullptr;  // null once unregistered
    uint64_t serial = 0;
    bool removed = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool shapeChanged = true;  // children changed: mass, centre and proxy need refreshing
    ObjectInfo info;
    std::vector<ColliderRecord*> solids;    // in the compound
    std::vector<ColliderRecord*> triggers;  // own objects that follow the body
    std::vector<WheelRecord*> wheels;

    // Settings last handed to the back end.
    float mass = 0;
    bool kinematic = false;
    int constraints = 0;
    bool useGravity = true;
    Vec3 com{0, 0, 0};  // local centre of mass in use
    uint64_t transformVersion = 0;

    // Accumulated until the next step, world axes.
    Vec3 force{0, 0, 0};                  // N
    Vec3 torque{0, 0, 0};                 // N·m
    Vec3 velocityChange{0, 0, 0};         // m/s
    Vec3 angularVelocityChange{0, 0, 0};  // rad/s
    Vec3 angularImpulse{0, 0, 0};         // N·m·s
    bool movePosition = false;
    bool moveRotation = false;
    Vec3 targetPosition{0, 0, 0};
    Quat targetRotation{1, 0, 0, 0};

    // State just before the last simulation step.
    Vec3 preVelocity{0, 0, 0};
    Vec3 preAngularVelocity{0, 0, 0};
    btTransform prePose = btTransform::getIdentity();

    // Continuous collision: a sphere inside the body, centre in the body's frame
    // relative to its centre of mass.
    btVector3 ccdCenter{0, 0, 0};
    float ccdRadius = 0;  // m; 0 = no continuous collision

    // Where the static meshes around the body are known to leave room.
    MeshClearance clearance;
    // The compound's parts' bounds in world space, for the pose and compound version they
    // were worked out for (asked by each static mesh near the body, every step); -1 when
    // a part has moved on the body since.
    std::vector<std::array<btVector3, 2>> partBounds;
    btTransform partBoundsPose = btTransform::getIdentity();
    int partBoundsRevision = -1;
    uint64_t partBoundsPass = 0;  // the pass over the pairs that last checked them
    // By static mesh slot: the pairs the contact gate left untested in its last pass.
    std::vector<QuietPair> quietPairs;
};

struct WheelRecord {
    WheelCollider* wheel = nullptr;  // null once unregistered
    uint64_t serial = 0;
    bool removed = false;
    bool warned = false;  // about having no body
    BodyRecord* owner = nullptr;
};

inline ObjectInfo* InfoOf(const btCollisionObject* object) { return static_cast<ObjectInfo*>(object->getUserPointer()); }
inline ColliderRecord* RecordOf(const btCollisionShape* shape) { return static_cast<ColliderRecord*>(shape->getUserPointer()); }

// The collider a contact or ray hit on object touched: the compound child for a body,
// the object's own collider otherwise.
ColliderRecord* ResolveCollider(const btCollisionObject* object, int childIndex);

}  // namespace engine::physics_internal

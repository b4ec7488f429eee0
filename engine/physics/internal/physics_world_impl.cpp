// Sections: construction and settings; registration; structure (change detection,
// Sync, attaching colliders, making bodies and their mass); poses and motion
// (teleports, kinematic moves, forces, continuous collision, writing Transforms); the
// step itself.

#include "engine/physics/internal/physics_world_impl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/collision_filter.h"
#include "engine/physics/internal/shape_builder.h"
#include "engine/physics/internal/sprung_mass.h"
#include "engine/physics/internal/static_contact_gate.h"
#include "engine/physics/internal/wheel_solver.h"
#include "engine/physics/internal/wheel_state.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain.h"
#include "engine/physics/wheel_collider.h"

namespace engine::physics_internal {
namespace {

constexpr float kGravity = 9.81f;            // m/s²
constexpr float kMinMass = 1e-4f;            // kg: lighter bodies are given this mass
// Near holds both the distance between two origins and the dot product of two rotations to this
// one number.
constexpr float kPoseTolerance = 1e-5f;      // m and quaternion units: smaller drift is not a move
constexpr float kCcdRadiusShare = 0.5f;      // of the body's smallest half extent
constexpr int kPoolSize = 256;               // contact manifolds and pair tests kept ready

// Puts records in serial order, so the loops over them, and what they add to Bullet, do not depend
// on the order in which components were registered.
template <class R>
void SortBySerial(std::vector<std::unique_ptr<R>>& records) {
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a->serial < b->serial; });
}

// Leaves the Transform's scale out: Bullet poses are rigid, and the scale goes into the shape's
// description instead.
btTransform PoseOf(const Transform& t) { return ToBt(t.position(), t.rotation()); }

// b relative to a: a⁻¹·b, without scale.
btTransform Relative(const Transform& a, const Transform& b) { return PoseOf(a).inverseTimes(PoseOf(b)); }

// SyncPoses uses this to tell a child that really moved on its body from one whose relative pose
// merely came out a little different in rounding.
bool Near(const btTransform& a, const btTransform& b) {
    // Compares squares, which needs no root.
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseTolerance * kPoseTolerance) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // q and -q are the same rotation, hence the inner fabs. The dot product is the cosine of half
    // the angle between them, so a turn of less than about half a degree (0.009 rad) passes as
    // near.
    return std::fabs(std::fabs(qa.dot(qb)) - 1) < kPoseTolerance;
}

btTransform Translation(Vec3 v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

// Drops the value wherever it stands and keeps the order of the rest, so a list sorted by serial
// stays sorted. A value not in the list changes nothing.
template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Removes the components along the body's frozen local rotation axes.
btVector3 WithoutFrozenSpin(const btRigidBody& body, btVector3 omega, int constraints) {
    // The columns of the basis are the body's own axes in world space, the space omega is given
    // in.
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    const RigidbodyConstraints c = static_cast<RigidbodyConstraints>(constraints);
    const RigidbodyConstraints axes[3] = {RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                                          RigidbodyConstraints::FreezeRotationZ};
    for (int i = 0; i < 3; ++i)
        if (HasFlag(c, axes[i])) {
            const btVector3 axis = basis.getColumn(i);
            // Takes away the part of the spin along this axis. With an unturned body and Y frozen,
            // (1, 2, 3) becomes (1, 0, 3). The axes are at right angles, so taking one away leaves
            // the others as they were.
            omega -= axis * omega.dot(axis);
        }
    return omega;
}

// A factor of 0 or 1 for each world axis, to be multiplied into a velocity. Frozen positions
// follow the world's axes, while frozen rotations follow the body's own.
btVector3 LinearFactor(int constraints) {
    const RigidbodyConstraints c = static_cast<RigidbodyConstraints>(constraints);
    return {HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f, HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
            HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
}

btVector3 ClampSpin(btVector3 omega, float limit) {
    const float len = omega.length();
    if (limit >= 0 && len > limit) omega *= limit / len;
    return omega;
}

// The continuous-collision sweep: stops at the first solid the body's layers collide
// with, moving into it.
class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    // Keeps references to the body and the matrix, so it must not outlive the sweep it is made
    // for.
    SweepCallback(const BodyRecord& body, const LayerMatrix& matrix, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), body_(body), matrix_(matrix), motion_(to - from) {}

    // Decides by the layer matrix alone, without the base class's group and mask test, since
    // objects are added with the same group and mask. Objects without an ObjectInfo, triggers and
    // the body itself are passed over.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (info == nullptr || info->trigger || info->owner == &body_) return false;
        return LayersCollide(matrix_, body_.info.layerBits, info->layerBits);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Bullet may give the normal in the space of the object that was hit; it has to be turned
        // into world space before it can be compared with the motion.
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // For a motion of (0, 0, 2) over a road with normal (0, 1, 0) the product is 0, so the
        // road does not stop the body. Returning 1 without calling the base leaves the closest hit
        // as it was and lets the sweep go on.
        if (normal.dot(motion_) >= 0) return 1;  // moving away or along the surface
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    const BodyRecord& body_;
    const LayerMatrix& matrix_;
    // Not of unit length: only the sign of its product with a normal is used.
    btVector3 motion_;
};

// Whether the object's bounds in the broadphase (what the sweep's own broadphase pass
// tests) overlap the box.
// The box around the segment from → to, grown by room on every side.
void SegmentBounds(const btVector3& from, const btVector3& to, btScalar room, btVector3& lo, btVector3& hi) {
    // From (0, 0, 0) to (2, 0, -1) with room 0.5 gives lo (-0.5, -0.5, -1.5) and hi (2.5, 0.5,
    // 0.5).
    lo = from;
    hi = from;
    lo.setMin(to);
    hi.setMax(to);
    lo -= btVector3(room, room, room);
    hi += btVector3(room, room, room);
}

// The cast holds because the world is built on btDbvtBroadphase, whose proxies are btDbvtProxy. An
// object with no proxy is not in the broad phase and counts as not overlapping.
bool BroadphaseOverlap(const btCollisionObject& object, const btDbvtVolume& box) {
    const auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
    return proxy != nullptr && Intersect(proxy->leaf->volume, box);
}

}  // namespace

// Builds Bullet's parts in the order they need each other: the dispatcher takes the configuration,
// and the dynamics world takes them all. Bullet keeps plain pointers to them, so they have to live
// as long as the world does.
PhysicsWorldImpl::PhysicsWorldImpl(Scene& scene) : scene_(scene) {
    // The back end's default pools hold 4096 contact manifolds and as many pair tests,
    // touched up front (3.6 MB a world); a race needs about a hundred, and any beyond the
    // pool come from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<GatedDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<IndexedDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), configuration_.get());
    dynamics_->staticTriggers = &staticTriggers_;
    // Static triggers in the index have no broad phase pairs, so the dispatcher gets their touches
    // through this call. It captures this, so the object must stay at one address.
    dispatcher_->moreTouches = [this](std::vector<TriggerTouch>& touches) { FindStaticTriggerTouches(touches); };
    dynamics_->setGravity(btVector3(0, -kGravity, 0));
    // Static objects only change when moved, and then their bounds are updated by hand.
    dynamics_->setForceUpdateAllAabbs(false);
    // Set before the filter is made from it. Later changes are assigned into the same member, so
    // the pointers to it that collider records hold stay good.
    matrix_ = settings().collisionMatrix;
    filter_ = std::make_unique<CollisionFilter>(matrix_);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    CollisionFilter::InstallContactHooks();
}

// Colliders go first, because Detach still needs their owner's compound and the dynamics world.
// Components that outlive this world get their pointers to it cleared, so that a later Unregister
// finds no record and returns.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& rec : colliders_) {
        Detach(*rec);
        if (rec->collider != nullptr) {
            rec->collider->record_.value = nullptr;
            rec->collider->world_.value = nullptr;
        }
    }
    for (auto& body : bodies_) {
        // Bullet's world points at the body, so it is taken out before the record that owns it
        // goes.
        RemoveBody(*body);
        if (body->rb != nullptr) {
            body->rb->record_.value = nullptr;
            body->rb->world_.value = nullptr;
        }
    }
    for (auto& w : wheels_)
        if (w->wheel != nullptr) {
            w->wheel->record_.value = nullptr;
            w->wheel->wheelWorld_.value = nullptr;
        }
    for (auto& t : terrains_)
        if (Terrain* terrain = t.Get()) terrain->world_.value = nullptr;
}

// Takes the settings of the scene's world, else of the current world, else the defaults. The
// defaults are static so that the returned reference stays valid.
const ProjectSettings& PhysicsWorldImpl::settings() const {
    static const ProjectSettings kDefaults;
    if (World* w = scene_.world()) return w->settings;
    if (World* w = World::Current()) return w->settings;
    return kDefaults;
}

Vec3 PhysicsWorldImpl::gravity() const { return ToVec(dynamics_->getGravity()); }
void PhysicsWorldImpl::SetGravity(Vec3 g) { dynamics_->setGravity(ToBt(g)); }

// ---------------------------------------------------------------- registration

void PhysicsWorldImpl::Register(Rigidbody& rb) {
    // A component already registered, here or in another world, is left as it is.
    if (rb.record_.value != nullptr) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &rb;
    rec->serial = rb.Serial();
    // The way back from a Bullet object to its record: the body's user pointer is set to this info
    // in CreateBody.
    rec->info.owner = rec.get();
    rb.record_.value = rec.get();
    rb.world_.value = this;
    bodies_.push_back(std::move(rec));
    // No Bullet body is made here; the next Sync does that, once for however many components came
    // in.
    dirty_ = true;
}

void PhysicsWorldImpl::Unregister(Rigidbody& rb) {
    BodyRecord* rec = rb.record_.value;
    if (rec == nullptr) return;
    // There is no Bullet body yet if the component leaves before the first Sync; its stored
    // velocities then stand. CreateBody reads them back when it registers again.
    if (rec->body) {
        // Kept for when the body comes back.
        rb.velocity_.value = ToVec(rec->body->getLinearVelocity());
        rb.angularVelocity_.value = ToVec(rec->body->getAngularVelocity());
    }
    rec->rb = nullptr;
    // The record outlives the component until SweepRemoved, because Bullet's world and the
    // colliders' records still point at it. Its rb is null meanwhile, so Sync has to run before
    // code that reads rb.
    rec->removed = true;
    rb.record_.value = nullptr;
    rb.world_.value = nullptr;
    dirty_ = true;
}

void PhysicsWorldImpl::Register(Collider& collider) {
    if (collider.record_.value != nullptr) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &collider;
    rec->serial = collider.Serial();
    rec->transform = &collider.transform();
    // Points at the world's own matrix, so a change of the settings taken over in DetectChanges
    // reaches the record too.
    rec->matrix = &matrix_;
    collider.record_.value = rec.get();
    collider.world_.value = this;
    colliders_.push_back(std::move(rec));
    dirty_ = true;
}

void PhysicsWorldImpl::Unregister(Collider& collider) {
    ColliderRecord* rec = collider.record_.value;
    if (rec == nullptr) return;
    rec->collider = nullptr;
    // Only marked here: its shape and object may still be in use by Bullet and are taken apart by
    // Detach in SweepRemoved.
    rec->removed = true;
    collider.record_.value = nullptr;
    collider.world_.value = nullptr;
    dirty_ = true;
}

void PhysicsWorldImpl::Register(WheelCollider& wheel) {
    if (wheel.record_.value != nullptr) return;
    auto rec = std::make_unique<WheelRecord>();
    rec->wheel = &wheel;
    rec->serial = wheel.Serial();
    wheel.record_.value = rec.get();
    wheel.wheelWorld_.value = this;
    wheels_.push_back(std::move(rec));
    dirty_ = true;
}

void PhysicsWorldImpl::Unregister(WheelCollider& wheel) {
    WheelRecord* rec = wheel.record_.value;
    if (rec == nullptr) return;
    rec->wheel = nullptr;
    // A wheel has no Bullet object to take out, so SweepRemoved just erases the record, and Sync
    // rebuilds the bodies' wheel lists that pointed at it.
    rec->removed = true;
    wheel.record_.value = nullptr;
    wheel.wheelWorld_.value = nullptr;
    dirty_ = true;
}

void PhysicsWorldImpl::Register(Terrain& terrain) {
    terrain.world_.value = this;
    // A terrain has no record and needs no Sync: it counts from here on. The handle gives null
    // once the terrain is gone.
    terrains_.emplace_back(&terrain);
    std::sort(terrains_.begin(), terrains_.end(), [](const Handle<Terrain>& a, const Handle<Terrain>& b) {
        const Terrain* ta = a.Get();
        const Terrain* tb = b.Get();
        // Handles whose terrain is gone sort as serial 0; FirstTerrain steps over them.
        return (ta ? ta->Serial() : 0) < (tb ? tb->Serial() : 0);
    });
}

void PhysicsWorldImpl::Unregister(Terrain& terrain) {
    terrain.world_.value = nullptr;
    // Also clears out handles whose terrain has gone in the meantime.
    std::erase_if(terrains_, [&](const Handle<Terrain>& h) { return h.Get() == nullptr || h.Get() == &terrain; });
}

// The list is sorted by serial, so this is the living terrain with the lowest one, or null if
// there is none.
Terrain* PhysicsWorldImpl::FirstTerrain() const {
    for (const auto& h : terrains_)
        if (Terrain* t = h.Get()) return t;
    return nullptr;
}

// ---------------------------------------------------------------- structure

void PhysicsWorldImpl::FindStaticSolids() {
    // A record has an object of its own if it is a trigger or has no body, so one with an object
    // that is not a trigger is a static solid.
    staticSolids_.clear();
    int slots = 0;
    for (auto& rec : colliders_) {
        rec->clearanceSlot = -1;
        if (!rec->object || rec->trigger) continue;
        staticSolids_.push_back(rec.get());
        // Slots run 0, 1, 2 over the concave shapes alone. A mesh may get another slot after a
        // Sync; MeshClearance starts an entry over when it finds a different mesh there.
        if (rec->object->getCollisionShape()->isConcave()) rec->clearanceSlot = slots++;
    }
}

// Finds by polling what game code changed since the last step. Small changes (layers) are dealt
// with at once, moved static colliders are listed for SyncPoses, and whatever needs a new shape or
// owner sets dirty_ for Sync.
void PhysicsWorldImpl::DetectChanges() {
    dynamics_->rayMemo.Forget();  // layers and proxies may change below
    const auto& wanted = settings().collisionMatrix;
    // Pairs are filtered when they are found, so a new matrix has no effect on existing ones until
    // the proxies are refreshed. Solids of a body have no object and are covered by the body's own
    // proxy.
    if (wanted != matrix_) {
        matrix_ = wanted;
        for (auto& body : bodies_)
            if (body->inWorld) RefreshProxy(*body->body);
        for (auto& rec : colliders_)
            if (rec->object) RefreshProxy(*rec->object);
    }
    // BoxCollider is final and the only collider that describes a box, so the check of the
    // boxes (most of the scenery: trigger boxes along the track) is a direct, inline one.
    const auto sameOwnShape = [](const Collider& c, const ShapeDesc& d) {
        return d.kind == ShapeKind::Box ? static_cast<const BoxCollider&>(c).SameShape(d) : c.SameShape(d);
    };
    movedStatics_.clear();
    ShapeDesc desc;
    for (auto& rec : colliders_) {
        // A removed record has no collider to ask, and one not attached is read in full by Attach.
        if (rec->removed || !rec->attached) continue;
        const Collider& c = *rec->collider;
        const uint64_t version = rec->transform->version();
        // The usual case, all the scenery: not moved, nothing changed; the checks below,
        // in one pass, with nothing to do.
        if (version == rec->shapeVersion && version == rec->transformVersion && c.isTrigger == rec->trigger &&
            c.gameObject().layer() == rec->layer && sameOwnShape(c, rec->desc))
            continue;
        // The world scale in a shape changes only with its Transform: a collider that has
        // not moved is asked about its own fields alone.
        bool same = c.isTrigger == rec->trigger;
        // Two versions are kept: shapeVersion for when the shape was last described,
        // transformVersion for when the pose was last taken over. WriteTransform brings only the
        // second up to date, so a collider carried by a moving body is described again here in
        // case its scale changed.
        if (same && version != rec->shapeVersion) {
            desc = ShapeDesc{};
            c.DescribeShape(desc);
            same = desc == rec->desc;
            rec->shapeVersion = version;
        } else if (same) {
            same = sameOwnShape(c, rec->desc);
        }
        if (!same) {
            // Sync will detach and attach it again, and Attach reads layer and pose anew, so the
            // checks below can be left out.
            rec->rebuild = true;
            dirty_ = true;
            continue;
        }
        const int layer = c.gameObject().layer();
        if (layer != rec->layer) {
            rec->layer = layer;
            RefreshLayers(*rec);
        }
        if (version != rec->transformVersion) {
            // A moved collider may have been re-parented under another body (or none).
            if (FindOwner(c) != rec->owner) dirty_ = true;
            // transformVersion is left old on purpose: SyncPoses compares it again before it moves
            // the object.
            if (rec->owner == nullptr && rec->object) movedStatics_.push_back(rec.get());
        }
    }
    // Tells SyncPoses that movedStatics_ is complete. A Sync in between clears this, as records
    // may have gone or been attached anew.
    staticsListed_ = true;
}

// Walks up from the collider's own object to the nearest Rigidbody registered with this world; one
// without a record here is passed over in favour of one further up. Null makes the collider
// static.
BodyRecord* PhysicsWorldImpl::FindOwner(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t != nullptr; t = t->parent())
        if (const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>())
            if (rb->world_.value == this && rb->record_.value != nullptr) return rb->record_.value;
    return nullptr;
}

// Detaches before it erases, since Bullet and the owners' lists hold plain pointers to the
// records. Colliders go before bodies, because Detach reaches into the owner.
void PhysicsWorldImpl::SweepRemoved() {
    for (auto& rec : colliders_)
        if (rec->removed) Detach(*rec);
    std::erase_if(colliders_, [](const auto& rec) { return rec->removed; });
    std::erase_if(wheels_, [](const auto& rec) { return rec->removed; });
    for (auto& body : bodies_) {
        if (!body->removed) continue;
        // Its colliders find their new home in Sync.
        for (ColliderRecord* rec : std::vector<ColliderRecord*>(body->solids)) Detach(*rec);
        // Loops over a copy, because Detach erases from the very list.
        for (ColliderRecord* rec : std::vector<ColliderRecord*>(body->triggers)) Detach(*rec);
        RemoveBody(*body);
    }
    std::erase_if(bodies_, [](const auto& body) { return body->removed; });
}

// Brings records and Bullet objects into line. Bodies are made before colliders are attached, as
// Attach needs an owner with a compound; bodies are refreshed after that, once for all their
// colliders, and enter the world last, with bounds and layers known.
void PhysicsWorldImpl::Sync() {
    dirty_ = false;
    bodyBoundsKnown_ = false;
    movedStatics_.clear();
    staticsListed_ = false;  // records come and go below
    dynamics_->rayMemo.Forget();
    SweepRemoved();
    SortBySerial(bodies_);
    SortBySerial(colliders_);
    SortBySerial(wheels_);
    for (auto& body : bodies_)
        if (!body->body) CreateBody(*body);
    for (auto& rec : colliders_) {
        BodyRecord* owner = FindOwner(*rec->collider);
        // A changed shape and a changed owner are handled alike: taken off here, attached again on
        // the next line.
        if (rec->attached && (rec->owner != owner || rec->rebuild)) Detach(*rec);
        if (!rec->attached) Attach(*rec, owner);
    }
    // Built anew from the sorted records, so no pointer to an erased wheel is left and each list
    // is in serial order.
    for (auto& body : bodies_) body->wheels.clear();
    for (auto& w : wheels_) {
        BodyRecord* owner = FindOwner(*w->wheel);
        // Warns once for each record. Without an owner the wheel is in no body's list, and the
        // wheel steps go by those lists.
        if (owner == nullptr && !w->warned) {
            w->warned = true;
            Log::Warning("WheelCollider on '" + w->wheel->gameObject().name + "' has no Rigidbody on its object or above it; it does nothing");
        }
        w->owner = owner;
        if (owner != nullptr) owner->wheels.push_back(w.get());
    }
    for (auto& body : bodies_) {
        if (body->shapeChanged) RefreshBody(*body);
        if (!body->inWorld) AddBodyToWorld(*body);
    }
    // Comes after the attaching, since it reads the objects and shapes made there.
    FindStaticSolids();
    dynamics_->staticMeshes.Update(colliders_);
}

void PhysicsWorldImpl::Attach(ColliderRecord& rec, BodyRecord* owner) {
    Collider& c = *rec.collider;
    rec.rebuild = false;
    // Set before the shape is built, so that a collider whose shape fails is not tried again, and
    // logged again, at each Sync, but only when DetectChanges sees it change.
    rec.attached = true;
    rec.trigger = c.isTrigger;
    rec.layer = c.gameObject().layer();
    rec.desc = ShapeDesc{};
    c.DescribeShape(rec.desc);
    rec.transformVersion = c.transform().version();
    rec.shapeVersion = rec.transformVersion;
    rec.owner = owner;
    std::string error;
    if (!BuildShape(rec.desc, c, owner != nullptr && !rec.trigger, rec.built, error)) {
        if (!error.empty()) Log::Error(error);
        return;  // no shape: nothing to collide with until the collider changes
    }
    // Lets SyncPoses get from a compound's child back to its record.
    rec.built.shape->setUserPointer(&rec);
    rec.localPose = owner != nullptr ? Relative(owner->rb->transform(), c.transform()) : btTransform::getIdentity();

    // A body's solids have no object of their own: they become children of its compound when Sync
    // calls RefreshBody, which also works out mass and layers again.
    if (owner != nullptr && !rec.trigger) {
        owner->solids.push_back(&rec);
        std::sort(owner->solids.begin(), owner->solids.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
        owner->shapeChanged = true;
        return;
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(rec.built.shape.get());
    // With this flag Bullet calls the contact-added hook for the object's contacts.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rec.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= owner != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    object->setCollisionFlags(flags);
    // The layer has to be from 0 to 31 for the shift to be defined.
    rec.info = ObjectInfo{owner, &rec, 1u << rec.layer, rec.trigger};
    object->setUserPointer(&rec.info);
    object->setUserIndex(rec.trigger ? kRayTrigger : kRaySolid);
    rec.object = std::move(object);
    if (owner != nullptr) {
        // The record must have its object before this, as FollowBody places each trigger in the
        // list, this one included.
        owner->triggers.push_back(&rec);
        FollowBody(*owner);
    } else {
        const Transform& t = c.transform();
        const btTransform pose = rec.built.worldAligned ? Translation(t.position()) : PoseOf(t);
        rec.object->setWorldTransform(pose * rec.built.offset);
        // These triggers stay out of Bullet's world altogether; rec.indexed later tells Detach,
        // RefreshProxy and SyncPoses which way to go.
        if (rec.trigger && StaticTriggerIndex::Takes(*rec.built.shape)) {
            staticTriggers_.Add(rec);
            dynamics_->NoteObjectsChanged();
            return;
        }
    }
    // Group 1 and mask -1 let everything through: the overlap filter set in the constructor
    // decides by layers.
    dynamics_->addCollisionObject(rec.object.get(), 1, -1);
    // Bullet skips a pair when both sides are asleep, so static objects are not tested against
    // each other. A trigger on a body is kept awake, so it is tested against static ones too.
    rec.object->forceActivationState(owner != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// Undoes Attach in the way that fits: an indexed trigger, an object in Bullet's world, or a child
// of a body's compound. A collider whose shape failed has neither object nor shape and just has
// its fields reset.
void PhysicsWorldImpl::Detach(ColliderRecord& rec) {
    if (!rec.attached) return;
    if (rec.object) {
        if (rec.indexed) {
            staticTriggers_.Remove(rec);
            dynamics_->NoteObjectsChanged();
        } else {
            dynamics_->removeCollisionObject(rec.object.get());
        }
        rec.object.reset();
        if (rec.owner != nullptr) EraseValue(rec.owner->triggers, &rec);
    } else if (rec.owner != nullptr && rec.built.shape) {
        // The compound holds a plain pointer to the shape, so the child goes before the shape is
        // destroyed below.
        rec.owner->compound->removeChildShape(rec.built.shape.get());
        EraseValue(rec.owner->solids, &rec);
        rec.owner->shapeChanged = true;
    }
    rec.built = BuiltShape{};
    rec.owner = nullptr;
    rec.attached = false;
}

void PhysicsWorldImpl::CreateBody(BodyRecord& body) {
    Rigidbody& rb = *body.rb;
    body.compound = std::make_unique<btCompoundShape>(false, 0);
    // The inertia of 1 is a placeholder: shapeChanged is set below, so RefreshBody works out the
    // real one. No motion state is given, as poses are read from the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, kMinMass), nullptr, body.compound.get(), btVector3(1, 1, 1));
    body.body = std::make_unique<btRigidBody>(info);
    body.body->setUserPointer(&body.info);
    body.body->setCollisionFlags(body.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Like the usual game engines, no gyroscopic term: a spinning body keeps its axis.
    body.body->setFlags(body.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    // Together with DISABLE_DEACTIVATION in AddBodyToWorld this keeps bodies from going to sleep.
    body.body->setSleepingThresholds(0, 0);
    body.mass = rb.mass;
    body.kinematic = rb.isKinematic;
    body.constraints = static_cast<int>(rb.constraints);
    body.useGravity = rb.useGravity;
    body.com = rb.customCenterOfMass_ ? rb.centerOfMass_ : Vec3(0);
    const Transform& t = rb.transform();
    // Bullet puts a body's origin at its centre of mass. A Transform at (0, 1, 0) with the centre
    // at (0, -0.3, 0) gives a body at (0, 0.7, 0); TransformPose goes the other way.
    body.body->setWorldTransform(PoseOf(t) * Translation(body.com));
    body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
    body.body->setLinearVelocity(ToBt(rb.velocity_.value));
    body.body->setAngularVelocity(ToBt(rb.angularVelocity_.value));
    body.transformVersion = t.version();
    body.shapeChanged = true;
}

void PhysicsWorldImpl::AddBodyToWorld(BodyRecord& body) {
    dynamics_->addRigidBody(body.body.get(), 1, -1);
    body.body->forceActivationState(DISABLE_DEACTIVATION);
    body.inWorld = true;
}

// Leaves the Bullet body itself alone, so it can be added again, and does nothing when called a
// second time.
void PhysicsWorldImpl::RemoveBody(BodyRecord& body) {
    if (body.inWorld) dynamics_->removeRigidBody(body.body.get());
    body.inWorld = false;
}

void PhysicsWorldImpl::RefreshBody(BodyRecord& body) {
    body.shapeChanged = false;
    Rigidbody& rb = *body.rb;
    Vec3 com = rb.customCenterOfMass_ ? rb.centerOfMass_ : Vec3(0);
    if (!rb.customCenterOfMass_) {
        float volume = 0;
        Vec3 sum(0);
        // The mean of the solids' centres weighted by volume, as if they had one density. A volume
        // of 3 at x = 0 and one of 1 at x = 2 give x = 0.5. With no volume the centre stays at the
        // Transform's origin.
        for (const ColliderRecord* rec : body.solids) {
            const btTransform pose = rec->localPose * rec->built.offset;
            sum += ToVec(pose.getOrigin()) * rec->built.volume;
            volume += rec->built.volume;
        }
        if (volume > 0) com = sum / volume;
    }
    // Keep the Transform where it is while the centre of mass moves.
    Vec3 position;
    Quat rotation;
    // Has to come before body.com is set: the pose is worked out with the old centre and put back
    // with the new one.
    TransformPose(body, position, rotation);
    body.com = com;
    body.body->setWorldTransform(ToBt(position, rotation) * Translation(com));
    body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
    PlaceChildren(body);

    // The compound has a single proxy, so the body counts as being on the layers of all its solids
    // together.
    uint32_t bits = 0;
    for (const ColliderRecord* rec : body.solids) bits |= 1u << rec->layer;
    body.info.layerBits = bits;
    UpdateMassProperties(body);

    // Stays 0 without solids, which turns SweepFast off.
    body.ccdRadius = 0;
    if (!body.solids.empty()) {
        btVector3 lo, hi;
        body.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = 0.5f * (hi - lo);
        body.ccdCenter = 0.5f * (lo + hi);
        // A box of 2 x 1 x 4 m has half extents 1, 0.5 and 2, so the sphere's radius is 0.5 x 0.5
        // = 0.25 m.
        body.ccdRadius = kCcdRadiusShare * std::min({half.x(), half.y(), half.z()});
    }
    if (body.inWorld) RefreshProxy(*body.body);
}

void PhysicsWorldImpl::PlaceChildren(BodyRecord& body) {
    btCompoundShape& compound = *body.compound;
    body.partBoundsRevision = -1;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Child poses are relative to the Transform, but the compound's origin is the centre of mass,
    // so they are shifted back by it.
    const btTransform shift = Translation(-body.com);
    for (ColliderRecord* rec : body.solids) compound.addChildShape(shift * rec->localPose * rec->built.offset, rec->built.shape.get());
}

void PhysicsWorldImpl::UpdateMassProperties(BodyRecord& body) {
    btRigidBody& b = *body.body;
    const float mass = std::max(body.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    // For a solid ball the inertia is 2/5 m r²; with r = 0.5 that is 0.1 m.
    if (body.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m ball
    else body.compound->calculateLocalInertia(mass, inertia);
    // Worked out before setMassProps and written after it: a mass of 0 makes Bullet mark the body
    // static, which a kinematic one must not be.
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.kinematic) {
        b.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        b.setMassProps(mass, inertia);
        // An inverse inertia of 0 means no torque can turn the body about that local axis. It must
        // follow setMassProps, which writes these values anew.
        btVector3 inverse = b.getInvInertiaDiagLocal();
        const auto c = static_cast<RigidbodyConstraints>(body.constraints);
        if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) inverse.setX(0);
        if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) inverse.setY(0);
        if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) inverse.setZ(0);
        b.setInvInertiaDiagLocal(inverse);
    }
    b.setCollisionFlags(flags);
    b.setLinearFactor(LinearFactor(body.constraints));
    // Turns the local inverse inertia into world space, where PrepareBodies reads it.
    b.updateInertiaTensor();
    if (body.useGravity && !body.kinematic) {
        // The flag decides whether Bullet's world hands its own gravity to the body, so it is set
        // along with the body's gravity. setGravity multiplies by the mass and so comes after
        // setMassProps.
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(dynamics_->getGravity());
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorldImpl::ApplyBodySettings(BodyRecord& body) {
    const Rigidbody& rb = *body.rb;
    const int constraints = static_cast<int>(rb.constraints);
    // The Rigidbody's fields are compared with the copies the Bullet body was last set up from, so
    // an unchanged body costs four comparisons a step.
    if (rb.mass == body.mass && rb.isKinematic == body.kinematic && constraints == body.constraints && rb.useGravity == body.useGravity) return;
    const bool kinematicChanged = rb.isKinematic != body.kinematic;
    body.mass = rb.mass;
    body.kinematic = rb.isKinematic;
    body.constraints = constraints;
    body.useGravity = rb.useGravity;
    // A body that starts or stops being kinematic changes which pairs are tested.
    if (kinematicChanged && body.inWorld) RemoveBody(body);
    UpdateMassProperties(body);
    if (!body.inWorld) AddBodyToWorld(body);
}

void PhysicsWorldImpl::RefreshLayers(ColliderRecord& rec) {
    if (rec.object) {
        rec.info.layerBits = 1u << rec.layer;
        RefreshProxy(*rec.object);
    } else if (rec.owner != nullptr) {
        // Takes the union over all the solids again, since another solid may still be on the layer
        // this one left.
        uint32_t bits = 0;
        for (const ColliderRecord* child : rec.owner->solids) bits |= 1u << child->layer;
        rec.owner->info.layerBits = bits;
        if (rec.owner->inWorld) RefreshProxy(*rec.owner->body);
    }
}

void PhysicsWorldImpl::RefreshProxy(btCollisionObject& object) {
    // Pairs are filtered once, when found: drop them (and their contacts) and look again.
    const ObjectInfo* info = InfoOf(&object);
    if (info != nullptr && info->collider != nullptr && info->collider->indexed) return;  // not in the broad phase
    if (object.getBroadphaseHandle() != nullptr) dynamics_->refreshBroadphaseProxy(&object);
}

// ---------------------------------------------------------------- poses and motion

void PhysicsWorldImpl::TransformPose(const BodyRecord& body, Vec3& position, Quat& rotation) {
    const btTransform& world = body.body->getWorldTransform();
    // Normalized so that rounding in the step does not build up in the Transform.
    rotation = glm::normalize(ToQuat(world.getRotation()));
    position = ToVec(world.getOrigin()) - rotation * body.com;
}

Vec3 PhysicsWorldImpl::PointVelocity(const btRigidBody& body, Vec3 worldPoint) {
    // The linear velocity plus spin x arm, the arm taken from the centre of mass. At 10 m/s along
    // z and a spin of (0, 1, 0), a point 2 m along x moves at 8 m/s.
    return ToVec(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getWorldTransform().getOrigin()));
}

void PhysicsWorldImpl::AccumulateForceAtPoint(BodyRecord& body, Vec3 force, Vec3 worldPoint) {
    body.force += force;
    // The arm runs from the centre of mass: 100 N upwards at 1 m along x gives a torque of 100 Nm
    // about z. The sums wait in the record until PrepareBodies hands them to Bullet.
    body.torque += Cross(worldPoint - ToVec(body.body->getWorldTransform().getOrigin()), force);
}

void PhysicsWorldImpl::FollowBody(const BodyRecord& body) {
    // The Transform's frame, got by taking the centre of mass back out; the triggers' local poses
    // are relative to it.
    const btTransform frame = body.body->getWorldTransform() * Translation(-body.com);
    for (ColliderRecord* rec : body.triggers) rec->object->setWorldTransform(frame * rec->localPose * rec->built.offset);
}

void PhysicsWorldImpl::SyncPoses() {
    for (auto& bodyPtr : bodies_) {
        BodyRecord& body = *bodyPtr;
        const Transform& t = body.rb->transform();
        // WriteTransform stores the version after its own writes, so a difference here means
        // someone else moved the Transform.
        if (t.version() != body.transformVersion) {
            // Moved by game code: teleport, keeping the velocity.
            body.transformVersion = t.version();
            const btTransform pose = PoseOf(t) * Translation(body.com);
            body.body->setWorldTransform(pose);
            // Bullet derives a kinematic body's velocity from the interpolation pose to the
            // current one. Setting both keeps a teleport from being read as a great speed.
            body.body->setInterpolationWorldTransform(pose);
        }
        bool childMoved = false;
        for (ColliderRecord* rec : body.solids) {
            const Transform& ct = *rec->transform;
            if (ct.version() == rec->transformVersion) continue;
            rec->transformVersion = ct.version();
            const btTransform local = Relative(t, ct);
            // A child's version may also change because its body moved. The stored pose is kept as
            // it was, so a slow drift adds up until it passes the tolerance.
            if (Near(local, rec->localPose)) continue;
            rec->localPose = local;
            childMoved = true;
        }
        if (childMoved) {
            body.partBoundsRevision = -1;  // the parts' bounds move with them
            const btTransform shift = Translation(-body.com);
            for (int i = 0; i < body.compound->getNumChildShapes(); ++i) {
                const ColliderRecord* rec = RecordOf(body.compound->getChildShape(i));
                // The last argument has the compound work out its bounds again; only the last
                // child asks for it, so that it is done once.
                body.compound->updateChildTransform(i, shift * rec->localPose * rec->built.offset, i + 1 == body.compound->getNumChildShapes());
            }
        }
        for (ColliderRecord* rec : body.triggers) {
            const Transform& ct = *rec->transform;
            if (ct.version() == rec->transformVersion) continue;
            rec->transformVersion = ct.version();
            // Just stored: PrepareBodies places the triggers through FollowBody before the step.
            rec->localPose = Relative(t, ct);
        }
    }
    bool staticMoved = false;
    const auto place = [&](ColliderRecord& rec) {
        // Static colliders only; the full list below also holds those of bodies, which the loop
        // above has dealt with.
        if (rec.owner != nullptr || !rec.object) return;
        const Transform& t = *rec.transform;
        if (t.version() == rec.transformVersion) return;
        rec.transformVersion = t.version();
        const btTransform pose = rec.built.worldAligned ? Translation(t.position()) : PoseOf(t);
        rec.object->setWorldTransform(pose * rec.built.offset);
        // An indexed trigger is unknown to the broad phase. For others the bounds are updated by
        // hand, as Bullet does not update sleeping objects here.
        if (rec.indexed) staticTriggers_.Moved(rec);
        else dynamics_->updateSingleAabb(rec.object.get());
        staticMoved = true;
    };
    // DetectChanges has just looked at every collider and listed the static ones that
    // moved, unless a Sync came after it.
    if (staticsListed_) {
        for (ColliderRecord* rec : movedStatics_) place(*rec);
    } else {
        for (auto& rec : colliders_) place(*rec);
    }
    movedStatics_.clear();
    staticsListed_ = false;
    if (staticMoved) dynamics_->staticMeshes.Update(colliders_);
}

void PhysicsWorldImpl::ApplyMoves(float dt) {
    for (auto& bodyPtr : bodies_) {
        BodyRecord& body = *bodyPtr;
        // A kinematic body with no move asked stands still. PrepareBodies overwrites this for
        // dynamic ones.
        body.preVelocity = Vec3(0);
        if (!body.movePosition && !body.moveRotation) continue;
        Vec3 position;
        Quat rotation;
        TransformPose(body, position, rotation);
        // A part not asked for keeps its present value, so a body can be moved without turning it
        // and the other way round.
        if (body.movePosition) position = body.targetPosition;
        if (body.moveRotation) rotation = glm::normalize(body.targetRotation);
        body.movePosition = body.moveRotation = false;
        // Read before the pose is set: the velocity is that of the centre of mass, so 0.2 m in a
        // step of 0.02 s is 10 m/s. Step has made sure that dt is above 0.
        const btVector3 before = body.body->getWorldTransform().getOrigin();
        const btTransform pose = ToBt(position, rotation) * Translation(body.com);
        body.body->setWorldTransform(pose);
        // A kinematic body is carried there (the step derives its velocity from the
        // move); a dynamic one is placed there.
        if (body.kinematic) body.preVelocity = ToVec(pose.getOrigin() - before) / dt;
        else body.body->setInterpolationWorldTransform(pose);
        // Records the new version, so that the next SyncPoses does not take this move for a
        // teleport.
        WriteTransform(body);
    }
}

void PhysicsWorldImpl::ComputeSprungMasses() {
    for (auto& bodyPtr : bodies_) {
        BodyRecord& body = *bodyPtr;
        if (body.wheels.empty()) continue;
        const btTransform& world = body.body->getWorldTransform();
        sprungPoints_.clear();
        for (const WheelRecord* w : body.wheels) {
            // Wheel centres relative to the centre of mass in the body's own axes. Only x and z
            // are passed on, the plane over which the weight is shared.
            const btVector3 local = world.invXform(ToBt(w->wheel->transform().TransformPoint(w->wheel->center)));
            sprungPoints_.emplace_back(local.x(), local.z());
        }
        sprungShares_.resize(sprungPoints_.size());
        DistributeSprungMass(std::max(body.mass, kMinMass), sprungPoints_, sprungShares_);
        // Shares come back in the order of the points, which is that of body.wheels.
        for (std::size_t i = 0; i < body.wheels.size(); ++i) body.wheels[i]->wheel->state_->sprungMass = sprungShares_[i];
    }
}

void PhysicsWorldImpl::PrepareBodies(float dt) {
    for (auto& bodyPtr : bodies_) {
        BodyRecord& body = *bodyPtr;
        btRigidBody& b = *body.body;
        if (!body.kinematic) {
            const Rigidbody& rb = *body.rb;
            btVector3 v = b.getLinearVelocity() + ToBt(body.velocityChange);
            // A velocity change acts regardless of mass, while an angular impulse is divided by
            // the inertia, here in world space.
            btVector3 w = b.getAngularVelocity() + ToBt(body.angularVelocityChange) + b.getInvInertiaTensorWorld() * ToBt(body.angularImpulse);
            // Dividing rather than subtracting means that drag can never turn the velocity round,
            // however large. A drag of 0.5 over 0.02 s divides by 1.01, taking 10 m/s to 9.90. A
            // negative drag counts as none.
            v /= 1 + std::max(rb.drag, 0.0f) * dt;
            w /= 1 + std::max(rb.angularDrag, 0.0f) * dt;
            v *= b.getLinearFactor();
            // Frozen axes are taken out before the limit is applied, so that spin which is dropped
            // anyway does not use up part of it.
            w = ClampSpin(WithoutFrozenSpin(b, w, body.constraints), rb.maxAngularVelocity);
            b.setLinearVelocity(v);
            b.setAngularVelocity(w);
            b.applyCentralForce(ToBt(body.force));
            b.applyTorque(ToBt(body.torque));
            body.preVelocity = ToVec(v);
            body.preAngularVelocity = ToVec(w);
        }
        // Cleared for kinematic bodies too, so that forces given to one do not pile up and act
        // once it turns dynamic.
        body.force = body.torque = body.velocityChange = body.angularVelocityChange = body.angularImpulse = Vec3(0);
        // Where SweepFast starts its sweep from after the step.
        body.prePose = b.getWorldTransform();
        FollowBody(body);
    }
}

bool PhysicsWorldImpl::AnyBodyNear(const btVector3& start, const btVector3& end, const Rigidbody* except) const {
    // The bounds are worked out at the first question and kept. Step clears them before and after
    // the bodies move, and Sync when records change.
    if (!bodyBoundsKnown_) {
        bodyBounds_.clear();
        const auto add = [&](const Rigidbody* rb, const btCollisionObject& object) {
            BodyBounds& b = bodyBounds_.emplace_back();
            b.rb = rb;
            object.getCollisionShape()->getAabb(object.getWorldTransform(), b.lo, b.hi);
        };
        for (const auto& body : bodies_) {
            if (!body->body) continue;
            // A body may have several boxes, one for its solids and one for each trigger; all
            // carry its Rigidbody, so except leaves them all out.
            if (!body->solids.empty()) add(body->rb, *body->body);
            for (const ColliderRecord* rec : body->triggers)
                if (rec->object) add(body->rb, *rec->object);
        }
        bodyBoundsKnown_ = true;
    }
    // A point of the segment worked out along it may round a little past its ends.
    constexpr btScalar kRoundingRoom = 0.01f;  // m
    btVector3 lo, hi;
    SegmentBounds(start, end, kRoundingRoom, lo, hi);
    // Compares boxes only: true means a body may be near, false that none touches the segment's
    // box.
    for (const BodyBounds& b : bodyBounds_)
        if (b.rb != except && TestAabbAgainstAabb2(lo, hi, b.lo, b.hi)) return true;
    return false;
}

// A cheap test that may err only towards false, which merely costs the full sweep. It passes over
// the same objects as SweepCallback: triggers, the body itself and layers that do not collide.
bool PhysicsWorldImpl::SweptPathClear(BodyRecord& body, const btVector3& from, const btVector3& to, float r) {
    btVector3 lo, hi;
    SegmentBounds(from, to, r, lo, hi);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    for (const auto& other : bodies_)
        if (other.get() != &body && other->inWorld && BroadphaseOverlap(*other->body, box) &&
            LayersCollide(matrix_, body.info.layerBits, other->info.layerBits))
            return false;
    for (ColliderRecord* rec : staticSolids_) {
        const btCollisionObject& object = *rec->object;
        if (!BroadphaseOverlap(object, box) || !LayersCollide(matrix_, body.info.layerBits, rec->info.layerBits)) continue;
        // For a convex solid the overlapping bounds are enough to call for the sweep. A mesh's
        // bounds may span much empty space, so the body's MeshClearance is asked whether any
        // triangle is near.
        if (!object.getCollisionShape()->isConcave() || !body.clearance.Clear(object, lo, hi, rec->clearanceSlot)) return false;
    }
    return true;
}

void PhysicsWorldImpl::SweepFast(BodyRecord& body) {
    const float r = body.ccdRadius;
    if (r <= 0) return;
    btRigidBody& b = *body.body;
    // ccdCenter is relative to the centre of mass, so both poses can be applied to it as they are;
    // turning moves the sphere too if it is off centre.
    const btVector3 from = body.prePose * body.ccdCenter;
    const btVector3 to = b.getWorldTransform() * body.ccdCenter;
    // With a radius of 0.25 m and steps of 0.02 s, the sweep starts above 12.5 m/s.
    if ((to - from).length2() <= r * r) return;  // slow enough for the contacts to catch it
    if (SweptPathClear(body, from, to, r)) return;
    const btSphereShape sphere(r);
    SweepCallback hit(body, matrix_, from, to);
    dynamics_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), hit);
    if (!hit.hasHit()) return;
    // Stop where the sphere first touches; the next step's contacts push back from there.
    btTransform pose = b.getWorldTransform();
    // Moves the body back by what the sphere overshot and keeps its rotation. From x = 0 to x = 4
    // with a hit at 0.25 the sphere belongs at 1, so the body is shifted by -3.
    pose.setOrigin(pose.getOrigin() + (from.lerp(to, hit.m_closestHitFraction) - to));
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
}

void PhysicsWorldImpl::FinishBodies() {
    for (auto& bodyPtr : bodies_) {
        BodyRecord& body = *bodyPtr;
        btRigidBody& b = *body.body;
        if (!body.kinematic) {
            // Contacts and forces in the step may have brought back frozen spin or gone over the
            // limit, so both are applied once more.
            b.setAngularVelocity(ClampSpin(WithoutFrozenSpin(b, b.getAngularVelocity(), body.constraints), body.rb->maxAngularVelocity));
            b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
            // Has to come before WriteTransform, so that the Transform gets the corrected pose.
            SweepFast(body);
        }
        WriteTransform(body);
    }
}

void PhysicsWorldImpl::WriteTransform(BodyRecord& body) {
    Vec3 position;
    Quat rotation;
    TransformPose(body, position, rotation);
    Transform& t = body.rb->transform();
    t.SetPositionAndRotation(position, rotation);
    // Read after the write, which changes it; otherwise SyncPoses would see a teleport at each
    // step.
    body.transformVersion = t.version();
    // Colliders on child objects move along with the body, so their versions are taken over as
    // well. A child that game code moves later still stands out.
    for (ColliderRecord* rec : body.solids) rec->transformVersion = rec->transform->version();
    for (ColliderRecord* rec : body.triggers) rec->transformVersion = rec->transform->version();
}

// Called by the dispatcher through moreTouches. A body's solids are tested together as one
// compound with their joint layers, its triggers one by one with their own.
void PhysicsWorldImpl::FindStaticTriggerTouches(std::vector<TriggerTouch>& touches) {
    for (auto& body : bodies_) {
        if (!body->inWorld) continue;
        if (!body->solids.empty()) staticTriggers_.FindTouches(*body->body, body->info.layerBits, matrix_, *dynamics_, touches);
        for (ColliderRecord* rec : body->triggers)
            if (rec->object) staticTriggers_.FindTouches(*rec->object, rec->info.layerBits, matrix_, *dynamics_, touches);
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorldImpl::Step(float dt) {
    // Also guards the divisions by dt further on.
    if (dt <= 0) return;
    dynamics_->rayMemo.Close();  // bodies move from here on
    bodyBoundsKnown_ = false;
    // The order matters from here: changes are found, then structure is brought up to date, then
    // settings and poses, and only then are moves, wheels and forces worked out on bodies that are
    // all current.
    DetectChanges();
    if (dirty_) Sync();
    for (auto& body : bodies_) ApplyBodySettings(*body);
    SyncPoses();
    ApplyMoves(dt);
    ComputeSprungMasses();
    // Needs the sprung masses from the line above and adds its forces before PrepareBodies hands
    // the sums to Bullet.
    WheelSolver::Step(*this, bodies_, dt, wheelScratch_);
    PrepareBodies(dt);
    // With 0 substeps Bullet takes one step of exactly dt and keeps no remainder of time.
    dynamics_->stepSimulation(dt, 0, dt);
    FinishBodies();
    dynamics_->rayMemo.Open();  // nothing moves again before the next step
    bodyBoundsKnown_ = false;
    contacts_.Collect(*dispatcher_, dispatcher_->triggerTouches());
    // Comes last, when Transforms are written and ray queries open again. Components that come or
    // go during delivery only set dirty_, and the next Step takes care of them.
    contacts_.Deliver();
}

}  // namespace engine::physics_internal

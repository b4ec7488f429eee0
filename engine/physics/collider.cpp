/*
 * Implements what the collider shapes share: the choice between a shared material and a private
 * copy, and joining and leaving the scene's physics world.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
    sharedMaterial_.asset = std::move(material);
    // The private copy came from the previous asset and would still win in activeMaterial, hiding
    // the new one.
    instance_.reset();
}

const std::shared_ptr<PhysicMaterial>& Collider::material() {
    if (!instance_ && sharedMaterial_.asset) {
        instance_ = std::make_shared<PhysicMaterial>(*sharedMaterial_.asset);
        instance_->name += " (Instance)";
    }
    return instance_;
}

const PhysicMaterial* Collider::activeMaterial() const { return instance_ ? instance_.get() : sharedMaterial_.asset.get(); }

Rigidbody* Collider::attachedRigidbody() const {
    const physics_internal::ColliderRecord* rec = record_.value;
    // Without a record, or with one that has no owner, the collider has no body to report.
    if (rec == nullptr || rec->owner == nullptr) return nullptr;
    return rec->owner->rb;
}

void Collider::Reflect(FieldVisitor& v) {
    Field(v, "isTrigger", isTrigger);
    Field(v, "material", sharedMaterial_);
}

void Collider::OnEnable() { PhysicsWorld::Of(gameObject().scene()).impl().Register(*this); }

void Collider::OnDisable() {
    // Leaves through the stored world, so a collider without one has nothing to undo.
    if (world_.value != nullptr) world_.value->Unregister(*this);
}

}  // namespace engine

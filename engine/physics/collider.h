#pragma once
// Collider: the base of every collision shape component. A collider belongs to the
// nearest Rigidbody on its own object or up its parent chain (all such colliders move
// as one compound body); with no Rigidbody above it, it is static scenery. Triggers
// never block: they report overlaps through OnTriggerEnter/Stay/Exit.
//
// Shape and trigger changes, layer changes and moves of static colliders take effect
// at the next physics step (or the next query).

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/physics/physic_material.h"

namespace engine {

class Rigidbody;

namespace physics_internal {
struct ShapeDesc;
struct ColliderRecord;
class PhysicsWorldImpl;
}  // namespace physics_internal

class Collider : public Component {
public:
    static constexpr std::string_view kTypeName = "Collider";

    Collider() = default;
    Collider(const Collider&) = default;

    bool isTrigger = false;

    // The material asset shared with other colliders; null means the default surface
    // (friction 0.6, no bounce).
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return sharedMaterial_.asset; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
    // This collider's own copy of its material, made on first use and named after the
    // shared one followed by " (Instance)"; null when the collider has no material.
    // Once made, the copy is the surface the collider uses.
    const std::shared_ptr<PhysicMaterial>& material();
    // The surface used for contacts: the own copy if one was made, else the shared one.
    const PhysicMaterial* activeMaterial() const;

    // The rigid body this collider moves with, or null for static colliders. Valid
    // after the next physics step once the collider is live.
    Rigidbody* attachedRigidbody() const;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Engine use: the shape this collider asks for.
    virtual void DescribeShape(physics_internal::ShapeDesc& out) const = 0;
    // Engine use: whether desc, made by DescribeShape, still holds this collider's own
    // shape fields. The world scale in desc is not looked at: it changes only with the
    // Transform, which the world watches itself.
    virtual bool SameShape(const physics_internal::ShapeDesc& desc) const = 0;

private:
    friend class physics_internal::PhysicsWorldImpl;
    AssetRef<PhysicMaterial> sharedMaterial_;
    std::shared_ptr<PhysicMaterial> instance_;
    RuntimeOnly<physics_internal::ColliderRecord*> record_;
    RuntimeOnly<physics_internal::PhysicsWorldImpl*> world_;
};

}  // namespace engine

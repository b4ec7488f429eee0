#pragma once
// SphereCollider: a sphere around a centre in the object's local frame; the largest
// axis of the object's scale scales the radius.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider)
public:
    Vec3 center{0, 0, 0};  // m, object's local frame
    float radius = 0.5f;   // m, before the object's scale

    void Reflect(FieldVisitor& v) override;
    void DescribeShape(physics_internal::ShapeDesc& out) const override;
    bool SameShape(const physics_internal::ShapeDesc& desc) const override;
};

}  // namespace engine

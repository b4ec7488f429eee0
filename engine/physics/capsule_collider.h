#pragma once
// CapsuleCollider: a cylinder with hemispherical caps along one local axis.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
public:
    Vec3 center{0, 0, 0};  // m, object's local frame
    float radius = 0.5f;   // m
    float height = 2.0f;   // m, end to end including the caps; at least 2 × radius
    int direction = 1;     // axis: 0 = X, 1 = Y, 2 = Z

    void Reflect(FieldVisitor& v) override;
    void DescribeShape(physics_internal::ShapeDesc& out) const override;
    bool SameShape(const physics_internal::ShapeDesc& desc) const override;
};

}  // namespace engine

/*
 * Lists the capsule's editable fields, and copies them with the object's world scale into a shape
 * description that SameShape can later check.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal/shape_desc.h"

namespace engine {

void CapsuleCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    Field(v, "center", center);
    Field(v, "radius", radius);
    Field(v, "height", height);
    Field(v, "direction", direction);
}

void CapsuleCollider::DescribeShape(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeKind::Capsule;
    out.center = center;
    out.radius = radius;
    out.height = height;
    out.direction = direction;
    out.scale = transform().lossyScale();
}

// Plain value comparison, unlike the box's bitwise one: 0.0 matches -0.0 here. The scale is left
// out.
bool CapsuleCollider::SameShape(const physics_internal::ShapeDesc& desc) const {
    return desc.center == center && desc.radius == radius && desc.height == height && desc.direction == direction;
}

}  // namespace engine

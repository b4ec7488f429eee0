/*
 * Describes the sphere to the physics world in local units, and compares centre and radius exactly
 * so that an edit to either shows.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal/shape_desc.h"

namespace engine {

void SphereCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    Field(v, "center", center);
    Field(v, "radius", radius);
}

void SphereCollider::DescribeShape(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeKind::Sphere;
    out.center = center;
    out.radius = radius;
    // Passed on unapplied, so the described radius stays comparable with the field.
    out.scale = transform().lossyScale();
}

bool SphereCollider::SameShape(const physics_internal::ShapeDesc& desc) const { return desc.center == center && desc.radius == radius; }

}  // namespace engine

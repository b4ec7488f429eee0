/*
 * Turns the convex flag and the mesh into a shape description, and tests an existing description
 * against them. Both must pick the kind by the same rule.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal/shape_desc.h"

namespace engine {

void MeshCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    Field(v, "convex", convex);
    Field(v, "sharedMesh", mesh_);
}

void MeshCollider::DescribeShape(physics_internal::ShapeDesc& out) const {
    out.kind = convex ? physics_internal::ShapeKind::ConvexMesh : physics_internal::ShapeKind::TriangleMesh;
    out.mesh = mesh_.asset.get();
    out.scale = transform().lossyScale();
}

// Compares the mesh by address and leaves scale out, so a new scale alone still counts as the same
// shape.
bool MeshCollider::SameShape(const physics_internal::ShapeDesc& desc) const {
    return desc.kind == (convex ? physics_internal::ShapeKind::ConvexMesh : physics_internal::ShapeKind::TriangleMesh) &&
           desc.mesh == mesh_.asset.get();
}

}  // namespace engine

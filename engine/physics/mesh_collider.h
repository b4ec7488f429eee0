#pragma once
// MeshCollider: a triangle mesh. Static meshes collide exactly (track surfaces,
// barriers); a convex one uses the mesh's convex hull and may sit on a moving body.
// A non-convex mesh on a dynamic body falls back to its hull with a warning.

#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/physics_mesh.h"

namespace engine {

class MeshCollider final : public Collider {
    ENGINE_COMPONENT(MeshCollider)
public:
    bool convex = false;

    const std::shared_ptr<PhysicsMesh>& sharedMesh() const { return mesh_.asset; }
    void SetSharedMesh(std::shared_ptr<PhysicsMesh> mesh) { mesh_.asset = std::move(mesh); }

    void Reflect(FieldVisitor& v) override;
    void DescribeShape(physics_internal::ShapeDesc& out) const override;
    bool SameShape(const physics_internal::ShapeDesc& desc) const override;

private:
    AssetRef<PhysicsMesh> mesh_;
};

}  // namespace engine

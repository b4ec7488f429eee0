#pragma once
// MeshFilter: holds the mesh that the MeshRenderer on the same object draws.
// In content: "mesh": {"asset": "builtin/Cube"} (see mesh_loader.h).

#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter final : public Component {
    ENGINE_COMPONENT(MeshFilter)
public:
    // Shared with every other holder of the same mesh (copies of a template share it too).
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_.asset; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This object's own mesh: the first call replaces the shared mesh by a copy of it
    // (or by a new empty mesh when there is none), so that changes stay on this object.
    Mesh& mesh();

    void Reflect(FieldVisitor& v) override;

private:
    AssetRef<Mesh> mesh_;
    RuntimeOnly<bool> owned_;
};

}  // namespace engine

#include "engine/render/mesh_filter.h"

#include "engine/core/game_object.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_.asset = std::move(mesh);
    mesh_.path.clear();
    *owned_ = false;
}

Mesh& MeshFilter::mesh() {
    if (!*owned_) {
        mesh_.asset = mesh_.asset ? std::make_shared<Mesh>(*mesh_.asset) : std::make_shared<Mesh>(gameObject().name);
        mesh_.path.clear();
        *owned_ = true;
    }
    return *mesh_.asset;
}

void MeshFilter::Reflect(FieldVisitor& v) { Field(v, "mesh", mesh_); }

}  // namespace engine

#pragma once
// Engine-internal: one grid over the triangles of every static mesh collider, for ray
// queries only (contacts still use each collider's own shape). A track is several meshes
// that each span the whole map (road, kerbs, verges, barriers): every ray crosses all of
// their bounds and used to walk each of their trees from the root; one walk of a grid
// of ground cells over all of them looks only at what lies under the ray.
//
// The index holds a copy of the triangles in world space, one part per collider, and is
// rebuilt when a static mesh collider is added, removed, rebuilt or moved.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/internal/records.h"
#include "engine/physics/internal/triangle_grid.h"

namespace engine::physics_internal {

class StaticMeshIndex {
public:
    // Takes in the static mesh colliders among records, rebuilding when they changed.
    // Gives each indexed collider's object the ray role kRayIndexed (the others theirs).
    void Update(const std::vector<std::unique_ptr<ColliderRecord>>& records);
    bool empty() const { return parts_.empty(); }
    // Counts the times the indexed set or the objects' ray roles changed.
    uint64_t version() const { return version_; }

    // Reports the hits of the segment from → to on the indexed triangles to result, as
    // the back end's own ray test reports a mesh's hits (back faces per result.m_flags,
    // each hit under its collider's own object and triangle index, normals in world space).
    void Raycast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const;

private:
    struct Part {
        ColliderRecord* record;
        uint64_t serial;                // with record, names the collider even after it is gone
        const btCollisionShape* shape;  // to notice a rebuilt shape
        btTransform pose;               // to notice a move
    };
    static bool Indexable(const ColliderRecord& rec);
    void Rebuild();

    std::vector<Part> parts_;
    std::vector<ColliderRecord*> records_;  // per part, for the ray's hits
    TriangleGrid grid_;
    uint64_t version_ = 0;
};

}  // namespace engine::physics_internal

/*
 * Merges the static triangle meshes into one TriangleGrid for ray casts. Update compares the
 * eligible colliders with the snapshot in parts_ and, on a difference, reassigns the objects' ray
 * roles and calls Rebuild, which copies the triangles to world space and feeds them to the grid in
 * the order of a temporary Bullet tree. Raycast passes the grid's hits through PartRay to the
 * caller's callback. A triangle's part number is its collider's position in both parts_ and
 * records_, so the two must stay in step.
 */
#include "engine/physics/internal/static_mesh_index.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine::physics_internal {
namespace {

// With one mesh there is nothing to merge.
constexpr std::size_t kFewestMeshes = 2;

// A triangle hit, handed on under the collider it came from.
class PartRay final : public TriangleGrid::Ray {
public:
    PartRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
            const std::vector<ColliderRecord*>& records)
        : TriangleGrid::Ray(from, to, result.m_flags), result_(result), records_(records) {
        // Starts from the nearest hit the callback already holds: with 0.4 found elsewhere, a
        // triangle at 0.6 is not reported.
        m_hitFraction = result.m_closestHitFraction;
    }

    btScalar reportHit(const btVector3& normal, btScalar fraction, int partId, int triangleIndex) override {
        const ColliderRecord* rec = records_[static_cast<std::size_t>(partId)];
        // Returning the current fraction unchanged lets the ray go on past a collider the callback
        // filters out. Took is not called for it, so the grid does not count the triangle as its
        // nearest hit.
        if (!result_.needsCollision(rec->object->getBroadphaseHandle())) return m_hitFraction;
        Took(fraction);
        // partId numbers the collider here, not a part of its mesh, so the shape part is reported
        // as 0.
        btCollisionWorld::LocalShapeInfo info{0, triangleIndex};
        btCollisionWorld::LocalRayResult hit(rec->object.get(), &info, normal, fraction);
        // The vertices were copied in world space, so the normal is flagged as being in it
        // already. The returned fraction becomes the ray's new limit.
        return result_.addSingleResult(hit, true);
    }

private:
    btCollisionWorld::RayResultCallback& result_;
    const std::vector<ColliderRecord*>& records_;
};

}  // namespace

// Object, mesh and shape are tested for null here because Update and Rebuild then use them
// unchecked.
bool StaticMeshIndex::Indexable(const ColliderRecord& rec) {
    return !rec.removed && rec.attached && rec.owner == nullptr && !rec.trigger && rec.object && rec.built.mesh &&
           rec.built.shape && rec.built.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

void StaticMeshIndex::Update(const std::vector<std::unique_ptr<ColliderRecord>>& records) {
    std::vector<Part> wanted;
    for (const auto& rec : records)
        if (Indexable(*rec)) wanted.push_back({rec.get(), rec->serial, rec->built.shape.get(), rec->object->getWorldTransform()});
    // A lone mesh is dropped too, so if it was indexed until now, its object goes back to
    // kRaySolid below.
    if (wanted.size() < kFewestMeshes) wanted.clear();

    // The comparison goes by position, so a change in the order of records also counts as a
    // difference. The serial tells a new record from an old one at the same address.
    bool same = wanted.size() == parts_.size();
    for (std::size_t k = 0; same && k < wanted.size(); ++k)
        same = wanted[k].record == parts_[k].record && wanted[k].serial == parts_[k].serial &&
               wanted[k].shape == parts_[k].shape && wanted[k].pose == parts_[k].pose;
    if (same) return;

    // The objects are reset before the indexed ones are marked, so a collider that has just left
    // the set does not keep kRayIndexed.
    for (const auto& rec : records)
        if (rec->object) rec->object->setUserIndex(rec->trigger ? kRayTrigger : kRaySolid);
    parts_ = std::move(wanted);
    for (Part& p : parts_) p.record->object->setUserIndex(kRayIndexed);
    Rebuild();
}

void StaticMeshIndex::Rebuild() {
    // Counted even when the set becomes empty, since the roles have changed then too.
    ++version_;
    records_.clear();
    grid_.Clear();
    if (parts_.empty()) return;

    std::vector<TriangleGrid::Corners> corners;
    std::vector<TriangleGrid::Id> ids;
    {  // the copies and the tree go before the grid is built, to keep the peak low
        // World-space copies of the meshes, one part per collider.
        std::vector<std::vector<btVector3>> vertices(parts_.size());
        // The mesh array below keeps raw pointers into these buffers, so they must not grow once
        // added and must outlive the tree.
        std::vector<std::vector<int>> indices(parts_.size());
        btTriangleIndexVertexArray array;
        std::size_t triangles = 0;
        for (std::size_t k = 0; k < parts_.size(); ++k) {
            const ColliderRecord& rec = *parts_[k].record;
            records_.push_back(parts_[k].record);
            const unsigned char* vertexBase = nullptr;
            const unsigned char* indexBase = nullptr;
            int vertexCount = 0, vertexStride = 0, indexStride = 0, faceCount = 0;
            PHY_ScalarType vertexType{}, indexType{};
            rec.built.mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase, indexStride,
                                                             faceCount, indexType, 0);
            const btVector3 scale = rec.built.shape->getLocalScaling();
            const btTransform& pose = parts_[k].pose;
            std::vector<btVector3>& verts = vertices[k];
            verts.reserve(static_cast<std::size_t>(vertexCount));
            for (int v = 0; v < vertexCount; ++v) {
                const auto* p = reinterpret_cast<const float*>(vertexBase + static_cast<std::ptrdiff_t>(v) * vertexStride);
                // Scale comes before pose: with scale (2, 1, 1), vertex (1, 2, 3) becomes (2, 2,
                // 3), which is then rotated and moved.
                verts.push_back(pose * (btVector3(p[0], p[1], p[2]) * scale));
            }
            std::vector<int>& tris = indices[k];
            tris.reserve(static_cast<std::size_t>(faceCount) * 3);
            for (int f = 0; f < faceCount; ++f) {
                const auto* i = reinterpret_cast<const unsigned int*>(indexBase + static_cast<std::ptrdiff_t>(f) * indexStride);
                for (int c = 0; c < 3; ++c) tris.push_back(static_cast<int>(i[c]));
            }
            rec.built.mesh->unLockReadOnlyVertexBase(0);
            triangles += static_cast<std::size_t>(faceCount);

            btIndexedMesh part;
            part.m_numTriangles = faceCount;
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(tris.data());
            part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(int));
            part.m_numVertices = vertexCount;
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
            part.m_vertexStride = static_cast<int>(sizeof(btVector3));
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            array.addIndexedMesh(part, PHY_INTEGER);
        }

        // The back end's tree over them is built only for the order in which its ray walk
        // meets the triangles: of two hits at exactly the same distance (a ray along a shared
        // edge) the one it meets first is the one it keeps, and so must the grid.
        btBvhTriangleMeshShape tree(&array, true, true);
        corners.reserve(triangles);
        ids.reserve(triangles);
        // The node array has spare entries past the tree's own, which also read as leaves.
        const auto& nodes = tree.getOptimizedBvh()->getQuantizedNodeArray();
        // A binary tree over 3 triangles has 3 leaves and 2 inner nodes. Stopping at the third
        // leaf keeps a spare entry from being taken for a fourth triangle.
        for (int n = 0; n < nodes.size() && ids.size() < triangles; ++n) {
            if (!nodes[n].isLeafNode()) continue;
            const int part = nodes[n].getPartId();
            const int triangle = nodes[n].getTriangleIndex();
            const std::size_t k = static_cast<std::size_t>(part);
            TriangleGrid::Corners& out = corners.emplace_back();
            for (int c = 0; c < 3; ++c) {
                // Corner 1 of triangle 2 reads indices[k][7], a vertex number within that same
                // part.
                const btVector3& v = vertices[k][static_cast<std::size_t>(indices[k][static_cast<std::size_t>(3 * triangle + c)])];
                for (int axis = 0; axis < 3; ++axis) out[static_cast<std::size_t>(3 * c + axis)] = v[axis];
            }
            ids.push_back({part, triangle});
        }
    }
    grid_.Build(std::move(corners), std::move(ids));
}

void StaticMeshIndex::Raycast(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result) const {
    // A closest fraction of 0 leaves no room for a nearer hit, and a ray clear of the cells'
    // heights needs no PartRay.
    if (grid_.empty() || result.m_closestHitFraction == btScalar(0) || grid_.PassesClear(from, to)) return;
    PartRay ray(from, to, result, records_);
    grid_.Raycast(ray);
}

}  // namespace engine::physics_internal

#pragma once
// Mesh: vertices with optional normals, tangents, colours and texture coordinates, and
// one or more lists of triangles (sub-meshes, one per material of a renderer).
//
// Triangles wind clockwise as seen from their front side (the side the normal points
// to); back faces are not drawn by most shaders. A static mesh goes to the GPU once;
// a mesh marked dynamic is expected to change often and is re-sent cheaply. Either
// kind is re-sent at the next draw after any change. Optional arrays are either empty
// or exactly as long as the vertex array; a mesh that breaks this (or whose triangles
// name missing vertices) is not drawn, and the reason is logged once per change.
//
// A static mesh that nothing reads back (a track's ground, a vehicle's body) can be
// marked no longer readable: the GPU back end then frees its arrays once it holds them,
// so that the mesh is kept in memory once, not twice. Counts and bounds stay.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/bounds.h"
#include "engine/render/color32.h"
#include "engine/render/gpu_slot.h"

namespace engine {

class Mesh {
public:
    static constexpr std::string_view kAssetType = "Mesh";

    Mesh() = default;
    explicit Mesh(std::string meshName);
    // A copy has its own identity (and its own GPU copy once drawn).
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    std::string name;

    // Removes every vertex, attribute and triangle (sub-mesh count goes back to 1).
    void Clear();

    // Setting the vertices recomputes the bounds.
    void SetVertices(std::span<const Vec3> vertices);
    void SetNormals(std::span<const Vec3> normals);
    void SetTangents(std::span<const Vec4> tangents);
    void SetColors(std::span<const Color32> colors);
    void SetColors(std::span<const Color> colors);
    void SetUVs(std::span<const Vec2> uvs);
    // Three vertex indices per triangle; adds sub-meshes up to the index as needed.
    void SetTriangles(std::span<const int> triangles, int subMesh = 0);

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Color32>& colors() const { return colors_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<int>& GetTriangles(int subMesh = 0) const;
    int vertexCount() const { return released_ ? releasedVertexCount_ : static_cast<int>(vertices_.size()); }
    // Triangle indices of one sub-mesh (three per triangle); 0 for a missing sub-mesh.
    int indexCount(int subMesh = 0) const;
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Fewer sub-meshes drop the last ones; more add empty ones.
    void SetSubMeshCount(int count);
    // Triangles over every sub-mesh.
    int triangleCount() const;

    const Bounds& bounds() const { return bounds_; }
    // Fixed bounds for culling (a mesh that changes every frame may set huge bounds once).
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted average of its triangles' faces.
    void RecalculateNormals();

    // Expects frequent changes: the GPU buffers are updated in place.
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    // Lets the GPU back end free the arrays once it has them (static meshes only; the
    // null back end keeps them). Afterwards the getters above give empty arrays (counts
    // and bounds stay right), a copy cannot be drawn, and a back end started later
    // cannot draw it either. Setting data after that starts again from empty arrays.
    void MarkNoLongerReadable() { readable_ = false; }
    // Sends the mesh to the GPU now (the null back end keeps it as it is), marking it no
    // longer readable first when asked: a builder that makes many static meshes then
    // holds each in memory once while it makes the rest.
    void UploadMeshData(bool markNoLongerReadable);
    bool isReadable() const { return readable_; }
    // True once the arrays are gone (see above).
    bool released() const { return released_; }
    // Called by a back end holding the current version: frees the arrays of a static
    // mesh marked no longer readable; does nothing to any other mesh.
    void ReleaseArrays();

    uint64_t serial() const { return serial_; }
    // Bumped by every change to the vertex data or triangles.
    uint64_t version() const { return version_; }
    // Empty when the mesh can be drawn, else what is wrong with it (naming the mesh).
    std::string Validate() const;

    GpuSlot& gpuSlot() const { return slot_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color32> colors_;
    std::vector<Vec2> uv_;
    std::vector<std::vector<int>> subMeshes_{1};
    Bounds bounds_;
    bool dynamic_ = false;
    bool readable_ = true;
    bool released_ = false;
    int releasedVertexCount_ = 0;
    std::vector<int> releasedIndexCounts_;  // per sub-mesh
    uint64_t serial_ = NewSerial();
    uint64_t version_ = 1;
    mutable GpuSlot slot_;

    static uint64_t NewSerial();
    // Every setter goes through this: new data makes the mesh whole (and readable) again.
    void Changed();
};

}  // namespace engine

#include "engine/render/mesh.h"

#include <algorithm>
#include <utility>

#include "engine/render/renderer.h"
#include "engine/render/resource_serial.h"

namespace engine {

namespace {
// Like vector::assign, but growing by doubling: a mesh that grows a little each frame
// (particles being born) does not reallocate each frame.
template <class T>
void Assign(std::vector<T>& to, std::span<const T> from) {
    if (from.size() > to.capacity()) to.reserve(std::max(from.size(), to.capacity() * 2));
    to.assign(from.begin(), from.end());
}
}  // namespace

uint64_t Mesh::NewSerial() { return NextResourceSerial(); }

Mesh::Mesh(std::string meshName) : name(std::move(meshName)) {}

Mesh::Mesh(const Mesh& other)
    : name(other.name), vertices_(other.vertices_), normals_(other.normals_), tangents_(other.tangents_), colors_(other.colors_), uv_(other.uv_),
      subMeshes_(other.subMeshes_), bounds_(other.bounds_), dynamic_(other.dynamic_), readable_(other.readable_), released_(other.released_),
      releasedVertexCount_(other.releasedVertexCount_), releasedIndexCounts_(other.releasedIndexCounts_) {}

Mesh::~Mesh() { Renderer::Release(slot_); }

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    subMeshes_.resize(1);
    subMeshes_[0].clear();
    bounds_ = Bounds();
    Changed();
}

void Mesh::SetVertices(std::span<const Vec3> vertices) {
    Assign(vertices_, vertices);
    RecalculateBounds();
    Changed();
}

void Mesh::SetNormals(std::span<const Vec3> normals) {
    Assign(normals_, normals);
    Changed();
}

void Mesh::SetTangents(std::span<const Vec4> tangents) {
    Assign(tangents_, tangents);
    Changed();
}

void Mesh::SetColors(std::span<const Color32> colors) {
    Assign(colors_, colors);
    Changed();
}

void Mesh::SetColors(std::span<const Color> colors) {
    if (colors.size() > colors_.capacity()) colors_.reserve(std::max(colors.size(), colors_.capacity() * 2));
    colors_.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) colors_[i] = ToColor32(colors[i]);
    Changed();
}

void Mesh::SetUVs(std::span<const Vec2> uvs) {
    Assign(uv_, uvs);
    Changed();
}

void Mesh::SetTriangles(std::span<const int> triangles, int subMesh) {
    if (subMesh < 0) return;
    if (subMesh >= subMeshCount()) SetSubMeshCount(subMesh + 1);
    Assign(subMeshes_[static_cast<std::size_t>(subMesh)], triangles);
    Changed();
}

void Mesh::Changed() {
    released_ = false;
    releasedIndexCounts_.clear();
    ++version_;
}

void Mesh::ReleaseArrays() {
    if (readable_ || dynamic_ || released_) return;
    releasedVertexCount_ = static_cast<int>(vertices_.size());
    releasedIndexCounts_.clear();
    for (auto& tris : subMeshes_) {
        releasedIndexCounts_.push_back(static_cast<int>(tris.size()));
        std::vector<int>().swap(tris);
    }
    std::vector<Vec3>().swap(vertices_);
    std::vector<Vec3>().swap(normals_);
    std::vector<Vec4>().swap(tangents_);
    std::vector<Color32>().swap(colors_);
    std::vector<Vec2>().swap(uv_);
    released_ = true;
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
    if (markNoLongerReadable) readable_ = false;
    Renderer::Upload(*this);
}

int Mesh::indexCount(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return 0;
    const auto s = static_cast<std::size_t>(subMesh);
    return released_ ? releasedIndexCounts_[s] : static_cast<int>(subMeshes_[s].size());
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<int> none;
    return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[static_cast<std::size_t>(subMesh)] : none;
}

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(static_cast<std::size_t>(std::max(count, 1)));
    Changed();
}

int Mesh::triangleCount() const {
    int n = 0;
    for (int s = 0; s < subMeshCount(); ++s) n += indexCount(s) / 3;
    return n;
}

void Mesh::RecalculateBounds() {
    if (released_) return;  // the vertices are gone, the bounds stay right
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> sum(vertices_.size(), Vec3(0));
    const auto n = static_cast<int>(vertices_.size());
    for (const auto& tris : subMeshes_)
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            // Clockwise winding seen from the front in left-handed axes: this cross product
            // points to the front, with a length of twice the triangle's area.
            const Vec3 face = glm::cross(vertices_[static_cast<std::size_t>(b)] - vertices_[static_cast<std::size_t>(a)],
                                         vertices_[static_cast<std::size_t>(c)] - vertices_[static_cast<std::size_t>(a)]);
            for (int v : {a, b, c}) sum[static_cast<std::size_t>(v)] += face;
        }
    for (Vec3& s : sum) {
        const float len = glm::length(s);
        s = len > 0 ? s / len : Vec3(0, 1, 0);
    }
    normals_ = std::move(sum);
    Changed();
}

std::string Mesh::Validate() const {
    // Checked without building any text: a dynamic mesh is validated at every upload.
    const std::size_t n = vertices_.size();
    const auto describe = [&](std::size_t size, const char* what) {
        return "mesh '" + name + "' has " + std::to_string(size) + " " + what + " for " + std::to_string(n) + " vertices; give one per vertex or none";
    };
    const std::pair<std::size_t, const char*> attributes[] = {
        {normals_.size(), "normals"}, {tangents_.size(), "tangents"}, {colors_.size(), "colours"}, {uv_.size(), "texture coordinates"}};
    for (const auto& [size, what] : attributes)
        if (size != 0 && size != n) return describe(size, what);
    for (std::size_t s = 0; s < subMeshes_.size(); ++s) {
        const auto& tris = subMeshes_[s];
        if (tris.size() % 3 != 0)
            return "mesh '" + name + "' sub-mesh " + std::to_string(s) + " has " + std::to_string(tris.size()) +
                   " triangle indices, which is not a multiple of 3";
        for (std::size_t i = 0; i < tris.size(); ++i)
            if (tris[i] < 0 || static_cast<std::size_t>(tris[i]) >= n)
                return "mesh '" + name + "' sub-mesh " + std::to_string(s) + " triangle index " + std::to_string(i) + " is " +
                       std::to_string(tris[i]) + ", outside its " + std::to_string(n) + " vertices";
    }
    return {};
}

}  // namespace engine

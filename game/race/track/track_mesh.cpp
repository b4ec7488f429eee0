/*
 * Appends vertices and triangles to flat arrays. The four vertex arrays grow together, so the
 * index AddVertex returns is valid in all of them and is what the triangle calls expect.
 */
#include "game/race/track/track_mesh.h"

namespace Velrun {

std::uint32_t TrackMesh::AddVertex(engine::Vec3 position, engine::Vec3 normal, engine::Vec2 uv, engine::Color color) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    colors.push_back(color);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

void TrackMesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void TrackMesh::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Both triangles share the diagonal a-c and keep the quad's winding.
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

}  // namespace Velrun

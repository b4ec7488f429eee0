#include "engine/render/mesh_primitives.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

struct Builder {
    std::vector<Vec3> positions, normals;
    std::vector<Vec4> tangents;
    std::vector<Vec2> uvs;
    std::vector<int> triangles;

    int Vertex(Vec3 p, Vec3 n, Vec3 tangent, Vec2 uv) {
        positions.push_back(p);
        normals.push_back(n);
        tangents.push_back(Vec4(tangent, 1));
        uvs.push_back(uv);
        return static_cast<int>(positions.size()) - 1;
    }
    // A square seen from its front (the side of normal n), with right and up as a viewer
    // there sees them: bottom-left, top-left, top-right, bottom-right wind clockwise.
    void Square(Vec3 centre, Vec3 n, Vec3 up, float half) {
        const Vec3 right = glm::cross(up, -n);
        const int a = Vertex(centre + (-right - up) * half, n, right, {0, 0});
        const int b = Vertex(centre + (-right + up) * half, n, right, {0, 1});
        const int c = Vertex(centre + (right + up) * half, n, right, {1, 1});
        const int d = Vertex(centre + (right - up) * half, n, right, {1, 0});
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
    std::shared_ptr<Mesh> Build(const char* name) const {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetTangents(tangents);
        mesh->SetUVs(uvs);
        mesh->SetTriangles(triangles);
        return mesh;
    }
};

}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::Cube() {
    Builder b;
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    b.Square(-z * 0.5f, -z, y, 0.5f);
    b.Square(z * 0.5f, z, y, 0.5f);
    b.Square(-x * 0.5f, -x, y, 0.5f);
    b.Square(x * 0.5f, x, y, 0.5f);
    b.Square(y * 0.5f, y, z, 0.5f);
    b.Square(-y * 0.5f, -y, -z, 0.5f);
    return b.Build("Cube");
}

std::shared_ptr<Mesh> MeshPrimitives::Quad() {
    Builder b;
    b.Square(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0), 0.5f);
    return b.Build("Quad");
}

std::shared_ptr<Mesh> MeshPrimitives::Plane(float size, int cells) {
    cells = std::max(cells, 1);
    Builder b;
    const float step = size / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells), v = static_cast<float>(j) / static_cast<float>(cells);
            b.Vertex(Vec3(-size * 0.5f + step * static_cast<float>(i), 0, -size * 0.5f + step * static_cast<float>(j)), Vec3(0, 1, 0), Vec3(1, 0, 0), {u, v});
        }
    const int row = cells + 1;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Seen from above (+X right, +Z up the screen) a, b, c, d run clockwise.
            const int a = j * row + i, bb = (j + 1) * row + i, c = (j + 1) * row + i + 1, d = j * row + i + 1;
            b.triangles.insert(b.triangles.end(), {a, bb, c, a, c, d});
        }
    return b.Build("Plane");
}

std::shared_ptr<Mesh> MeshPrimitives::Sphere(int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Builder b;
    const float pi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = pi * (1.0f - v);  // from the bottom pole (v = 0) to the top
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float azimuth = 2.0f * pi * u;
            const Vec3 n{std::sin(polar) * std::sin(azimuth), std::cos(polar), std::sin(polar) * std::cos(azimuth)};
            b.Vertex(n * 0.5f, n, Vec3(std::cos(azimuth), 0, -std::sin(azimuth)), {u, v});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s, up = (r + 1) * row + s, upNext = (r + 1) * row + s + 1, next = r * row + s + 1;
            b.triangles.insert(b.triangles.end(), {a, next, upNext, a, upNext, up});
        }
    return b.Build("Sphere");
}

}  // namespace engine

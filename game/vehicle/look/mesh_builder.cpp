/*
 * Turns simple solids into flat-shaded triangles. Box and Limb work out eight corners and pass
 * them to Block; Block, Cylinder and Ball split their solid into polygons and hand each one to
 * Face with a point inside the solid. Face alone appends to the four arrays: it finds the normal,
 * settles the winding and adds vertices that no other face shares. Solids may be added in any
 * order, and Build makes a mesh of whatever has been gathered so far.
 */
#include "game/vehicle/look/mesh_builder.h"

#include <cmath>
#include <numbers>

namespace Velrun {
namespace {

using engine::Vec3;

// Newell's normal: sound even when the first corners happen to lie in a line.
Vec3 PolygonNormal(std::span<const Vec3> p) {
    // The sum is twice the polygon's area long, so a unit square gives length 2, and its sign
    // follows the order of the corners. It stays unnormalised so that Face can recognise a
    // collapsed polygon by its length.
    Vec3 n{0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Two unit axes across a direction; the first stays horizontal unless the direction is vertical.
void Across(Vec3 d, Vec3& side, Vec3& up) {
    side = glm::cross(Vec3(0, 1, 0), d);
    // With d a unit vector, the length is the sine of its angle to the vertical. Near zero there
    // is nothing left to normalise, so z stands in: d = {0, 1, 0} gives side {-1, 0, 0} and up {0,
    // 0, 1}.
    if (glm::length(side) < 1e-4f) side = glm::cross(Vec3(0, 0, 1), d);
    side = glm::normalize(side);
    up = glm::normalize(glm::cross(d, side));
}

}  // namespace

void MeshBuilder::Face(std::span<const Vec3> polygon, Vec3 inside, engine::Color32 colour) {
    if (polygon.size() < 3) return;
    Vec3 n = PolygonNormal(polygon);
    const float length = glm::length(n);
    if (length < 1e-9f) return;  // a face squashed flat to a line has nothing to show
    n /= length;
    Vec3 centroid{0};
    for (const Vec3& p : polygon) centroid += p;
    centroid /= static_cast<float>(polygon.size());
    // Corners whose Newell normal already points outwards wind clockwise as seen from
    // outside, which is this engine's front; the others go in reversed.
    const bool outward = glm::dot(n, centroid - inside) >= 0;
    // The normal turns together with the corner order, or the face would be lit from its back.
    if (!outward) n = -n;
    // Must be read before the loop appends, as it is the index of this polygon's first vertex.
    const int first = static_cast<int>(positions_.size());
    const int count = static_cast<int>(polygon.size());
    for (int i = 0; i < count; ++i) {
        positions_.push_back(polygon[static_cast<std::size_t>(outward ? i : count - 1 - i)]);
        normals_.push_back(n);
        colours_.push_back(colour);
    }
    // A fan from the first corner, which covers the polygon properly only if it is convex. Four
    // corners with first = 8 give 8, 9, 10 and 8, 10, 11.
    for (int i = 1; i + 1 < count; ++i) triangles_.insert(triangles_.end(), {first, first + i, first + i + 1});
}

void MeshBuilder::Block(const BlockCorners& c, engine::Color32 colour) {
    Vec3 inside{0};
    for (const Vec3& p : c) inside += p;
    inside /= 8.0f;
    // Bottom, top, back, right, front, left. The windings are mixed here, which does no harm
    // because Face orders each quad by the inside point.
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : kFaces) {
        const Vec3 quad[4] = {c[f[0]], c[f[1]], c[f[2]], c[f[3]]};
        Face(quad, inside, colour);
    }
}

void MeshBuilder::Box(Vec3 centre, Vec3 size, engine::Color32 colour) {
    const Vec3 h = size * 0.5f;
    const float x0 = centre.x - h.x, x1 = centre.x + h.x, y0 = centre.y - h.y, y1 = centre.y + h.y;
    const float z0 = centre.z - h.z, z1 = centre.z + h.z;
    Block({Vec3{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, colour);
}

void MeshBuilder::Limb(Vec3 from, Vec3 to, float width, float depth, engine::Color32 colour) {
    const Vec3 along = to - from;
    // Too short to have a direction: normalising it would divide by nearly zero, so the limb is
    // left out.
    if (glm::length(along) < 1e-5f) return;
    Vec3 side, up;
    Across(glm::normalize(along), side, up);
    const Vec3 s = side * (width * 0.5f), u = up * (depth * 0.5f);
    Block({from - s - u, from + s - u, to + s - u, to - s - u, from - s + u, from + s + u, to + s + u, to - s + u}, colour);
}

void MeshBuilder::Cylinder(Vec3 centre, Vec3 axis, float radius, float length, int segments, engine::Color32 side,
                           engine::Color32 caps) {
    Vec3 a, b;
    // The axis is normalised here, so its length has no effect; the bike's exhaust passes {0,
    // 0.25, -1}. It must not be zero.
    Across(glm::normalize(axis), a, b);
    const Vec3 half = glm::normalize(axis) * (length * 0.5f);
    std::vector<Vec3> near(static_cast<std::size_t>(segments)), far(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 r = (a * std::cos(t) + b * std::sin(t)) * radius;
        near[static_cast<std::size_t>(i)] = centre - half + r;
        far[static_cast<std::size_t>(i)] = centre + half + r;
    }
    for (int i = 0; i < segments; ++i) {
        // The last side wraps round to point 0, which closes the ring without a duplicate point.
        const auto j = static_cast<std::size_t>((i + 1) % segments), k = static_cast<std::size_t>(i);
        const Vec3 quad[4] = {near[k], near[j], far[j], far[k]};
        Face(quad, centre, side);
    }
    Face(near, centre, caps);
    Face(far, centre, caps);
}

void MeshBuilder::Ball(Vec3 centre, Vec3 radii, int rings, int segments, engine::Color32 colour) {
    const auto point = [&](int ring, int segment) {
        const float polar = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
        const float around = 2 * std::numbers::pi_v<float> * static_cast<float>(segment) / static_cast<float>(segments);
        return centre + Vec3{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)} * radii;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 quad[4] = {point(r, s), point(r, s + 1), point(r + 1, s + 1), point(r + 1, s)};
            // At the poles two corners of the quad fall together, so the spare one is dropped and
            // a triangle remains. A ball of 6 rings and 10 segments has 20 triangles and 40 quads.
            if (r == 0) Face(std::span<const Vec3>(quad + 1, 3), centre, colour);               // the top: a fan point
            else if (r == rings - 1) Face(std::span<const Vec3>(quad, 3), centre, colour);      // the bottom
            else Face(quad, centre, colour);
        }
}

// Leaves the gathered arrays untouched, so a second call gives a separate mesh with the same
// content.
std::shared_ptr<engine::Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<engine::Mesh>(std::move(name));
    mesh->SetVertices(positions_);
    mesh->SetNormals(normals_);
    mesh->SetColors(colours_);
    mesh->SetTriangles(triangles_);
    mesh->UploadMeshData(true);  // only drawn: the GPU copy is all it needs
    return mesh;
}

}  // namespace Velrun

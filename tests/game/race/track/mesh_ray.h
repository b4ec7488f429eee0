/*
 * Finds how high a mesh stands under a point. The constructor measures the mesh's extent on the
 * ground, lays square cells over it and files each triangle, by the position of its first index,
 * in the cells its bounding rectangle touches. Down then tries only the triangles of the one cell
 * below the point and keeps the highest hit. Filing and lookup share Row and Column and have to go
 * on doing so, or triangles are searched for in the wrong cell. The mesh is only referred to, so
 * it must outlive this object and stay unchanged.
 */
#pragma once
// Ray casts straight down against a TrackMesh, for checking generated geometry without a
// physics engine: triangles bucketed on a ground-plane grid, Möller-Trumbore per triangle.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/math/types.h"
#include "game/race/track/track_mesh.h"

namespace Velrun::test {

class MeshRay {
public:
    explicit MeshRay(const TrackMesh& mesh, float cell = 8.0f) : mesh_(mesh), cell_(cell) {
        minX_ = minZ_ = 1e30f;
        float maxX = -1e30f, maxZ = -1e30f;
        for (const engine::Vec3& p : mesh.positions) {
            minX_ = std::min(minX_, p.x);
            minZ_ = std::min(minZ_, p.z);
            maxX = std::max(maxX, p.x);
            maxZ = std::max(maxZ, p.z);
        }
        columns_ = static_cast<int>((maxX - minX_) / cell_) + 1;
        rows_ = static_cast<int>((maxZ - minZ_) / cell_) + 1;
        buckets_.resize(static_cast<std::size_t>(columns_ * rows_));
        // Written as t + 2 < size so that an empty list gives no round and an incomplete last
        // triangle is left out: 7 indices give triangles at 0 and 3.
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
            for (int k = 0; k < 3; ++k) {
                const engine::Vec3 p = mesh.positions[mesh.indices[t + static_cast<std::size_t>(k)]];
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                z0 = std::min(z0, p.z);
                z1 = std::max(z1, p.z);
            }
            // A triangle from x = 5 to 20, with cells of 8 starting at 0, is filed in columns 0 to
            // 2.
            for (int r = Row(z0); r <= Row(z1); ++r)
                for (int c = Column(x0); c <= Column(x1); ++c) buckets_[static_cast<std::size_t>(r * columns_ + c)].push_back(t);
        }
    }

    // Height of the highest triangle under (x, z) below fromY, if any.
    std::optional<float> Down(float x, float z, float fromY) const {
        if (x < minX_ || z < minZ_ || Column(x) >= columns_ || Row(z) >= rows_) return std::nullopt;
        std::optional<float> best;
        const engine::Vec3 origin{x, fromY, z};
        for (std::size_t t : buckets_[static_cast<std::size_t>(Row(z) * columns_ + Column(x))]) {
            const engine::Vec3 a = mesh_.positions[mesh_.indices[t]];
            const engine::Vec3 b = mesh_.positions[mesh_.indices[t + 1]];
            const engine::Vec3 c = mesh_.positions[mesh_.indices[t + 2]];
            if (auto y = Hit(origin, a, b, c); y && (!best || *y > *best)) best = y;
        }
        return best;
    }

private:
    // Downward ray against one triangle (either face): the height hit.
    static std::optional<float> Hit(engine::Vec3 o, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c) {
        const engine::Vec3 dir{0, -1, 0};
        const engine::Vec3 e1 = b - a, e2 = c - a;
        const engine::Vec3 p = glm::cross(dir, e2);
        const float det = glm::dot(e1, p);
        // A triangle seen edge-on, such as a vertical wall, has no single height and would mean
        // dividing by almost zero. The sign is ignored, so either winding is hit.
        if (std::fabs(det) < 1e-9f) return std::nullopt;
        const float inv = 1 / det;
        const engine::Vec3 s = o - a;
        const float u = glm::dot(s, p) * inv;
        // The small margin keeps a ray along an edge shared by two triangles from slipping between
        // them.
        if (u < -1e-5f || u > 1 + 1e-5f) return std::nullopt;
        const engine::Vec3 q = glm::cross(s, e1);
        const float v = glm::dot(dir, q) * inv;
        if (v < -1e-5f || u + v > 1 + 1e-5f) return std::nullopt;
        const float t = glm::dot(e2, q) * inv;
        if (t < 0) return std::nullopt;
        // The direction has length 1, so t is the drop itself: from 10 with t = 3 the height is 7.
        return o.y - t;
    }

    // Clamping puts a point on the far edge, or just past it through rounding, in the last cell.
    int Column(float x) const { return std::clamp(static_cast<int>((x - minX_) / cell_), 0, columns_ - 1); }
    int Row(float z) const { return std::clamp(static_cast<int>((z - minZ_) / cell_), 0, rows_ - 1); }

    const TrackMesh& mesh_;
    float cell_;
    float minX_, minZ_;
    int columns_ = 1, rows_ = 1;
    std::vector<std::vector<std::size_t>> buckets_;
};

}  // namespace Velrun::test

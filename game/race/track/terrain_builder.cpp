/*
 * Turns the road into ground it can sit on: a height grid and the splat weights that colour it.
 * The grid is sized around the centre line, and points near the road take the height of their
 * nearest sample's run-off edge, eased into rolling ground farther out. The finished meshes then
 * press the grid down wherever it would come too close, so the model's surface meshes have to be
 * in place before this runs. Heights are stored relative to the lowest one only after that. The
 * distance past the run-off edge, worked out for the blend, is reused to paint the shoulder.
 */
#include "game/race/track/terrain_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr float kCellSize = 4.0f;      // m; finer buys nothing under a road that has its own mesh
constexpr int kMaxCells = 1024;        // per side; larger tracks get coarser cells
constexpr float kMargin = 80.0f;       // m of ground beyond the farthest run-off
constexpr float kEmbankment = 30.0f;   // m over which the ground eases from a run-off edge to its own height
constexpr float kRegionCell = 32.0f;   // m, grid of the smooth height the ground follows far from the road
constexpr int kRegionStride = 10;      // centre samples per height source of that grid
constexpr float kShoulder = 6.0f;      // m of the second splat layer beyond a run-off edge
// Metres over which the shoulder weight falls from 1 to 0, starting where kShoulder ends: full at
// 6 m past the edge, gone at 12 m.
constexpr float kShoulderFade = 6.0f;

// The clamp matters to the callers: a negative distance (on the road) gives 0 and the huge value
// of a point far from the road gives 1. The slope is zero at both ends, so blends start and stop
// without a crease.
float Smooth01(float t) {
    t = engine::Mathf::Clamp01(t);
    return t * t * (3 - 2 * t);
}

// Columns and rows count points, not cells, so a grid has one cell fewer each way. Points are
// stored row by row along x, and At leaves the height at 0.
struct Grid {
    int columns, rows;
    float cell;
    float x0, z0;
    engine::Vec3 At(int c, int r) const { return {x0 + static_cast<float>(c) * cell, 0, z0 + static_cast<float>(r) * cell}; }
    std::size_t Index(int c, int r) const { return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c); }
};

// Height the land would have with no road: the road's own heights spread smoothly
// outwards (so a hill track sits on a hill), plus rolling noise.
class NaturalGround {
public:
    NaturalGround(const CentreLine& line, const Grid& grid, float hills) : hills_(hills) {
        // Rounding up and adding the closing point makes the coarse grid cover the whole terrain:
        // 100 m needs 4 cells of 32 m, so 5 points.
        region_.columns = static_cast<int>(std::ceil(static_cast<float>(grid.columns - 1) * grid.cell / kRegionCell)) + 1;
        region_.rows = static_cast<int>(std::ceil(static_cast<float>(grid.rows - 1) * grid.cell / kRegionCell)) + 1;
        region_.cell = kRegionCell;
        region_.x0 = grid.x0;
        region_.z0 = grid.z0;
        heights_.resize(static_cast<std::size_t>(region_.columns * region_.rows));
        for (int r = 0; r < region_.rows; ++r)
            for (int c = 0; c < region_.columns; ++c) {
                const engine::Vec3 p = region_.At(c, r);
                double sum = 0, weights = 0;
                for (int i = 0; i < line.count(); i += kRegionStride) {
                    const engine::Vec3 q = line.sample(i).position;
                    // The added 100 keeps the weight finite right on a sample and softens its
                    // pull: 1/100 there, 1/200 at 10 m away.
                    const double d2 = (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z) + 100.0;
                    sum += q.y / d2;
                    weights += 1 / d2;
                }
                heights_[region_.Index(c, r)] = static_cast<float>(sum / weights);
            }
    }

    float At(float x, float z) const {
        // Clamping just short of the last point keeps the lookup inside the coarse grid, so
        // positions outside it get the border height.
        const float fx = std::clamp((x - region_.x0) / region_.cell, 0.0f, static_cast<float>(region_.columns - 1) - 1e-3f);
        const float fz = std::clamp((z - region_.z0) / region_.cell, 0.0f, static_cast<float>(region_.rows - 1) - 1e-3f);
        const int c = static_cast<int>(fx), r = static_cast<int>(fz);
        const float u = fx - static_cast<float>(c), v = fz - static_cast<float>(r);
        const auto h = [&](int cc, int rr) { return heights_[region_.Index(std::min(cc, region_.columns - 1), std::min(rr, region_.rows - 1))]; };
        const float base = (h(c, r) * (1 - u) + h(c + 1, r) * u) * (1 - v) + (h(c, r + 1) * (1 - u) + h(c + 1, r + 1) * u) * v;
        // Perlin noise stays within about 0.2..0.8: scale the two octaves to span hills.
        const float noise = (engine::Mathf::PerlinNoise(x / 170 + 0.37f, z / 170 + 0.71f) - 0.5f) * 1.4f +
                            (engine::Mathf::PerlinNoise(x / 55 + 17.3f, z / 55 + 5.9f) - 0.5f) * 0.4f;
        return base + hills_ * noise;
    }

private:
    float hills_;
    Grid region_{};
    std::vector<float> heights_;
};

// The ground under every drivable triangle stays kRoadClearance below the triangle's
// plane, also at the samples just around it, so the ground's own triangles never come
// through the road between its samples.
void KeepBelow(const TrackMesh& mesh, const Grid& grid, std::vector<float>& heights) {
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const engine::Vec3 a = mesh.positions[mesh.indices[t]];
        const engine::Vec3 b = mesh.positions[mesh.indices[t + 1]];
        const engine::Vec3 c = mesh.positions[mesh.indices[t + 2]];
        const engine::Vec3 n = glm::cross(b - a, c - a);
        // A nearly vertical triangle has no usable height over a ground point, and the division by
        // n.y below would blow up.
        if (std::fabs(n.y) < 1e-6f) continue;
        const float minX = std::min({a.x, b.x, c.x}) - grid.cell, maxX = std::max({a.x, b.x, c.x}) + grid.cell;
        const float minZ = std::min({a.z, b.z, c.z}) - grid.cell, maxZ = std::max({a.z, b.z, c.z}) + grid.cell;
        const int c0 = std::max(0, static_cast<int>(std::ceil((minX - grid.x0) / grid.cell)));
        const int c1 = std::min(grid.columns - 1, static_cast<int>(std::floor((maxX - grid.x0) / grid.cell)));
        const int r0 = std::max(0, static_cast<int>(std::ceil((minZ - grid.z0) / grid.cell)));
        const int r1 = std::min(grid.rows - 1, static_cast<int>(std::floor((maxZ - grid.z0) / grid.cell)));
        for (int r = r0; r <= r1; ++r)
            for (int col = c0; col <= c1; ++col) {
                const engine::Vec3 p = grid.At(col, r);
                // Height of the triangle's plane at this point, extended past its edges for the
                // surrounding cell. The normal's sign cancels out, so winding doesn't matter. A
                // plane through height 10 rising 0.1 per metre along x gives 10.5 at 5 m.
                const float plane = a.y - (n.x * (p.x - a.x) + n.z * (p.z - a.z)) / n.y;
                float& h = heights[grid.Index(col, r)];
                // Only ever lowers the ground, so overlapping triangles can come in any order and
                // the lowest one wins.
                h = std::min(h, plane - TrackLimits::kRoadClearance);
            }
    }
}

}  // namespace

void BuildTerrain(const TrackLayout& layout, TrackModel& model) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    const TrackDescription& d = layout.description;

    float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
    float band = 0;  // widest reach of road plus run-off from the centre line
    for (int i = 0; i < line.count(); ++i) {
        const engine::Vec3 p = line.sample(i).position;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
        // Left offsets are negative, hence the minus sign for side -1.
        band = std::max({band, -layout.OuterEdge(i, -1), layout.OuterEdge(i, 1)});
    }
    const float margin = band + kEmbankment + kMargin;
    minX -= margin;
    maxX += margin;
    minZ -= margin;
    maxZ += margin;
    Grid grid{};
    // One cell size serves both axes. Up to 4096 m on the longer side it stays 4 m; 6144 m gives 6
    // m.
    grid.cell = std::max(kCellSize, std::max(maxX - minX, maxZ - minZ) / static_cast<float>(kMaxCells));
    grid.columns = static_cast<int>(std::ceil((maxX - minX) / grid.cell)) + 1;
    grid.rows = static_cast<int>(std::ceil((maxZ - minZ) / grid.cell)) + 1;
    grid.x0 = minX;
    grid.z0 = minZ;
    const std::size_t count = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);

    // Nearest centre sample of every ground sample near the road.
    std::vector<float> nearestDistance(count, std::numeric_limits<float>::max());
    std::vector<int> nearest(count, -1);
    // Goes past the end of both the embankment and the shoulder fade, so points left without a
    // nearest sample can take the natural height with no step.
    const float reach = band + kEmbankment + kShoulder + kShoulderFade;
    const int span = static_cast<int>(std::ceil(reach / grid.cell));
    for (int i = 0; i < line.count(); ++i) {
        const engine::Vec3 p = line.sample(i).position;
        const int pc = static_cast<int>(std::lround((p.x - grid.x0) / grid.cell));
        const int pr = static_cast<int>(std::lround((p.z - grid.z0) / grid.cell));
        for (int r = std::max(0, pr - span); r <= std::min(grid.rows - 1, pr + span); ++r)
            for (int c = std::max(0, pc - span); c <= std::min(grid.columns - 1, pc + span); ++c) {
                const engine::Vec3 q = grid.At(c, r);
                const float dist = std::hypot(q.x - p.x, q.z - p.z);
                const std::size_t k = grid.Index(c, r);
                if (dist < nearestDistance[k]) {
                    nearestDistance[k] = dist;
                    nearest[k] = i;
                }
            }
    }

    const NaturalGround natural(line, grid, d.hills);
    std::vector<float> heights(count);
    std::vector<float> beyondEdge(count, std::numeric_limits<float>::max());  // m past the nearest run-off edge
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            const std::size_t k = grid.Index(c, r);
            const engine::Vec3 q = grid.At(c, r);
            const float own = natural.At(q.x, q.z);
            const int i = nearest[k];
            if (i < 0) {
                heights[k] = own;
                continue;
            }
            const CentreSample& s = line.sample(i);
            const int side = engine::Mathf::Sign(glm::dot(q - s.position, s.flatRight)) > 0 ? 1 : -1;
            const float edge = layout.OuterEdge(i, side);
            const float edgeHeight = s.At(edge).y - kRoadClearance;
            // Negative on the road and run-off, which holds the ground at edge height there. At 35
            // m from the centre with the edge at 20 m it is 15, halfway through the embankment, so
            // the two heights mix equally.
            beyondEdge[k] = nearestDistance[k] - std::fabs(edge);
            heights[k] = engine::Mathf::Lerp(edgeHeight, own, Smooth01(beyondEdge[k] / kEmbankment));
        }
    // Has to follow the blend, which would overwrite the lowered heights, and precede the search
    // for the lowest and highest points.
    for (const TrackMesh& mesh : model.meshes)
        if (mesh.role != TrackMesh::Role::Barrier) KeepBelow(mesh, grid, heights);

    TrackTerrain& t = model.terrain;
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    t.columns = grid.columns;
    t.rows = grid.rows;
    t.cellSize = grid.cell;
    // The lowest height moves into the position and the stored heights start at 0: with a range of
    // -3 to 17, a height of 5 is kept as 8.
    t.position = {grid.x0, *low, grid.z0};
    t.size = {static_cast<float>(grid.columns - 1) * grid.cell, *high - *low, static_cast<float>(grid.rows - 1) * grid.cell};
    t.heights.resize(count);
    for (std::size_t k = 0; k < count; ++k) t.heights[k] = heights[k] - *low;

    t.splatLayers = d.surfaces.terrain;
    // Weights belong to cells rather than points, hence one fewer each way; the layers of a cell
    // lie next to each other.
    t.splatWidth = grid.columns - 1;
    t.splatHeight = grid.rows - 1;
    const std::size_t layers = t.splatLayers.size();
    t.splatWeights.assign(static_cast<std::size_t>(t.splatWidth) * static_cast<std::size_t>(t.splatHeight) * layers, 0.0f);
    for (int r = 0; r < t.splatHeight; ++r)
        for (int c = 0; c < t.splatWidth; ++c) {
            const engine::Vec3 q = grid.At(c, r) + engine::Vec3{grid.cell * 0.5f, 0, grid.cell * 0.5f};
            float* w = &t.splatWeights[(static_cast<std::size_t>(r) * static_cast<std::size_t>(t.splatWidth) + static_cast<std::size_t>(c)) * layers];
            float others = 0;
            for (std::size_t l = 1; l < layers; ++l) {
                const float fx = static_cast<float>(l) * 13.1f, fz = static_cast<float>(l) * 7.7f;
                // Noise below 0.66 leaves no patch, 0.69 gives half weight and 0.72 or more full
                // weight. The offsets move each layer's patches elsewhere.
                const float patch = Smooth01((engine::Mathf::PerlinNoise(q.x / 45 + fx, q.z / 45 + fz) - 0.66f) / 0.06f);
                float shoulder = 0;
                if (l == 1) shoulder = 1 - Smooth01((beyondEdge[grid.Index(c, r)] - kShoulder) / kShoulderFade);
                w[l] = std::max(patch, shoulder);
                others += w[l];
            }
            // Keeps the weights of a cell summing to 1. Layers at 1 and 0.5 become 0.67 and 0.33
            // and leave nothing for layer 0; a total of 0.3 leaves it 0.7.
            if (others > 1)
                for (std::size_t l = 1; l < layers; ++l) w[l] /= others;
            w[0] = std::max(0.0f, 1 - std::min(others, 1.0f));
        }
}

}  // namespace Velrun

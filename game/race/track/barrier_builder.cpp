#include "game/race/track/barrier_builder.h"

#include <cmath>

#include "engine/math/vector_math.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr int kGapFill = 8;     // samples each way: walls a few metres apart join up
constexpr int kMinRun = 4;      // samples each way: shorter stubs are dropped
constexpr int kExtension = 8;   // samples a wall runs on past where it is needed
constexpr float kFinishMargin = 60.0f;  // m of wall past the grid and beyond the line
constexpr engine::Color kConcrete{0.72f, 0.72f, 0.70f, 1};
constexpr engine::Color kBarrierTop{0.92f, 0.92f, 0.90f, 1};
// The road-facing side is painted in panels of alternating colours: a drawn-only skin
// just in front of the wall, so that the wall's collider keeps one shared vertex per
// corner (split vertices would break the smoothing of contacts along the wall).
constexpr engine::Color kPanelLight{0.94f, 0.94f, 0.92f, 1};
constexpr engine::Color kPanelDark{0.16f, 0.36f, 0.78f, 1};
constexpr int kPanelSamples = 2;         // samples (about 4 m) per panel
constexpr float kPanelStandOff = 0.02f;  // m in front of the wall's face

using Mask = std::vector<bool>;

Mask Grow(const Mask& m, int r) {
    const int n = static_cast<int>(m.size());
    Mask out(m.size(), false);
    for (int i = 0; i < n; ++i)
        for (int o = -r; o <= r && !out[static_cast<std::size_t>(i)]; ++o)
            out[static_cast<std::size_t>(i)] = m[static_cast<std::size_t>(((i + o) % n + n) % n)];
    return out;
}

Mask Shrink(const Mask& m, int r) {
    Mask inverse(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) inverse[i] = !m[i];
    Mask grown = Grow(inverse, r);
    for (std::size_t i = 0; i < m.size(); ++i) grown[i] = !grown[i];
    return grown;
}

// Which samples need a wall on one side: outside the whole of every sharp bend, wherever
// another section is near, and along the start and finish straight.
Mask Needed(const TrackLayout& layout, int side) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    const int n = line.count();
    Mask need(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i)
        need[static_cast<std::size_t>(i)] = layout.clearance.Side(i, side).crowded || layout.OutsideOfSharpBend(i, side) ||
                                            line.ArcBetween(line.sample(i).distance, 0) <= layout.GridLength() + kFinishMargin;
    return need;
}

// Adds a quad wound to face along normal, whatever order the corners come in.
void AddFacing(TrackMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, engine::Vec3 normal) {
    const engine::Vec3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
    if (engine::Dot(engine::Cross(pb - pa, pc - pa), normal) >= 0)
        mesh.AddQuad(a, b, c, d);
    else
        mesh.AddQuad(a, d, c, b);
}

void AddWall(TrackMesh& mesh, const TrackLayout& layout, const BarrierRun& run, int start, bool ring) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    const std::size_t points = run.line.size();
    const engine::Vec3 up{0, 1, 0};
    // Per point: inner face (foot, top), top (inner, outer), outer face (top, foot).
    std::vector<std::uint32_t> first(points);
    float along = 0;
    for (std::size_t k = 0; k < points; ++k) {
        const CentreSample& s = line.sample(start + static_cast<int>(k));
        const engine::Vec3 outward = s.flatRight * static_cast<float>(run.side);
        if (k > 0) along += engine::Distance(run.line[k], run.line[k - 1]);
        const engine::Vec3 foot = run.line[k] - up * kBarrierFooting;
        const engine::Vec3 top = run.line[k] + up * kBarrierHeight;
        const engine::Vec3 outerTop = top + outward * kBarrierThickness;
        const engine::Vec3 outerFoot = foot + outward * kBarrierThickness;
        const float u = along / 4;
        first[k] = mesh.AddVertex(foot, -outward, {u, 0}, kConcrete);
        mesh.AddVertex(top, -outward, {u, 1}, kConcrete);
        mesh.AddVertex(top, up, {u, 0}, kBarrierTop);
        mesh.AddVertex(outerTop, up, {u, 0.2f}, kBarrierTop);
        mesh.AddVertex(outerTop, outward, {u, 1}, kConcrete);
        mesh.AddVertex(outerFoot, outward, {u, 0}, kConcrete);
    }
    for (std::size_t k = 0; k + 1 < points; ++k) {
        const std::uint32_t a = first[k], b = first[k + 1];
        const engine::Vec3 outward = line.sample(start + static_cast<int>(k)).flatRight * static_cast<float>(run.side);
        AddFacing(mesh, a, a + 1, b + 1, b, -outward);
        AddFacing(mesh, a + 2, a + 3, b + 3, b + 2, up);
        AddFacing(mesh, a + 4, a + 5, b + 5, b + 4, outward);
    }
    if (ring) return;
    // End caps, facing back along the road at the start and forward at the end.
    for (std::size_t k : {std::size_t{0}, points - 1}) {
        const CentreSample& s = line.sample(start + static_cast<int>(k));
        const engine::Vec3 facing = k == 0 ? -s.flatForward : s.flatForward;
        const std::uint32_t a = first[k];
        const std::uint32_t c0 = mesh.AddVertex(mesh.positions[a], facing, {0, 0}, kConcrete);
        const std::uint32_t c1 = mesh.AddVertex(mesh.positions[a + 1], facing, {0, 1}, kConcrete);
        const std::uint32_t c2 = mesh.AddVertex(mesh.positions[a + 4], facing, {1, 1}, kConcrete);
        const std::uint32_t c3 = mesh.AddVertex(mesh.positions[a + 5], facing, {1, 0}, kConcrete);
        AddFacing(mesh, c0, c1, c2, c3, facing);
    }
}

void AddPanels(TrackMesh& panels, const TrackLayout& layout, const BarrierRun& run, int start) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    const engine::Vec3 up{0, 1, 0};
    for (std::size_t k = 0; k + 1 < run.line.size(); ++k) {
        const int i = start + static_cast<int>(k);
        const engine::Color colour = i / kPanelSamples % 2 == 0 ? kPanelLight : kPanelDark;
        const auto corner = [&](std::size_t p, float height) {
            const engine::Vec3 toRoad = line.sample(start + static_cast<int>(p)).flatRight * static_cast<float>(-run.side);
            return panels.AddVertex(run.line[p] + toRoad * kPanelStandOff + up * height, toRoad, {height, 0}, colour);
        };
        const std::uint32_t a = corner(k, -kBarrierFooting), b = corner(k, kBarrierHeight), c = corner(k + 1, kBarrierHeight),
                            d = corner(k + 1, -kBarrierFooting);
        AddFacing(panels, a, b, c, d, line.sample(i).flatRight * static_cast<float>(-run.side));
    }
}

}  // namespace

void BuildBarriers(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    const int n = line.count();
    TrackMesh mesh;
    mesh.name = "Barriers";
    mesh.role = TrackMesh::Role::Barrier;
    mesh.physicMaterial = "Barrier";
    mesh.onRoad = false;
    TrackMesh panels;
    panels.name = "Barrier Panels";
    panels.role = TrackMesh::Role::Marking;

    for (int side : {-1, 1}) {
        Mask need = Needed(layout, side);
        need = Shrink(Grow(need, kGapFill), kGapFill);
        need = Grow(Shrink(need, kMinRun), kMinRun + kExtension);

        int origin = -1;
        for (int i = 0; i < n && origin < 0; ++i)
            if (!need[static_cast<std::size_t>(i)]) origin = i;
        std::vector<std::pair<int, int>> runs;  // first sample, count
        if (origin < 0) {
            runs.push_back({0, n});
        } else {
            for (int k = 1; k <= n; ++k) {
                const int i = (origin + k) % n;
                if (!need[static_cast<std::size_t>(i)]) continue;
                if (!runs.empty() && (runs.back().first + runs.back().second) % n == i)
                    ++runs.back().second;
                else
                    runs.push_back({i, 1});
            }
        }
        for (auto [start, count] : runs) {
            const bool ring = count == n;
            BarrierRun run;
            run.side = side;
            run.startDistance = line.sample(start).distance;
            run.endDistance = line.sample(start + count - 1).distance;
            for (int k = 0; k < count + (ring ? 1 : 0); ++k)
                run.line.push_back(line.sample(start + k).At(layout.OuterEdge(start + k, side)));
            AddWall(mesh, layout, run, start, ring);
            AddPanels(panels, layout, run, start);
            model.barriers.push_back(std::move(run));
        }
    }
    if (!mesh.indices.empty()) model.meshes.push_back(std::move(mesh));
    if (!panels.indices.empty()) model.dressing.push_back(std::move(panels));
}

}  // namespace Velrun

#include "game/race/track/gantry_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/math/vector_math.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr float kPillarGap = 1.0f;      // m between a barrier's back and its pillar
constexpr float kPillarHalf = 0.4f;     // m, half the pillar's side
constexpr float kFooting = 0.3f;        // m sunk into the ground, so no gap shows on a slope
constexpr float kBeamBottom = 6.0f;     // m above the road at the line
constexpr float kBeamTop = 7.4f;
constexpr float kBeamHalfDepth = 0.6f;  // m along the road
constexpr float kBannerCell = 0.7f;     // m: two rows of checks on each face
constexpr engine::Color kPillar{0.80f, 0.14f, 0.12f, 1};
constexpr engine::Color kFrame{0.20f, 0.20f, 0.22f, 1};
constexpr engine::Color kWhite{0.95f, 0.95f, 0.93f, 1};
constexpr engine::Color kBlack{0.07f, 0.07f, 0.08f, 1};

// The gantry's axes at the line: across the track, straight up, along the road.
struct Frame {
    engine::Vec3 origin, right, up, forward;
    engine::Vec3 At(float x, float y, float z) const { return origin + right * x + up * y + forward * z; }
};

// A flat face, wound to show its front along outward whatever order the corners come in.
void Face(TrackMesh& mesh, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 outward, engine::Color colour) {
    if (engine::Dot(engine::Cross(b - a, c - a), outward) < 0) std::swap(b, d);
    const std::uint32_t first = mesh.AddVertex(a, outward, {0, 0}, colour);
    mesh.AddVertex(b, outward, {1, 0}, colour);
    mesh.AddVertex(c, outward, {1, 1}, colour);
    mesh.AddVertex(d, outward, {0, 1}, colour);
    mesh.AddQuad(first, first + 1, first + 2, first + 3);
}

// A box over [x0, x1] × [y0, y1] × [z0, z1] in the frame's axes. With a banner, the faces
// across the road are chequered instead of plain.
void Box(TrackMesh& mesh, const Frame& f, engine::Vec3 lo, engine::Vec3 hi, engine::Color colour, bool banner) {
    const auto p = [&](float x, float y, float z) { return f.At(x, y, z); };
    Face(mesh, p(lo.x, hi.y, lo.z), p(hi.x, hi.y, lo.z), p(hi.x, hi.y, hi.z), p(lo.x, hi.y, hi.z), f.up, colour);
    Face(mesh, p(lo.x, lo.y, lo.z), p(hi.x, lo.y, lo.z), p(hi.x, lo.y, hi.z), p(lo.x, lo.y, hi.z), -f.up, colour);
    Face(mesh, p(lo.x, lo.y, lo.z), p(lo.x, hi.y, lo.z), p(lo.x, hi.y, hi.z), p(lo.x, lo.y, hi.z), -f.right, colour);
    Face(mesh, p(hi.x, lo.y, lo.z), p(hi.x, hi.y, lo.z), p(hi.x, hi.y, hi.z), p(hi.x, lo.y, hi.z), f.right, colour);
    for (float z : {lo.z, hi.z}) {
        const engine::Vec3 outward = z == lo.z ? -f.forward : f.forward;
        if (!banner) {
            Face(mesh, p(lo.x, lo.y, z), p(hi.x, lo.y, z), p(hi.x, hi.y, z), p(lo.x, hi.y, z), outward, colour);
            continue;
        }
        const int columns = std::max(2, static_cast<int>(std::lround((hi.x - lo.x) / kBannerCell)));
        const int rows = std::max(1, static_cast<int>(std::lround((hi.y - lo.y) / kBannerCell)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const float x0 = lo.x + (hi.x - lo.x) * static_cast<float>(c) / static_cast<float>(columns);
                const float x1 = lo.x + (hi.x - lo.x) * static_cast<float>(c + 1) / static_cast<float>(columns);
                const float y0 = lo.y + (hi.y - lo.y) * static_cast<float>(r) / static_cast<float>(rows);
                const float y1 = lo.y + (hi.y - lo.y) * static_cast<float>(r + 1) / static_cast<float>(rows);
                Face(mesh, p(x0, y0, z), p(x1, y0, z), p(x1, y1, z), p(x0, y1, z), outward, (r + c) % 2 == 0 ? kWhite : kBlack);
            }
    }
}

}  // namespace

void BuildStartGantry(const TrackLayout& layout, TrackModel& model) {
    using namespace TrackLimits;
    const CentreSample& line = layout.line.sample(0);
    const Frame f{line.position, line.flatRight, {0, 1, 0}, line.flatForward};
    TrackMesh gantry;
    gantry.name = "Start Gantry";
    gantry.role = TrackMesh::Role::Gantry;

    float reach[2] = {0, 0};  // m from the centre to each pillar's centre: left, right
    for (int side : {-1, 1}) {
        const float lateral = std::fabs(layout.OuterEdge(0, side)) + kBarrierThickness + kPillarGap + kPillarHalf;
        reach[side > 0] = lateral;
        const float x = static_cast<float>(side) * lateral;
        const engine::Vec3 foot = f.At(x, 0, 0);
        const float ground = model.terrain.HeightAt(foot.x, foot.z) - f.origin.y - kFooting;
        Box(gantry, f, {x - kPillarHalf, std::min(ground, 0.0f), -kPillarHalf}, {x + kPillarHalf, kBeamBottom, kPillarHalf}, kPillar, false);
    }
    Box(gantry, f, {-reach[0] - kPillarHalf, kBeamBottom, -kBeamHalfDepth}, {reach[1] + kPillarHalf, kBeamTop, kBeamHalfDepth}, kFrame, true);
    model.dressing.push_back(std::move(gantry));
}

}  // namespace Velrun

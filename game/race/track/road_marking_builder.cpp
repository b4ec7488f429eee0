#include "game/race/track/road_marking_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/math/rotation.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

// Paint floats this far above the road: clear of depth fighting out to a few hundred
// metres, far too thin to see from a racer's seat.
constexpr float kLift = 0.03f;
constexpr float kEdgeInset = 0.35f;       // m from the kerb to the edge line
constexpr float kEdgeLineWidth = 0.18f;   // m
constexpr float kCentreLineWidth = 0.15f; // m
constexpr float kDashLength = 4.0f;       // m painted, then the rest of the period bare
constexpr float kDashPeriod = 12.0f;      // m
constexpr float kChequerCell = 1.0f;      // m, the finish band is two cells deep
constexpr int kChequerRows = 2;
constexpr float kBandInset = 0.05f;       // m the finish band keeps inside the road's edges
constexpr float kSlotBarWidth = 2.2f;     // m across the slot
constexpr float kSlotBarDepth = 0.25f;    // m along the road
constexpr float kSlotBarAhead = 2.6f;     // m in front of the slot's centre: the nose of a car
constexpr engine::Color kPaint{0.95f, 0.95f, 0.93f, 1};
constexpr engine::Color kChequerDark{0.07f, 0.07f, 0.08f, 1};

// A flat quad between two road frames over lateral offsets [fromA, toA] at a and
// [fromB, toB] at b (from < to), lifted off the road.
void Patch(TrackMesh& mesh, const CentreSample& a, const CentreSample& b, float fromA, float toA, float fromB, float toB,
           engine::Color colour) {
    const auto v = [&](const CentreSample& s, float lateral) {
        return mesh.AddVertex(s.At(lateral) + s.up * kLift, s.up, {lateral, s.distance}, colour);
    };
    const std::uint32_t al = v(a, fromA), ar = v(a, toA), br = v(b, toB), bl = v(b, fromB);
    mesh.AddQuad(al, bl, br, ar);  // clockwise seen from above
}

void PaintLines(const TrackLayout& layout, TrackMesh& paint) {
    const CentreLine& line = layout.line;
    const int n = line.count();
    const float gridStart = line.length() - layout.GridLength();
    const float chequerEnd = kChequerCell * kChequerRows;
    for (int k = 0; k < n; ++k) {
        const CentreSample& a = line.sample(k);
        CentreSample b = line.sample(k + 1);
        if (k + 1 == n) b.distance = line.length();
        if (b.distance <= chequerEnd) continue;  // under the finish band
        const float ha = a.halfWidth(), hb = b.halfWidth();
        const float inA = ha - kEdgeInset - kEdgeLineWidth, outA = ha - kEdgeInset;
        const float inB = hb - kEdgeInset - kEdgeLineWidth, outB = hb - kEdgeInset;
        Patch(paint, a, b, -outA, -inA, -outB, -inB, kPaint);
        Patch(paint, a, b, inA, outA, inB, outB, kPaint);
        if (a.distance < gridStart && std::fmod(a.distance, kDashPeriod) < kDashLength)
            Patch(paint, a, b, -kCentreLineWidth / 2, kCentreLineWidth / 2, -kCentreLineWidth / 2, kCentreLineWidth / 2, kPaint);
    }
}

void PaintFinishBand(const CentreLine& line, TrackMesh& paint) {
    for (int row = 0; row < kChequerRows; ++row) {
        const CentreSample a = line.At(kChequerCell * static_cast<float>(row));
        const CentreSample b = line.At(kChequerCell * static_cast<float>(row + 1));
        const int columns = std::max(2, static_cast<int>(std::lround(a.width / kChequerCell)));
        for (int c = 0; c < columns; ++c) {
            // Just inside the road's edges, so that the paint never hangs over the kerb's seam.
            const auto at = [&](const CentreSample& s, int column) {
                const float inner = s.width - 2 * kBandInset;
                return -s.halfWidth() + kBandInset + inner * static_cast<float>(column) / static_cast<float>(columns);
            };
            Patch(paint, a, b, at(a, c), at(a, c + 1), at(b, c), at(b, c + 1), (row + c) % 2 == 0 ? kPaint : kChequerDark);
        }
    }
}

void PaintGridSlots(const TrackModel& model, TrackMesh& paint) {
    for (const GridSlot& slot : model.grid) {
        const engine::Vec3 up = engine::Rotate(slot.pose.rotation, {0, 1, 0});
        const engine::Vec3 forward = engine::Rotate(slot.pose.rotation, {0, 0, 1});
        const engine::Vec3 right = engine::Rotate(slot.pose.rotation, {1, 0, 0});
        const engine::Vec3 centre = slot.pose.position + up * (kLift - TrackLimits::kSpawnLift) + forward * kSlotBarAhead;
        const engine::Vec3 across = right * (kSlotBarWidth / 2), along = forward * (kSlotBarDepth / 2);
        const auto v = [&](engine::Vec3 p) { return paint.AddVertex(p, up, {0, 0}, kPaint); };
        const std::uint32_t backLeft = v(centre - across - along), frontLeft = v(centre - across + along);
        const std::uint32_t frontRight = v(centre + across + along), backRight = v(centre + across - along);
        paint.AddQuad(backLeft, frontLeft, frontRight, backRight);
    }
}

}  // namespace

void BuildRoadMarkings(const TrackLayout& layout, TrackModel& model) {
    TrackMesh paint;
    paint.name = "Road Markings";
    paint.role = TrackMesh::Role::Marking;
    PaintLines(layout, paint);
    PaintFinishBand(layout.line, paint);
    PaintGridSlots(model, paint);
    model.dressing.push_back(std::move(paint));
}

}  // namespace Velrun

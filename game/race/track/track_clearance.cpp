#include "game/race/track/track_clearance.h"

#include <algorithm>
#include <cmath>

#include "engine/math/vector_math.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr float kInsideFoldMargin = 0.75f;  // share of the bend radius the inner run-off may reach
constexpr float kCrowdedMargin = 6.0f;     // m beyond a full run-off at which a neighbour still needs a wall
constexpr int kSmoothing = 3;              // samples each side
constexpr int kFoldWindow = 4;             // samples each side searched for the tightest curvature

float FlatDistance(engine::Vec3 a, engine::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Keeps each value at or below its raw value while removing single-sample notches.
void Smooth(std::vector<SideClearance>& side) {
    const int n = static_cast<int>(side.size());
    std::vector<float> low(side.size());
    for (int i = 0; i < n; ++i) {
        float m = side[static_cast<std::size_t>(i)].reach;
        for (int o = -kSmoothing; o <= kSmoothing; ++o) m = std::min(m, side[static_cast<std::size_t>(((i + o) % n + n) % n)].reach);
        low[static_cast<std::size_t>(i)] = m;
    }
    for (int i = 0; i < n; ++i) {
        float sum = 0;
        for (int o = -kSmoothing; o <= kSmoothing; ++o) sum += low[static_cast<std::size_t>(((i + o) % n + n) % n)];
        side[static_cast<std::size_t>(i)].reach = sum / (2 * kSmoothing + 1);
    }
}

}  // namespace

bool AreSeparateSections(const CentreLine& line, int a, int b) {
    const float chord = FlatDistance(line.sample(a).position, line.sample(b).position);
    return line.ArcBetween(line.sample(a).distance, line.sample(b).distance) > 2 * chord;
}

const SideClearance& TrackClearance::Side(int sample, int side) const {
    const auto& list = side < 0 ? left : right;
    const int n = static_cast<int>(list.size());
    return list[static_cast<std::size_t>((sample % n + n) % n)];
}

TrackClearance TrackClearance::Measure(const CentreLineIndex& index, float runoff) {
    using namespace TrackLimits;
    const CentreLine& line = index.line();
    TrackClearance out;
    const std::size_t n = static_cast<std::size_t>(line.count());
    out.left.assign(n, SideClearance{runoff, 1e9f, -1, false});
    out.right = out.left;
    float widest = 0;
    for (const CentreSample& s : line.samples()) widest = std::max(widest, s.halfWidth());

    for (int i = 0; i < line.count(); ++i) {
        const CentreSample& s = line.sample(i);
        SideClearance* sides[2] = {&out.left[static_cast<std::size_t>(i)], &out.right[static_cast<std::size_t>(i)]};

        // On the inside of a bend the run-off may not reach the bend's centre, nor that of
        // the tightest bit nearby (the run-off's edge would fold over itself).
        for (int side : {-1, 1}) {
            float tightest = 0;
            for (int o = -kFoldWindow; o <= kFoldWindow; ++o) {
                const float k = line.sample(i + o).curvature * static_cast<float>(side);
                tightest = std::max(tightest, k);
            }
            if (tightest < 1e-4f) continue;
            const float room = kInsideFoldMargin / tightest - s.halfWidth() - kKerbWidth;
            SideClearance& inside = *sides[side > 0 ? 1 : 0];
            inside.reach = std::min(inside.reach, std::max(room, 0.5f));
        }

        const float query = s.halfWidth() + widest + 2 * (kKerbWidth + runoff + kCrowdedMargin) + kBarrierThickness;
        index.ForEachNear(s.position, query, [&](int j) {
            const CentreSample& o = line.sample(j);
            const float chord = FlatDistance(s.position, o.position);
            if (chord > query || !AreSeparateSections(line, i, j)) return;
            const float lateral = engine::Dot(o.position - s.position, s.flatRight);
            SideClearance& side = *sides[lateral > 0 ? 1 : 0];
            const float room = (chord - s.halfWidth() - o.halfWidth() - 2 * kKerbWidth) * 0.5f - kBarrierThickness * 0.5f;
            if (room < side.neighbourRoom) {
                side.neighbourRoom = room;
                side.neighbour = j;
            }
            side.reach = std::min(side.reach, std::max(room, 0.5f));
            if (room < runoff + kCrowdedMargin) side.crowded = true;
        });
    }
    Smooth(out.left);
    Smooth(out.right);
    return out;
}

}  // namespace Velrun

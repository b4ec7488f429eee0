/*
 * Adds stands, then cones, then trees to the model's decorations. Each candidate spot is worked
 * out in the ground plane, dropped if the layout finds it too near the track, and only then set at
 * the terrain's height. The densities are goals rather than promises: stands search around a spot
 * that fails, while cones and trees skip it, so fewer pieces may come out.
 */
#include "game/race/track/decoration_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/math/random.h"
#include "engine/math/vector_math.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

using namespace TrackLimits;

constexpr float kStandSetBack = 8.0f;    // m from the barrier's face to the stand's centre
constexpr float kStandRadius = 6.0f;     // m, footprint kept clear of run-off
constexpr float kStandSpacing = 60.0f;   // m along the lap between stands
constexpr float kConeSpacing = 25.0f;    // m between braking markers
constexpr float kConeSetBack = 1.5f;     // m beyond the run-off edge
constexpr float kConeRadius = 0.4f;
constexpr float kTreeRadius = 3.0f;      // m of canopy kept clear of run-off
constexpr float kTreeKeepOff = 12.0f;    // m from stands, cameras and the start gantry
constexpr float kEdgeInset = 10.0f;      // m from the edge of the ground

float Flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool OnBarrieredStraight(const TrackModel& model, const TrackLayout& layout, int sample, int side) {
    if (std::fabs(layout.line.sample(sample).curvature) > 1 / kStraightRadius) return false;
    const float d = layout.line.sample(sample).distance;
    for (const BarrierRun& run : model.barriers) {
        if (run.side != side) continue;
        const bool wraps = run.endDistance < run.startDistance;
        // A run across the finish line ends at a smaller distance than it starts. From 2900 to 100
        // on a 3000 m lap it covers both 2950 and 50, so passing either test is enough.
        if (wraps ? (d >= run.startDistance || d <= run.endDistance) : (d >= run.startDistance && d <= run.endDistance)) return true;
    }
    return false;
}

void PlaceStands(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    const int wanted = static_cast<int>(std::lround(layout.description.decoration.standsPerKm * line.length() / 1000));
    // Also keeps wanted from being zero in the divisions below.
    if (wanted <= 0) return;
    std::vector<float> placed;
    // The finish straight first (just before the line), then spread evenly round the lap.
    for (int k = 0; k < wanted; ++k) {
        // With 4 stands on a 3000 m lap the targets are 2970, 720, 1470 and 2220 m. Each may shift
        // by up to 375 m, half the gap between targets, so neighbouring searches meet but do not
        // overlap.
        const float target = line.Wrap(-30.0f + line.length() * static_cast<float>(k) / static_cast<float>(wanted));
        const float window = line.length() / static_cast<float>(2 * wanted);
        bool done = false;
        for (float shift = 0; shift <= window && !done; shift += line.step()) {
            for (float sign : {-1.0f, 1.0f}) {
                const float d = line.Wrap(target + sign * shift);
                const int i = line.IndexAt(d);
                bool spaced = true;
                // Sides are not told apart here: a stand on the left also rules out one on the
                // right within the same stretch.
                for (float p : placed) spaced = spaced && line.ArcBetween(p, d) >= kStandSpacing;
                if (!spaced) continue;
                for (int side : {1, -1}) {
                    if (!OnBarrieredStraight(model, layout, i, side)) continue;
                    const CentreSample& s = line.sample(i);
                    // The edge carries the sign of side, so the set-back must too, or it would
                    // pull a left-hand stand towards the road.
                    const float lateral = layout.OuterEdge(i, side) + static_cast<float>(side) * (kBarrierThickness + kStandSetBack);
                    engine::Vec3 p = s.position + s.flatRight * lateral;
                    if (!layout.ClearOfTrack(p, kStandRadius)) continue;
                    p.y = model.terrain.HeightAt(p.x, p.z);
                    model.decorations.push_back({Decoration::Kind::Stand, p, engine::Heading(s.flatRight * static_cast<float>(-side)), 1});
                    placed.push_back(d);
                    done = true;
                    break;
                }
                if (done) break;
            }
        }
    }
}

void PlaceCones(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    const int perBend = static_cast<int>(std::lround(layout.description.decoration.conesPerBend));
    for (const BrakeZone& zone : model.brakeZones) {
        const int apex = line.IndexAt(zone.apexDistance);
        // Positive curvature turns right, which puts the outside on the left.
        const int outside = line.sample(apex).curvature > 0 ? -1 : 1;
        for (int k = 0; k < perBend; ++k) {
            const float d = zone.startDistance + kConeSpacing * static_cast<float>(k);
            // Stops the row short of the apex. In a 60 m zone cones go at 0 and 25 m; the third,
            // at 50 m, would be only 10 m away, under the 12.5 m limit.
            if (line.ArcBetween(d, zone.apexDistance) < kConeSpacing * 0.5f) break;
            const int i = line.IndexAt(d);
            const CentreSample& s = line.sample(i);
            const float lateral = layout.OuterEdge(i, outside) + static_cast<float>(outside) * kConeSetBack;
            engine::Vec3 p = s.position + s.flatRight * lateral;
            if (!layout.ClearOfTrack(p, kConeRadius)) continue;
            p.y = model.terrain.HeightAt(p.x, p.z);
            model.decorations.push_back({Decoration::Kind::Cone, p, engine::Heading(s.flatForward), 1});
        }
    }
}

void PlaceTrees(const TrackLayout& layout, TrackModel& model, engine::Random& random) {
    const TrackTerrain& t = model.terrain;
    const float hectares = t.size.x * t.size.z / 10000;
    const int attempts = static_cast<int>(std::lround(layout.description.decoration.treesPerHectare * hectares));
    std::vector<engine::Vec3> keepOff;
    for (const Decoration& d : model.decorations)
        if (d.kind == Decoration::Kind::Stand) keepOff.push_back(d.position);
    // Cameras and gantry vertices may be high above the ground, so the distance test below leaves
    // height out.
    for (const CameraSpot& c : model.cameras) keepOff.push_back(c.position);
    for (const TrackMesh& m : model.dressing)
        if (m.role == TrackMesh::Role::Gantry) keepOff.insert(keepOff.end(), m.positions.begin(), m.positions.end());
    for (int k = 0; k < attempts; ++k) {
        engine::Vec3 p{random.Range(t.position.x + kEdgeInset, t.position.x + t.size.x - kEdgeInset), 0,
                       random.Range(t.position.z + kEdgeInset, t.position.z + t.size.z - kEdgeInset)};
        // Yaw and scale are drawn before any test can reject the spot, so every attempt makes the
        // same random calls. A spot that becomes blocked then costs its own tree without moving
        // the others.
        const float yaw = random.Range(0.0f, 360.0f);
        const float scale = random.Range(0.8f, 1.3f);
        if (!layout.ClearOfTrack(p, kTreeRadius * scale)) continue;
        bool open = true;
        for (engine::Vec3 q : keepOff) open = open && Flat(p, q) >= kTreeKeepOff;
        if (!open) continue;
        p.y = t.HeightAt(p.x, p.z);
        model.decorations.push_back({Decoration::Kind::Tree, p, yaw, scale});
    }
}

}  // namespace

// Stands must come before trees, which read the stands' positions to keep away from them. Only the
// trees draw random numbers, so the seed changes nothing else.
void BuildDecorations(const TrackLayout& layout, TrackModel& model) {
    engine::Random random(layout.description.decoration.seed);
    PlaceStands(layout, model);
    PlaceCones(layout, model);
    PlaceTrees(layout, model, random);
}

}  // namespace Velrun

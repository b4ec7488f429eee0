#include "game/race/track/camera_spot_builder.h"

#include <algorithm>
#include <cmath>

#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr float kSpacing = 90.0f;      // m of lap per camera
constexpr float kBeyondRunoff = 5.0f;  // m past the run-off edge (and so behind any barrier)
constexpr float kHeight = 4.0f;        // m above the ground
constexpr float kLookAhead = 15.0f;    // m along the road from the camera's own point
constexpr float kClearance = 1.5f;     // m the camera keeps from any run-off
// m before the line for the first camera: it frames the finish under the gantry instead
// of standing beside the gantry's pillar.
constexpr float kFirstBeforeLine = 20.0f;

}  // namespace

void BuildCameraSpots(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    const int count = std::max(8, static_cast<int>(std::ceil(line.length() / kSpacing)));
    for (int k = 0; k < count; ++k) {
        const float d = line.Wrap(line.length() * static_cast<float>(k) / static_cast<float>(count) - kFirstBeforeLine);
        const int i = line.IndexAt(d);
        const CentreSample s = line.At(d);
        const int inside = s.curvature > 0 ? 1 : -1;
        const int preferred = std::fabs(s.curvature) > 1 / TrackLimits::kStraightRadius ? inside : (k % 2 == 0 ? 1 : -1);
        for (int side : {preferred, -preferred}) {
            const float lateral = layout.OuterEdge(i, side) + static_cast<float>(side) * kBeyondRunoff;
            engine::Vec3 p = s.position + s.flatRight * lateral;
            if (!layout.ClearOfTrack(p, kClearance)) continue;
            p.y = model.terrain.HeightAt(p.x, p.z) + kHeight;
            const CentreSample target = line.At(d + kLookAhead);
            model.cameras.push_back(CameraSpot{p, target.position + target.up, target.distance});
            break;
        }
    }
}

}  // namespace Velrun

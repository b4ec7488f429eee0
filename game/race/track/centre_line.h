#pragma once
// CentreLine: the smooth closed line through a track's control points, resampled at an
// even spacing, with the road's frame at every sample. Everything the builder places is
// placed relative to these samples; the validator measures bends and crossings on them.
//
// The curve is a centripetal Catmull-Rom spline through the points' (x, elevation, z)
// (no cusps or loops however unevenly the points are spaced); width and banking ease
// between neighbouring points without overshoot. Distance 0 is the first point.

#include <span>
#include <vector>

#include "engine/math/types.h"
#include "game/race/track/track_description.h"

namespace Velrun {

struct CentreSample {
    engine::Vec3 position{0, 0, 0};     // road centre on the surface, world m
    engine::Vec3 forward{0, 0, 1};      // unit tangent along the road, grade included
    engine::Vec3 right{1, 0, 0};        // unit, across the road to the right, banking included
    engine::Vec3 up{0, 1, 0};           // unit surface normal
    engine::Vec3 flatForward{0, 0, 1};  // forward projected on the ground plane, unit
    engine::Vec3 flatRight{1, 0, 0};    // right projected on the ground plane, unit
    float distance = 0;                 // m along the centre line from the first point
    float width = 0;                    // m, kerb to kerb
    float banking = 0;                  // degrees, positive lifts the left edge
    float curvature = 0;                // 1/m in the ground plane; positive turns right
    int segment = 0;                    // index of the control point this sample follows

    float halfWidth() const { return width * 0.5f; }
    // Point on the road's cross-section line, lateral metres to the right (negative: left).
    engine::Vec3 At(float lateral) const { return position + right * lateral; }
};

class CentreLine {
public:
    // At least 3 points; coincident neighbours are tolerated (the validator reports them).
    static CentreLine Build(std::span<const TrackControlPoint> points, float step);

    float length() const { return length_; }
    float step() const { return step_; }
    int count() const { return static_cast<int>(samples_.size()); }
    std::span<const CentreSample> samples() const { return samples_; }
    const CentreSample& sample(int i) const;  // any index: wraps round the lap

    // The road frame at any distance (wraps both ways), between the two nearest samples.
    CentreSample At(float distance) const;
    int IndexAt(float distance) const;  // sample at or before distance
    float Wrap(float distance) const;
    // Shorter way round the lap between two distances, m.
    float ArcBetween(float a, float b) const;

    // Distance of control point i along the line.
    float PointDistance(int i) const { return pointDistances_[static_cast<std::size_t>(i)]; }
    int pointCount() const { return static_cast<int>(pointDistances_.size()); }
    // The control point nearest to a distance along the line (to name it in messages).
    int NearestPoint(float distance) const;

    // Horizontal distance from p to the centre line between distances from and to
    // (from before to, taken in driving order and wrapping).
    float FlatDistanceTo(engine::Vec3 p, float from, float to) const;

private:
    std::vector<CentreSample> samples_;
    std::vector<float> pointDistances_;
    float length_ = 0;
    float step_ = 0;
};

}  // namespace Velrun

/*
 * Turns a closed loop of control points into evenly spaced samples and answers distance queries on
 * them. Build walks a spline in fine steps to measure arc length, resamples it at equal spacing,
 * then derives directions from neighbouring positions and curvature from neighbouring headings, so
 * its passes must keep that order. The queries treat the lap as a ring: distances go through Wrap
 * and sample numbers through sample, so values before the start or past the end are accepted. They
 * need a built line, and Build returns an empty one for fewer than three points.
 */
#include "game/race/track/centre_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"

namespace Velrun {
namespace {

constexpr float kDenseStep = 0.25f;  // m between spline evaluations before resampling
constexpr int kCurvatureSmoothing = 1;  // samples each side; hides the resampling's wobble

engine::Vec3 ToSpace(const TrackControlPoint& p) { return {p.x, p.elevation, p.z}; }

float FlatLength(engine::Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Centripetal Catmull-Rom (Barry and Goldman's pyramid) between p1 (t1) and p2 (t2).
engine::Vec3 Centripetal(const engine::Vec3 (&p)[4], const float (&t)[4], float u) {
    // Linear blend that gives a at ta and b at tb. It divides by tb - ta, so the knots must be
    // strictly increasing.
    auto mix = [](engine::Vec3 a, engine::Vec3 b, float ta, float tb, float x) {
        return a * ((tb - x) / (tb - ta)) + b * ((x - ta) / (tb - ta));
    };
    const engine::Vec3 a1 = mix(p[0], p[1], t[0], t[1], u);
    const engine::Vec3 a2 = mix(p[1], p[2], t[1], t[2], u);
    const engine::Vec3 a3 = mix(p[2], p[3], t[2], t[3], u);
    const engine::Vec3 b1 = mix(a1, a2, t[0], t[2], u);
    const engine::Vec3 b2 = mix(a2, a3, t[1], t[3], u);
    return mix(b1, b2, t[1], t[2], u);
}

// Blend with zero slope at both ends, so width and banking change without a kink at control
// points. From 10 to 14 at u = 0.25, s is 0.15625 and the result 10.625.
float Ease(float a, float b, float u) {
    const float s = u * u * (3 - 2 * u);
    return a + (b - a) * s;
}

float WrapPi(float a) {
    while (a > engine::Mathf::Pi) a -= 2 * engine::Mathf::Pi;
    while (a < -engine::Mathf::Pi) a += 2 * engine::Mathf::Pi;
    return a;
}

// Height is ignored. Clamping t keeps the nearest point within the segment, and a segment of zero
// length is measured from a.
float SegmentFlatDistance(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    float t = len2 > 0 ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0;
    t = engine::Mathf::Clamp01(t);
    const float dx = p.x - (a.x + abx * t), dz = p.z - (a.z + abz * t);
    return std::sqrt(dx * dx + dz * dz);
}

// A spline point before resampling: its arc length from the start and the index of the control
// point that begins its segment.
struct DensePoint {
    engine::Vec3 position;
    float distance;
    int segment;
};

}  // namespace

CentreLine CentreLine::Build(std::span<const TrackControlPoint> points, float step) {
    CentreLine line;
    const int n = static_cast<int>(points.size());
    if (n < 3) return line;
    auto at = [&](int i) -> const TrackControlPoint& { return points[static_cast<std::size_t>((i % n + n) % n)]; };
    // Knot spacing: square root of the ground-plane chord (centripetal parameterisation).
    auto knot = [&](int i) {
        // The floor keeps knots apart when neighbouring points share a ground position; a zero gap
        // would divide by zero in the spline.
        return std::max(std::sqrt(FlatLength(ToSpace(at(i + 1)) - ToSpace(at(i)))), 1e-3f);
    };

    std::vector<DensePoint> dense;
    line.pointDistances_.assign(static_cast<std::size_t>(n), 0.0f);
    float total = 0;
    engine::Vec3 previous = ToSpace(at(0));
    for (int s = 0; s < n; ++s) {
        // Segment s runs from point s to point s + 1; the outer two points shape its tangents and
        // wrap round the loop.
        const engine::Vec3 p[4] = {ToSpace(at(s - 1)), ToSpace(at(s)), ToSpace(at(s + 1)), ToSpace(at(s + 2))};
        const float t[4] = {0, knot(s - 1), knot(s - 1) + knot(s), knot(s - 1) + knot(s) + knot(s + 1)};
        const float chord = engine::Distance(p[1], p[2]);
        const int steps = std::clamp(static_cast<int>(std::ceil(chord / kDenseStep)), 8, 40000);
        // Stops short of the segment's end, because the next segment adds that point as its own k
        // = 0.
        for (int k = 0; k < steps; ++k) {
            const float u = t[1] + (t[2] - t[1]) * static_cast<float>(k) / static_cast<float>(steps);
            const engine::Vec3 q = k == 0 ? p[1] : Centripetal(p, t, u);
            total += engine::Distance(previous, q);
            if (k == 0) line.pointDistances_[static_cast<std::size_t>(s)] = total;
            dense.push_back({q, total, s});
            previous = q;
        }
    }
    total += engine::Distance(previous, ToSpace(at(0)));
    dense.push_back({ToSpace(at(0)), total, n});  // closes the loop
    line.length_ = total;

    const int count = std::max(3, static_cast<int>(std::lround(total / step)));
    // The step is adjusted so that a whole number of samples fills the lap, leaving no odd gap at
    // the start. With a total of 1001 m and a requested step of 2, count is 501 and the step about
    // 1.998 m.
    line.step_ = total / static_cast<float>(count);
    line.samples_.resize(static_cast<std::size_t>(count));
    // Never reset, since d only grows from sample to sample. The bound in the loop below keeps j +
    // 1 inside the list, so the closing point serves only as b.
    std::size_t j = 0;
    for (int k = 0; k < count; ++k) {
        const float d = line.step_ * static_cast<float>(k);
        while (j + 2 < dense.size() && dense[j + 1].distance <= d) ++j;
        const DensePoint& a = dense[j];
        const DensePoint& b = dense[j + 1];
        const float f = b.distance > a.distance ? (d - a.distance) / (b.distance - a.distance) : 0;
        CentreSample& c = line.samples_[static_cast<std::size_t>(k)];
        c.position = a.position + (b.position - a.position) * f;
        c.distance = d;
        c.segment = a.segment;
        const float from = line.pointDistances_[static_cast<std::size_t>(a.segment)];
        // The last segment ends at the full lap length, as the distance stored for point 0 is 0.
        const float to = a.segment + 1 < n ? line.pointDistances_[static_cast<std::size_t>(a.segment + 1)] : total;
        const float u = to > from ? engine::Mathf::Clamp01((d - from) / (to - from)) : 0;
        c.width = Ease(at(a.segment).width, at(a.segment + 1).width, u);
        c.banking = Ease(at(a.segment).banking, at(a.segment + 1).banking, u);
    }

    std::vector<float> heading(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        CentreSample& c = line.samples_[static_cast<std::size_t>(k)];
        // Central difference over both neighbours, which is why all positions are filled in before
        // this loop.
        const engine::Vec3 ahead = line.sample(k + 1).position - line.sample(k - 1).position;
        c.forward = engine::Normalized(ahead);
        c.flatForward = engine::Normalized(engine::Vec3{ahead.x, 0, ahead.z});
        c.flatRight = engine::Vec3{c.flatForward.z, 0, -c.flatForward.x};
        const engine::Vec3 tiltedUp = engine::Normalized(engine::Cross(c.forward, c.flatRight));
        const float b = c.banking * engine::Mathf::Deg2Rad;
        // Positive banking lowers the right-hand side: right turns downwards and up leans to the
        // right by the same angle, so both stay square to forward.
        c.right = engine::Normalized(c.flatRight * std::cos(b) - tiltedUp * std::sin(b));
        c.up = engine::Normalized(tiltedUp * std::cos(b) + c.flatRight * std::sin(b));
        // Measured from +z towards +x, so the heading grows in a right-hand bend and curvature is
        // positive there.
        heading[static_cast<std::size_t>(k)] = std::atan2(c.flatForward.x, c.flatForward.z);
    }
    std::vector<float> raw(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const float next = heading[static_cast<std::size_t>((k + 1) % count)];
        const float prev = heading[static_cast<std::size_t>((k - 1 + count) % count)];
        // The difference is wrapped because headings jump at half a turn: from 3.1 to -3.1 is a
        // turn of about 0.08 rad, not -6.2. Divided by the two steps it spans, it gives radians
        // per metre, so a right-hand bend of radius 100 m yields about 0.01.
        raw[static_cast<std::size_t>(k)] = WrapPi(next - prev) / (2 * line.step_);
    }
    for (int k = 0; k < count; ++k) {
        float sum = 0;
        for (int o = -kCurvatureSmoothing; o <= kCurvatureSmoothing; ++o)
            sum += raw[static_cast<std::size_t>(((k + o) % count + count) % count)];
        line.samples_[static_cast<std::size_t>(k)].curvature = sum / (2 * kCurvatureSmoothing + 1);
    }
    return line;
}

const CentreSample& CentreLine::sample(int i) const {
    const int n = count();
    // The double remainder also maps negative indices: with n = 500, -1 becomes 499.
    return samples_[static_cast<std::size_t>((i % n + n) % n)];
}

float CentreLine::Wrap(float distance) const {
    if (length_ <= 0) return 0;
    float d = std::fmod(distance, length_);
    if (d < 0) d += length_;
    // Adding the length to a tiny negative remainder can round up to the length itself, which must
    // become 0 to stay below it.
    return d >= length_ ? 0 : d;
}

float CentreLine::ArcBetween(float a, float b) const {
    const float d = std::fabs(Wrap(a) - Wrap(b));
    // The shorter way round: on a 1000 m lap, 990 and 10 are 20 m apart, not 980.
    return std::min(d, length_ - d);
}

int CentreLine::IndexAt(float distance) const {
    const int i = static_cast<int>(std::floor(Wrap(distance) / step_));
    // Rounding in the division can reach count just before the end of the lap; the clamp keeps the
    // last sample.
    return std::clamp(i, 0, count() - 1);
}

CentreSample CentreLine::At(float distance) const {
    const float d = Wrap(distance);
    const int k = IndexAt(d);
    const CentreSample& a = sample(k);
    const CentreSample& b = sample(k + 1);
    // Uses the step rather than b.distance, which is 0 when b is the first sample again. Blended
    // directions are normalised because mixing unit vectors shortens them.
    const float f = engine::Mathf::Clamp01((d - a.distance) / step_);
    CentreSample c = a;
    c.position = a.position + (b.position - a.position) * f;
    c.forward = engine::Normalized(a.forward + (b.forward - a.forward) * f);
    c.right = engine::Normalized(a.right + (b.right - a.right) * f);
    c.up = engine::Normalized(a.up + (b.up - a.up) * f);
    c.flatForward = engine::Normalized(a.flatForward + (b.flatForward - a.flatForward) * f);
    c.flatRight = engine::Vec3{c.flatForward.z, 0, -c.flatForward.x};
    c.width = a.width + (b.width - a.width) * f;
    c.banking = a.banking + (b.banking - a.banking) * f;
    c.curvature = a.curvature + (b.curvature - a.curvature) * f;
    c.distance = d;
    return c;
}

int CentreLine::NearestPoint(float distance) const {
    int best = 0;
    float bestArc = std::numeric_limits<float>::max();
    for (int i = 0; i < pointCount(); ++i) {
        const float arc = ArcBetween(distance, PointDistance(i));
        // Strict comparison, so on a tie the lower index wins.
        if (arc < bestArc) {
            bestArc = arc;
            best = i;
        }
    }
    return best;
}

float CentreLine::FlatDistanceTo(engine::Vec3 p, float from, float to) const {
    const int first = IndexAt(from);
    float span = Wrap(to) - Wrap(from);
    // A stretch may cross the start line: on a 1000 m lap, from 990 to 10 gives -980, then 20 m.
    // Equal ends give a span of 0, not a whole lap.
    if (span < 0) span += length_;
    // The two extra segments cover the partial ones at either end, since first may lie before
    // from. The cap at count avoids going over the lap twice.
    const int steps = std::min(count(), static_cast<int>(std::ceil(span / step_)) + 2);
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k < steps; ++k)
        best = std::min(best, SegmentFlatDistance(p, sample(first + k).position, sample(first + k + 1).position));
    return best;
}

}  // namespace Velrun

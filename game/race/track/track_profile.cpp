/*
 * Derives from the centre line's curvature how fast each part of the lap can be driven and where
 * it bends or runs straight. Analyse first computes speeds per sample, then labels samples and
 * groups equal labels into runs on the closed lap. TimeBetween adds up times from the stored
 * speeds, so it needs the same centre line that was analysed.
 */
#include "game/race/track/track_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr int kBendMergeGap = 10;  // samples: a short easing inside a bend does not split it in two
constexpr int kMinBendSamples = 3;

int Wrap(int i, int n) { return (i % n + n) % n; }

struct LabelledRun {
    SampleRun run;
    int label = 0;
};

// Runs of equal non-zero labels round the closed lap; equal runs separated by at most
// mergeGap other samples become one.
std::vector<LabelledRun> Runs(const std::vector<int>& label, int mergeGap) {
    const int n = static_cast<int>(label.size());
    int origin = -1;
    // Scanning starts behind an unlabelled sample, so an unbroken run that passes the end of the
    // array is not cut in two.
    for (int i = 0; i < n && origin < 0; ++i)
        if (label[static_cast<std::size_t>(i)] == 0) origin = i;
    if (origin < 0) return {LabelledRun{{0, n}, label[0]}};  // the whole lap is one run (a ring)

    struct Open {
        int first, last, label;  // unwrapped sample positions
    };
    std::vector<Open> open;
    for (int u = origin + 1; u < origin + n; ++u) {
        const int l = label[static_cast<std::size_t>(Wrap(u, n))];
        if (l == 0) continue;
        // With mergeGap 10 and last = 20, u = 31 still joins, as samples 21 to 30 lie between,
        // while u = 32 opens a new run. The samples in the gap count towards the merged length. A
        // run of another label in between prevents the merge.
        if (!open.empty() && open.back().label == l && u - open.back().last <= mergeGap + 1)
            open.back().last = u;
        else
            open.push_back({u, u, l});
    }
    std::vector<LabelledRun> runs;
    for (const Open& o : open) runs.push_back({{Wrap(o.first, n), o.last - o.first + 1}, o.label});
    return runs;
}

// Runs of samples curving tighter than maxRadius, in driving order.
std::vector<TrackBend> Bends(const CentreLine& line, float maxRadius) {
    const int n = line.count();
    std::vector<int> label(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float k = line.sample(i).curvature;
        // The sign of the curvature is part of the label, so a left-right sequence becomes
        // separate bends however close they are.
        label[static_cast<std::size_t>(i)] = std::fabs(k) > 1 / maxRadius ? (k > 0 ? 1 : -1) : 0;
    }
    std::vector<TrackBend> bends;
    for (const LabelledRun& labelled : Runs(label, kBendMergeGap)) {
        const SampleRun& run = labelled.run;
        if (run.count < kMinBendSamples) continue;
        TrackBend b;
        b.run = run;
        b.direction = labelled.label;
        float tightest = 0;
        for (int k = 0; k < run.count; ++k) {
            const int i = Wrap(run.start + k, n);
            const float c = std::fabs(line.sample(i).curvature);
            if (c > tightest) {
                tightest = c;
                b.apex = i;
            }
        }
        // Never a division by zero: a run holds at least one labelled sample, whose curvature is
        // above 1 / maxRadius.
        b.minRadius = 1 / tightest;
        bends.push_back(b);
    }
    return bends;
}

}  // namespace

float TrackProfile::GripSpeed(float radius) {
    using namespace TrackLimits;
    // Grip must supply the centripetal force, so v² = grip * g * r: a 100 m radius allows about
    // 29.7 m/s.
    return std::min(kTopSpeed, std::sqrt(kTyreGrip * kGravity * radius));
}

// Drives forwards from one distance to the other, over the line if needed: on a 1000 m lap, 900 to
// 100 spans 200 m. Equal distances give 0 seconds, not a full lap. Each step is timed at the speed
// of the sample it starts from, and topSpeed must be above zero.
float TrackProfile::TimeBetween(const CentreLine& line, float from, float to, float topSpeed) const {
    float span = line.Wrap(to) - line.Wrap(from);
    if (span < 0) span += line.length();
    const int first = line.IndexAt(from);
    const int steps = static_cast<int>(std::lround(span / line.step()));
    const int n = line.count();
    float seconds = 0;
    for (int k = 0; k < steps; ++k) seconds += line.step() / std::min(topSpeed, speed[static_cast<std::size_t>(Wrap(first + k, n))]);
    return seconds;
}

TrackProfile TrackProfile::Analyse(const CentreLine& line) {
    using namespace TrackLimits;
    TrackProfile p;
    const int n = line.count();
    if (n == 0) return p;

    std::vector<float> limit(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float k = std::fabs(line.sample(i).curvature);
        // Nearly zero curvature counts as straight, which keeps 1 / k finite.
        limit[static_cast<std::size_t>(i)] = k > 1e-6f ? GripSpeed(1 / k) : kTopSpeed;
    }
    // From the slowest point, which no other constraint can lower, accelerate forwards
    // and brake backwards once round the lap.
    const int slowest = static_cast<int>(std::min_element(limit.begin(), limit.end()) - limit.begin());
    // Both passes use v² = u² + 2 * a * step and only ever lower a speed. From 20 m/s over a 2 m
    // step, acceleration 4 allows about 20.4 m/s at the next sample, and deceleration 8 about 20.8
    // m/s at the one before. Starting next to the slowest sample, n - 1 steps reach all the others
    // and leave that one unchanged.
    const auto model = [&](float acceleration) {
        std::vector<float> speed = limit;
        for (int k = 1; k < n; ++k) {
            const float prev = speed[static_cast<std::size_t>(Wrap(slowest + k - 1, n))];
            float& v = speed[static_cast<std::size_t>(Wrap(slowest + k, n))];
            v = std::min(v, std::sqrt(prev * prev + 2 * acceleration * line.step()));
        }
        for (int k = 1; k < n; ++k) {
            const float next = speed[static_cast<std::size_t>(Wrap(slowest - k + 1, n))];
            float& v = speed[static_cast<std::size_t>(Wrap(slowest - k, n))];
            v = std::min(v, std::sqrt(next * next + 2 * kDeceleration * line.step()));
        }
        return speed;
    };
    p.speed = model(kAcceleration);
    // Infinite acceleration makes the forward limit infinite, so that pass changes nothing and
    // only bend limits and braking shape this curve.
    p.brakingSpeed = model(std::numeric_limits<float>::infinity());  // never short of power

    std::vector<int> straightLabel(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        straightLabel[static_cast<std::size_t>(i)] = std::fabs(line.sample(i).curvature) < 1 / kStraightRadius ? 1 : 0;

    p.bends = Bends(line, kBendRadius);
    // The larger radius also takes in gentle bends that still hold speed below the top. A sample
    // at 500 m radius belongs to such a bend and counts as straight as well.
    p.slowBends = Bends(line, kFlatOutRadius);

    // No gap is allowed here, so a single sample that is too curved ends a straight. At a 2 m
    // step, 120 m takes 60 samples in a row.
    for (const LabelledRun& labelled : Runs(straightLabel, 0)) {
        const SampleRun& run = labelled.run;
        const float length = static_cast<float>(run.count) * line.step();
        if (length < kMinStraightLength) continue;
        TrackStraight s;
        s.run = run;
        s.length = length;
        // Starting below any speed makes the first sample a candidate; on equal speeds the
        // earliest stays.
        float fastest = -1;
        for (int k = 0; k < run.count; ++k) {
            const int i = Wrap(run.start + k, n);
            if (p.speed[static_cast<std::size_t>(i)] > fastest) {
                fastest = p.speed[static_cast<std::size_t>(i)];
                s.fastest = i;
            }
        }
        p.straights.push_back(s);
    }
    return p;
}

}  // namespace Velrun

#include "game/race/track/race_marker_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

using namespace TrackLimits;

constexpr float kBoxHeight = 6.0f;        // m; covers a rider standing on the pegs with room to spare
constexpr float kBoxBelow = 0.5f;         // m of box below the surface
constexpr float kGateDepth = 3.0f;        // m along the road: a fast racer overlaps it for a couple of steps
constexpr float kBrakeBoxLength = 10.0f;  // m per box of a brake zone
constexpr float kMinBrakeZone = 20.0f;    // m
constexpr float kMaxBrakeZone = 350.0f;   // m; most of the way down from kTopSpeed at kDeceleration
constexpr float kMinBraking = 10.0f;      // km/h a bend must cost before it gets a brake zone
constexpr float kSameSpeed = 1.1f;        // within this factor of the apex speed the racer is already slow
constexpr float kFlatOutShare = 0.99f;    // of kTopSpeed: a racer no faster than this need not brake yet
constexpr float kAlwaysBrakeRadius = 60.0f; // m; bends this tight get a zone even when the one before already slowed the racer
constexpr float kTimeTrialRunUp = 300.0f; // m before the line
constexpr float kCheckpointSpacing = 700.0f;  // m of lap per time checkpoint
constexpr float kCheckpointClearance = 60.0f; // m between checkpoints, and from the line
constexpr float kTimeMargin = 1.5f;       // checkpoint times allow a driver 50% slower than the model
constexpr float kStandingStart = 3.0f;    // s lost getting off the grid
// Checkpoint times are set for the slowest vehicle in the game (the 125 cc bike tops
// out at 34 m/s), not the fastest: a clock set for a superbike runs out on a commuter.
constexpr float kCheckpointPace = 25.0f;  // m/s
constexpr float kNitroOffset = 10.0f;     // m into the straight
constexpr float kMinNitroStraight = 150.0f;
constexpr float kLongLap = 2500.0f;       // m; longer laps get two speed traps and two nitro zones

int LongLapCount(const CentreLine& line) { return line.length() > kLongLap ? 2 : 1; }

float StartDistance(const TrackLayout& layout, const SampleRun& run) { return layout.line.sample(run.start).distance; }

// Far enough along the lap from every distance in taken.
bool ClearOf(const CentreLine& line, float d, const std::vector<float>& taken, float clearance) {
    for (float t : taken)
        if (line.ArcBetween(d, t) < clearance) return false;
    return true;
}

void PlaceCheckpoints(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    const float gridStart = line.length() - layout.GridLength();
    std::vector<float> taken{0};  // the finish line
    struct Placed {
        float distance;
        TrackCheckpoint::Type type;
    };
    std::vector<Placed> placed;

    // Speed traps where the modelled speed peaks on the fastest straights; a lap with no
    // straight still gets one at its fastest point, so a speed-trap race can be held on it.
    std::vector<int> peaks;
    for (const TrackStraight& s : layout.profile.straights) peaks.push_back(s.fastest);
    if (peaks.empty()) {
        const auto top = std::max_element(layout.profile.speed.begin(), layout.profile.speed.end());
        peaks.push_back(static_cast<int>(top - layout.profile.speed.begin()));
    }
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) {
        return layout.profile.speed[static_cast<std::size_t>(a)] > layout.profile.speed[static_cast<std::size_t>(b)];
    });
    for (int peak : peaks) {
        if (static_cast<int>(placed.size()) >= LongLapCount(line)) break;
        // Just before the peak, where braking for the next bend starts.
        for (float back = 5; back < 200; back += 20) {
            const float d = line.Wrap(line.sample(peak).distance - back);
            if (!ClearOf(line, d, taken, kCheckpointClearance) || d > gridStart) continue;
            taken.push_back(d);
            placed.push_back({d, TrackCheckpoint::Type::Speedtrap});
            break;
        }
    }

    const int times = std::clamp(static_cast<int>(std::lround(line.length() / kCheckpointSpacing)), 2, 6);
    for (int k = 1; k <= times; ++k) {
        const float wanted = line.length() * static_cast<float>(k) / static_cast<float>(times + 1);
        for (float shift = 0; shift < line.length() / static_cast<float>(times + 1); shift += 20) {
            const float d = wanted + shift;
            if (d > gridStart || !ClearOf(line, d, taken, kCheckpointClearance)) continue;
            taken.push_back(d);
            placed.push_back({d, TrackCheckpoint::Type::TimeCheckpoint});
            break;
        }
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.distance < b.distance; });

    // A Checkpoints race counts only the time checkpoints: each one's bonus and the clock
    // at the start must reach the next time checkpoint, past any speed trap between.
    std::vector<float> timed;
    for (const Placed& p : placed)
        if (p.type == TrackCheckpoint::Type::TimeCheckpoint) timed.push_back(p.distance);
    const auto nextTimed = [&](float d) {
        for (const float t : timed)
            if (t > d) return t;
        return timed.empty() ? d : timed.front() + line.length();
    };

    int traps = 0, checks = 0;
    for (const Placed& p : placed) {
        const float d = p.distance;
        const int i = line.IndexAt(d);
        TrackCheckpoint c;
        c.type = p.type;
        c.name = c.type == TrackCheckpoint::Type::Speedtrap ? fmt::format("Speed Trap {}", ++traps)
                                                            : fmt::format("Checkpoint {}", ++checks);
        c.distance = d;
        c.timeToAdd = std::ceil(layout.profile.TimeBetween(line, d, nextTimed(d), kCheckpointPace) * kTimeMargin);
        c.box = RoadBox(layout, d, kGateDepth, layout.Reach(i, -1), layout.Reach(i, 1));
        model.checkpoints.push_back(std::move(c));
    }
    if (!timed.empty()) {
        const float pole = line.length() - kGridFirstSlot;
        model.initialCheckpointTime =
            std::ceil((layout.profile.TimeBetween(line, pole, timed.front(), kCheckpointPace) + kStandingStart) * kTimeMargin);
    }
}

void PlaceGrid(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    // Pole position on the inside of the first bend after the line.
    int poleSide = 1;
    float firstBend = line.length();
    for (const TrackBend& b : layout.profile.bends) {
        const float d = StartDistance(layout, b.run);
        if (d < firstBend) {
            firstBend = d;
            poleSide = b.direction;
        }
    }
    for (int k = 0; k < layout.description.gridSlots; ++k) {
        const CentreSample s = line.At(line.length() - (kGridFirstSlot + static_cast<float>(k) * kGridSlotSpacing));
        const float lateral = static_cast<float>(k % 2 == 0 ? poleSide : -poleSide) * s.width * 0.25f;
        GridSlot slot;
        slot.name = fmt::format("Slot {}", k + 1);
        slot.pose.position = s.At(lateral) + s.up * kSpawnLift;
        slot.pose.rotation = engine::LookRotation(s.forward, s.up);
        model.grid.push_back(std::move(slot));
    }
}

// Whether run covers sample i of a lap of n samples.
bool Covers(const SampleRun& run, int i, int n) { return ((i - run.start) % n + n) % n < run.count; }

// Every bend that needs braking: the bends proper, and the wide sweeps round which a
// flat-out vehicle would run out of grip (their own apex unless a bend proper lies in them).
std::vector<TrackBend> BrakingBends(const TrackProfile& profile, int n) {
    std::vector<TrackBend> bends = profile.bends;
    for (const TrackBend& sweep : profile.slowBends) {
        const bool holdsBend = std::any_of(profile.bends.begin(), profile.bends.end(),
                                           [&](const TrackBend& b) { return Covers(sweep.run, b.apex, n); });
        if (!holdsBend) bends.push_back(sweep);
    }
    return bends;
}

void PlaceBrakeZones(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    const std::vector<float>& speed = layout.profile.speed;
    const int n = line.count();
    const auto v = [&](int i) { return speed[static_cast<std::size_t>((i % n + n) % n)]; };
    const auto braking = [&](int i) { return layout.profile.brakingSpeed[static_cast<std::size_t>((i % n + n) % n)]; };
    const std::vector<TrackBend> bends = BrakingBends(layout.profile, n);
    const auto tightest = std::min_element(bends.begin(), bends.end(),
                                           [](const TrackBend& a, const TrackBend& b) { return a.minRadius < b.minRadius; });
    struct Pending {
        int apex;      // sample, wrapped
        int samples;   // zone length back from the apex
        float radius;  // m
    };
    std::vector<Pending> pending;
    for (auto it = bends.begin(); it != bends.end(); ++it) {
        const TrackBend& b = *it;
        // Back from the apex through the bend taken at the apex's speed, then through the
        // braking before it, to the last point where the modelled speed still rose: that
        // decides whether the bend costs enough to need a zone.
        int start = b.apex;
        const int longest = static_cast<int>(kMaxBrakeZone / line.step());
        while (b.apex - start < longest && v(start - 1) <= v(b.apex) * kSameSpeed) --start;
        while (b.apex - start < longest && v(start - 1) > v(start) + 1e-4f) --start;
        const float drop = (v(start) - v(b.apex)) * kMetresPerSecondToKmh;
        if (drop < kMinBraking && it != tightest && b.minRadius > kAlwaysBrakeRadius) continue;
        // The zone itself reaches back to where a vehicle at kTopSpeed must start braking,
        // through the whole bend (whose grip speed may dip and rise again before its
        // apex) and the braking before it.
        const int bendLength = ((b.apex - b.run.start) % n + n) % n;
        while (b.apex - start < bendLength + longest && braking(start - 1) < kTopSpeed * kFlatOutShare) --start;
        start = std::min(start, b.apex - static_cast<int>(std::ceil(kMinBrakeZone / line.step())));

        pending.push_back({b.apex, b.apex - start, b.minRadius});
    }
    // What each sample asks for: a zone's last stretch before its apex the bend's grip
    // speed, the rest of it the speed from which the way on can still be braked (never
    // below the apex's speed), so a slow vehicle is not held back where a fast one must
    // already be braking. Where zones meet, the lower ask wins: a racer leaving one
    // zone's boxes stops braking, so zones must not overlap, and the tighter bend ahead
    // must not be hidden behind a gentle one.
    const int tailSamples = static_cast<int>(std::ceil(kMinBrakeZone / line.step()));
    const int boxSamples = std::max(1, static_cast<int>(std::lround(kBrakeBoxLength / line.step())));
    struct Ask {
        float speed = std::numeric_limits<float>::infinity();  // km/h
        int zone = -1;      // index into pending
        bool tail = false;  // in that zone's last stretch
    };
    std::vector<Ask> ask(static_cast<std::size_t>(n));
    for (std::size_t z = 0; z < pending.size(); ++z) {
        const Pending& p = pending[z];
        const float apexSpeed = TrackProfile::GripSpeed(p.radius) * kMetresPerSecondToKmh;
        for (int back = 1; back <= std::min(p.samples, n); ++back) {
            const int i = ((p.apex - back) % n + n) % n;
            const bool tail = back <= tailSamples;
            const float speedHere = tail ? apexSpeed : std::max(apexSpeed, braking(i) * kMetresPerSecondToKmh);
            Ask& a = ask[static_cast<std::size_t>(i)];
            if (speedHere < a.speed) a = Ask{speedHere, static_cast<int>(z), tail};
        }
    }
    // Cut the covered stretches into zones: a zone's last stretch is one zone, the rest
    // one per box length; each asks for the lowest speed in it.
    int origin = 0;
    while (origin < n && ask[static_cast<std::size_t>(origin)].zone >= 0) ++origin;
    if (origin == n) origin = 0;
    const auto emit = [&](int from, int to) {  // samples [from, to), unwrapped
        float slowest = std::numeric_limits<float>::infinity();
        int owner = -1;
        // Up to the first sample past the zone: a racer leaving it at its speed must
        // still make the next one.
        for (int i = from; i <= to; ++i) {
            const Ask& a = ask[static_cast<std::size_t>(i % n)];
            // Past the zone the braking curve, not the grip speed of a last stretch ahead.
            const float speedHere = i == to && a.tail ? std::max(a.speed, braking(i) * kMetresPerSecondToKmh) : a.speed;
            if (speedHere < slowest) {
                slowest = speedHere;
                owner = a.zone;
            }
        }
        if (owner < 0 || slowest >= kTopSpeed * kMetresPerSecondToKmh) return;
        BrakeZone zone;
        zone.targetSpeed = slowest;
        zone.bendRadius = pending[static_cast<std::size_t>(owner)].radius;
        zone.startDistance = line.sample(from % n).distance;
        zone.apexDistance = line.sample(to % n).distance;
        float length = zone.apexDistance - zone.startDistance;
        if (length <= 0) length += line.length();
        const int boxes = std::max(1, static_cast<int>(std::ceil(length / kBrakeBoxLength - 1e-3f)));
        const float piece = length / static_cast<float>(boxes);
        for (int k = 0; k < boxes; ++k) {
            const float at = zone.startDistance + piece * static_cast<float>(k);
            // Boxes overlap by a metre so no gap opens where they meet in a bend.
            zone.boxes.push_back(RoadBox(layout, at + piece * 0.5f, piece + 1, 0, 0));
        }
        model.brakeZones.push_back(std::move(zone));
    };
    int from = -1;
    for (int u = origin; u <= origin + n; ++u) {
        const Ask* a = u < origin + n ? &ask[static_cast<std::size_t>(u % n)] : nullptr;
        const bool covered = a != nullptr && a->zone >= 0;
        if (from >= 0) {
            const Ask& first = ask[static_cast<std::size_t>(from % n)];
            const bool sameTail = covered && a->tail == first.tail && (!a->tail || a->zone == first.zone);
            if (!covered || !sameTail || (!first.tail && u - from >= boxSamples)) {
                emit(from, u);
                from = -1;
            }
        }
        if (covered && from < 0) from = u;
    }
    std::sort(model.brakeZones.begin(), model.brakeZones.end(),
              [](const BrakeZone& a, const BrakeZone& b) { return a.apexDistance < b.apexDistance; });
}

void PlaceNitroZones(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    std::vector<TrackStraight> longest = layout.profile.straights;
    std::sort(longest.begin(), longest.end(), [](const TrackStraight& a, const TrackStraight& b) { return a.length > b.length; });
    const float gridStart = line.length() - layout.GridLength() - 20;
    for (const TrackStraight& s : longest) {
        if (static_cast<int>(model.nitroZones.size()) >= LongLapCount(line) || s.length < kMinNitroStraight) break;
        float d = line.Wrap(StartDistance(layout, s.run) + kNitroOffset);
        // Racers on the grid would fire it before the start: move it past the line.
        if (d > gridStart || d < kNitroOffset) d = kNitroOffset;
        const float into = line.Wrap(d - StartDistance(layout, s.run));
        if (into > s.length - kMinNitroStraight * 0.5f) continue;
        const float remaining = s.length - into;
        model.nitroZones.push_back(NitroZone{d, remaining, RoadBox(layout, d, kGateDepth, 0, 0)});
    }
    std::sort(model.nitroZones.begin(), model.nitroZones.end(),
              [](const NitroZone& a, const NitroZone& b) { return a.distance < b.distance; });
}

}  // namespace

TriggerBox RoadBox(const TrackLayout& layout, float distance, float depth, float leftRunoff, float rightRunoff) {
    const CentreLine& line = layout.line;
    const CentreSample s = line.At(distance);
    // Along a curving road the box's chord leaves the road's arc (widen it by the bulge),
    // and the outer edge runs longer than the centre line (lengthen it to match).
    const float curvature = std::fabs(s.curvature);
    const float bulge = curvature * depth * depth / 8;
    const float left = s.halfWidth() + kKerbWidth + leftRunoff + bulge;
    const float right = s.halfWidth() + kKerbWidth + rightRunoff + bulge;
    TriggerBox box;
    box.rotation = engine::LookRotation(s.forward, s.up);
    box.size = {left + right, kBoxHeight, depth * (1 + std::max(left, right) * curvature)};
    box.center = s.At((right - left) * 0.5f) + s.up * (kBoxHeight * 0.5f - kBoxBelow);
    return box;
}

void BuildRaceMarkers(const TrackLayout& layout, TrackModel& model) {
    const CentreLine& line = layout.line;
    model.finishLine = RoadBox(layout, 0, kGateDepth, layout.Reach(0, -1), layout.Reach(0, 1));
    PlaceCheckpoints(layout, model);
    PlaceGrid(layout, model);
    const CentreSample runUp = line.At(line.length() - std::min(kTimeTrialRunUp, 0.3f * line.length()));
    model.timeTrialStart = TrackPose{runUp.position + runUp.up * kSpawnLift, engine::LookRotation(runUp.forward, runUp.up)};
    PlaceBrakeZones(layout, model);
    PlaceNitroZones(layout, model);
}

}  // namespace Velrun

#pragma once
// TrackProfile: the lap read as a driver reads it: where the bends and straights are, and
// how fast a good driver goes at every point (grip-limited in bends, with acceleration and
// braking limits between). Brake zones, speed traps, nitro zones and checkpoint times are
// derived from it.

#include <vector>

#include "game/race/track/centre_line.h"
#include "game/race/track/track_limits.h"

namespace Velrun {

// A run of consecutive centre-line samples; it may wrap past the end of the lap.
struct SampleRun {
    int start = 0;  // first sample
    int count = 0;  // samples in the run
    int last() const { return start + count - 1; }  // not wrapped: use CentreLine::sample
};

struct TrackBend {
    SampleRun run;
    int apex = 0;         // sample of the tightest point (wrapped index)
    float minRadius = 0;  // m, centre line at the apex
    int direction = 0;    // +1 turns right, -1 turns left
};

struct TrackStraight {
    SampleRun run;
    float length = 0;     // m
    int fastest = 0;      // sample of the highest modelled speed (wrapped index)
};

struct TrackProfile {
    std::vector<float> speed;  // m/s at each sample
    // m/s at each sample for a vehicle never short of power: grip-limited in bends and
    // braking-limited before them, kTopSpeed elsewhere: the fastest a racer may go
    // there and still make every bend ahead.
    std::vector<float> brakingSpeed;
    std::vector<TrackBend> bends;          // in driving order round the lap, tighter than kBendRadius
    std::vector<TrackBend> slowBends;      // in driving order, every bend the fastest vehicles cannot take flat out
    std::vector<TrackStraight> straights;  // in driving order, each at least kMinStraightLength long

    // Cornering speed the grip allows on a radius, m/s.
    static float GripSpeed(float radius);
    // Seconds the modelled driver needs from one distance to the next in driving order,
    // in a vehicle that tops out at topSpeed (m/s).
    float TimeBetween(const CentreLine& line, float from, float to, float topSpeed = TrackLimits::kTopSpeed) const;

    static TrackProfile Analyse(const CentreLine& line);
};

}  // namespace Velrun

#pragma once
// TrackDescription: the compact, hand-editable form of a circuit, as read from a JSON file
// in content/tracks/. The builder turns it into a TrackModel.
//
// The format (every length in metres, angles in degrees; optional fields show defaults):
//
//   {
//     "name": "Sunvale Ring",
//     "defaultWidth": 12,                 // road width where a point gives none (7..30)
//     "runoff": 8,                        // off-road ground beside each kerb before any barrier (3..40)
//     "surfaces": {"road": "Asphalt", "verge": "Grass", "bendRunoff": "Dirt", "terrain": ["Grass", "Dirt"]},
//     "terrain": {"hills": 4},            // height of the rolling ground away from the road
//     "grid": {"slots": 8},               // starting grid slots behind the line (6..24)
//     "route": {"nodeSpacing": 40},       // route node spacing on straights; bends get closer nodes
//     "decoration": {"treesPerHectare": 10, "conesPerBend": 4, "standsPerKm": 1, "seed": 1},
//     "points": [                         // the closed centre line, in driving order
//       {"x": 0, "z": 0, "elevation": 0, "banking": 0, "width": 12},
//       ...
//     ]
//   }
//
// The centre line runs through the points in order and back from the last to the first;
// the finish line crosses it at the first point, so the stretch before the first point
// holds the starting grid. Positive banking lifts the left edge (a bank for a right-hand
// bend). "verge" is the off-road surface beside the road, "bendRunoff" the one on the
// outside of sharp bends; "terrain" names the ground's splat layers, base layer first.

#include <cstdint>
#include <string>
#include <vector>

#include "game/race/track/track_limits.h"

namespace Velrun {

struct TrackControlPoint {
    float x = 0;          // m, world X
    float z = 0;          // m, world Z
    float elevation = 0;  // m, road centre height
    float banking = 0;    // degrees, positive lifts the left edge
    float width = 0;      // m, kerb to kerb
};

struct TrackSurfaces {
    std::string road = "Asphalt";    // physic material of the road and kerbs (on-road)
    std::string verge = "Grass";     // physic material of the run-off beside the road (off-road)
    std::string bendRunoff = "Dirt"; // physic material of the run-off outside sharp bends (off-road)
    std::vector<std::string> terrain{"Grass", "Dirt"};  // splat layers of the ground, all off-road
};

struct DecorationDensity {
    float treesPerHectare = 10;  // over the ground beyond the run-off
    float conesPerBend = 4;      // braking markers before each brake zone's bend
    float standsPerKm = 1;       // grandstands behind the barriers of straights, per km of lap
    std::uint32_t seed = 1;      // the same seed places the same decorations
};

struct TrackDescription {
    std::string name;
    float defaultWidth = 12;
    float runoff = TrackLimits::kDefaultRunoff;
    float hills = 4;  // m, peak-to-trough height of the ground's rolling noise
    int gridSlots = TrackLimits::kDefaultGridSlots;
    float nodeSpacing = TrackLimits::kDefaultNodeSpacing;
    TrackSurfaces surfaces;
    DecorationDensity decoration;
    std::vector<TrackControlPoint> points;  // widths already filled from defaultWidth

    // Which optional blocks the file gave, so that messages can point at them.
    bool hasGrid = false;
    bool hasRoute = false;
};

}  // namespace Velrun

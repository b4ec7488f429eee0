#pragma once
// The numbers a track must respect, shared by the builder (which relies on them) and the
// validator (which enforces them). Metres, seconds, degrees.

namespace Velrun::TrackLimits {

// Geometry sampling: the centre line is resampled at about this spacing; finer costs
// build time, coarser makes hairpins visibly polygonal (9° per sample at 12 m radius).
inline constexpr float kSampleStep = 2.0f;

// Road cross-section.
inline constexpr float kMinWidth = 7.0f;    // two grid columns of 3.5 m
inline constexpr float kMaxWidth = 30.0f;
inline constexpr float kKerbWidth = 1.0f;   // on-road strip beside each edge
inline constexpr float kMinRunoff = 3.0f;   // off-road ground before any barrier: enough to scrub speed
inline constexpr float kDefaultRunoff = 8.0f;
inline constexpr float kMaxRunoff = 40.0f;
inline constexpr float kMaxBanking = 20.0f;  // degrees; steeper and bikes slide off at low speed
// The inner edge of a bend must keep this radius: tighter and neither cars nor bikes
// get round without a three-point turn.
inline constexpr float kMinInnerEdgeRadius = 8.0f;

// Where the centre line bends enough to count as a bend, and where it is straight.
inline constexpr float kBendRadius = 200.0f;
inline constexpr float kStraightRadius = 400.0f;
inline constexpr float kMinStraightLength = 120.0f;
// Outside bends tighter than this a racer who runs wide needs the bend run-off surface
// and a wall behind it.
inline constexpr float kSharpBendRadius = 150.0f;

// Barriers: a wall this far beyond the run-off, this tall and thick.
inline constexpr float kBarrierHeight = 1.0f;
inline constexpr float kBarrierThickness = 0.6f;
inline constexpr float kBarrierFooting = 0.3f;  // sunk below the ground so no gap shows on slopes

// Terrain: how far the road surface sits above the ground under it.
inline constexpr float kRoadClearance = 0.25f;

// Starting grid: slot k stands kGridFirstSlot + k * kGridSlotSpacing behind the line,
// alternating between the two halves of the road.
inline constexpr int kMinGridSlots = 6;
inline constexpr int kMaxGridSlots = 24;
inline constexpr int kDefaultGridSlots = 8;
// A racer registers route node 0 (at the line) only once its look-ahead point, 15-20 m
// ahead of it at a standstill, comes within reach of the node: from a slot closer to
// the line node 0 is missed and the first lap needs a second loop.
inline constexpr float kGridFirstSlot = 16.0f;
inline constexpr float kGridSlotSpacing = 8.0f;
inline constexpr float kGridSlotLength = 5.0f;   // room a vehicle needs behind its slot
inline constexpr float kGridMinRadius = 60.0f;   // a grid in a tighter bend points slots off the road
inline constexpr float kSpawnLift = 0.5f;        // slots and the time-trial start float this high; vehicles drop on

// Route nodes: at most this far apart on straights, closer in bends.
inline constexpr float kDefaultNodeSpacing = 40.0f;
inline constexpr float kMinNodeSpacing = 6.0f;
inline constexpr int kMinRouteNodes = 2;
inline constexpr int kMaxRouteNodes = 999;  // node names carry three digits so name order is route order

// Speed model used for brake zones, speed traps and checkpoint times.
inline constexpr float kGravity = 9.81f;
inline constexpr float kTyreGrip = 0.9f;       // μ of road tyres on dry asphalt, with a margin for the AI
inline constexpr float kTopSpeed = 85.0f;      // m/s, the fastest vehicles flat out (the 1000 cc bike tops 83)
inline constexpr float kAcceleration = 4.0f;   // m/s², a fair average over the gears
inline constexpr float kDeceleration = 8.0f;   // m/s², hard braking
inline constexpr float kMetresPerSecondToKmh = 3.6f;
// Bends wider than this are taken at kTopSpeed (grip speed equals it here, about 820 m).
inline constexpr float kFlatOutRadius = kTopSpeed * kTopSpeed / (kTyreGrip * kGravity);

inline constexpr float kMinLapLength = 400.0f;
inline constexpr float kMaxLapLength = 20000.0f;
inline constexpr float kMaxCoordinate = 10000.0f;

}  // namespace Velrun::TrackLimits

#pragma once
// ProgressTracker: follows one racer along the route. Keeps a running distance along the
// route (not wrapped, it grows lap after lap), places the look-ahead point ahead of the
// racer facing along the route (the AI steers for it; the racer's Statistics registers
// route nodes and detects wrong-way driving with it), and turns the distance into a
// completion percentage of the whole race for the ranking.
//
// Sits on the racer's root object beside its Statistics. Per frame: three route queries,
// no allocation. Does nothing per frame without a race manager.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/math/types.h"
#include "game/race/route_point.h"

namespace Velrun {

class WaypointCircuit;
class Statistics;

class ProgressTracker : public engine::Behaviour {
    ENGINE_COMPONENT(ProgressTracker)
public:
    engine::Handle<WaypointCircuit> circuit;    // the route; found at creation
    float lookAheadForTargetOffset = 20;        // m ahead of the progress distance for the look-ahead point
    float lookAheadForTargetFactor = 0.1f;      // extra m per m/s of speed for the look-ahead point
    float lookAheadForSpeedOffset = 20;         // m ahead for the look-ahead point's facing
    float lookAheadForSpeedFactor = 0.5f;       // extra m per m/s of speed for the facing
    engine::Handle<engine::GameObject> target;  // the look-ahead point; created at creation, owned
    engine::Handle<Statistics> _statistics;     // the racer's statistics; found at creation
    float progressDistance = 0;                 // m along the route, not wrapped
    float raceCompletion = 0;                   // percent of the whole race, 2 decimals
    engine::Vec3 lastPosition{0, 0, 0};         // racer position of the previous frame
    float speed = 0;                            // m/s, smoothed
    RoutePoint progressPoint;                   // the route point at progressDistance

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The look-ahead point on the route ahead of the progress distance, facing along it.
    void PlaceLookAhead(WaypointCircuit& route, engine::GameObject& point);
};

}  // namespace Velrun

#pragma once
// WaypointCircuit: the race route, a closed Catmull-Rom spline through the node objects of
// its WaypointList. Answers "where is the route, and which way does it run, d metres from
// node 0". The route is always closed: after the last node it runs back to node 0.
//
// Queries search the distance table by halving and allocate nothing.
// The route is static once created: moving nodes afterwards is not picked up.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/math/types.h"
#include "game/race/route_point.h"
#include "game/race/waypoint_list.h"

namespace Velrun {

class WaypointCircuit : public engine::Behaviour {
    ENGINE_COMPONENT(WaypointCircuit)
public:
    WaypointList waypointList;            // the nodes, in route order
    std::vector<float> distances;         // m, cumulative route distance at each node; N + 1 entries
    int numPoints = 0;                    // node count N
    std::vector<engine::Vec3> points;     // node positions, N + 1 entries (the last repeats node 0)
    float Length = 0;                     // m, one full loop; filled on first query
    int p0n = 0, p1n = 0, p2n = 0, p3n = 0;  // control-point indices of the last query
    float i = 0;                          // spline parameter (0..1) of the last query
    engine::Vec3 P0{0, 0, 0}, P1{0, 0, 0}, P2{0, 0, 0}, P3{0, 0, 0};  // control points of the last query
    bool showPath = true;                 // editor drawing of the route
    float pathSmoothness = 100;           // segments of the editor drawing
    engine::Color pathColor{1, 0.92f, 0.016f, 1};  // yellow

    // The list's owner is this route; a template copy's list is re-pointed with the
    // other references into the copied hierarchy.
    WaypointCircuit();

    void Reflect(engine::FieldVisitor& v) override;

    // A route saved without a node list takes its direct children in child order (the
    // order the race manager walks); then prepares the distance table.
    void Awake() override;

    // Position and unit direction at dist metres from node 0 (any value: wraps both ways).
    RoutePoint GetRoutePoint(float dist);
    // Position at dist metres from node 0; records the control points used.
    engine::Vec3 GetRoutePosition(float dist);
    // Uniform Catmull-Rom between p1 (i = 0) and p2 (i = 1). Inline: every route query asks.
    static engine::Vec3 CatmullRom(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, float i) {
        const float i2 = i * i;
        const float i3 = i2 * i;
        return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                       (3.0f * p1 - p0 - 3.0f * p2 + p3) * i3);
    }
    // Fills points and distances from the nodes' current positions.
    void CachePositionsAndDistances();
    // Editor aid: the node list becomes the direct children sorted by name as text
    // ("10" sorts before "2").
    void AddWaypointsFromChildren();

    std::span<const engine::Handle<engine::GameObject>> Waypoints() const { return waypointList.Waypoints(); }

private:
    // A query on a route with fewer than two nodes is a scene error: logged once, the
    // query answers the only node (or the route object) instead of crashing.
    // Inline: every route query asks.
    bool Prepared() {
        const bool ready =
            numPoints > 1 && distances.size() == static_cast<std::size_t>(numPoints) + 1 && distances.back() > 0;
        return ready || ReportUnprepared();
    }
    // Logs the error the first time; false.
    bool ReportUnprepared();
    engine::RuntimeOnly<bool> reportedUnprepared_;
    // The node found by the last query (the first at or past its distance). Only a hint:
    // every query checks it against the table.
    engine::RuntimeOnly<int> lastNode_;
};

}  // namespace Velrun

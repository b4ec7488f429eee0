#pragma once
// WaypointList: the route's node objects in route order, owned by a WaypointCircuit.

#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace Velrun {

class WaypointCircuit;

class WaypointList {
public:
    engine::Handle<WaypointCircuit> circuit;               // the route that owns this list
    std::vector<engine::Handle<engine::GameObject>> items;  // node objects, route order

    // Read-only view of the nodes.
    std::span<const engine::Handle<engine::GameObject>> Waypoints() const { return items; }

    void Reflect(engine::FieldVisitor& v);
};

}  // namespace Velrun

/*
 * Exposes the owning circuit and the ordered node handles to field visitors.
 */
#include "game/race/waypoint_list.h"

#include "game/race/waypoint_circuit.h"

namespace Velrun {

void WaypointList::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "circuit", circuit);
    engine::Field(v, "items", items);
}

}  // namespace Velrun

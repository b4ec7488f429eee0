#pragma once
// A square route for race tests: four nodes 100 m apart, run counter-clockwise seen from
// above: node 0 at the origin, node 1 100 m ahead (+Z), node 2 to its right, node 3
// back beside node 0. One loop is 400 m.

#include <array>

#include "engine/core/scene.h"
#include "game/race/waypoint_circuit.h"

namespace Velrun::test {

inline constexpr std::array<engine::Vec3, 4> kSquareNodes{{{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}}};

// The route object with its nodes as direct children named "0".."3".
inline WaypointCircuit& BuildSquareRoute(engine::Scene& scene) {
    scene.BeginBatch();
    engine::GameObject& route = scene.CreateGameObject("Route");
    for (std::size_t k = 0; k < kSquareNodes.size(); ++k) {
        engine::GameObject& node = scene.CreateGameObject(std::to_string(k), &route.transform());
        node.transform().SetPosition(kSquareNodes[k]);
    }
    WaypointCircuit& circuit = route.AddComponent<WaypointCircuit>();
    scene.EndBatch();
    return circuit;
}

}  // namespace Velrun::test

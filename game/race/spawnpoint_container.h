#pragma once
// SpawnpointContainer: marks the parent of the starting grid. The race uses the
// container's descendants, depth first in child order, as grid slots 1, 2, 3 ...;
// a slot's position and rotation place the racer spawned there.
//
// spawnpoints and spawnpointColor are editor aids (drawing the grid); the race reads
// neither.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace Velrun {

class SpawnpointContainer : public engine::Component {
    ENGINE_COMPONENT(SpawnpointContainer)
public:
    std::vector<engine::Handle<engine::GameObject>> spawnpoints;
    engine::Color spawnpointColor{1, 0, 0, 0.5f};

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "spawnpoints", spawnpoints);
        engine::Field(v, "spawnpointColor", spawnpointColor);
    }
};

}  // namespace Velrun

#pragma once
// CheckpointContainer: marks the parent of the race's checkpoints. Its descendants that
// carry a Checkpoint are the checkpoints of the race, in child order (depth first).

#include "engine/core/component.h"

namespace Velrun {

class CheckpointContainer : public engine::Component {
    ENGINE_COMPONENT(CheckpointContainer)
};

}  // namespace Velrun

#pragma once
// Checkpoint: a trigger on the track. What passing it does depends on its type and the
// race type (see Statistics): a speed trap adds the racer's speed to its speed record in
// speed-trap races; a time checkpoint adds timeToAdd seconds to the clock in checkpoint
// races. At the start of a checkpoint race every checkpoint becomes a time checkpoint.
// Lives below the scene's CheckpointContainer; the object needs a trigger collider.

#include <array>
#include <string_view>

#include "engine/core/component.h"

namespace Velrun {

class Checkpoint : public engine::Component {
    ENGINE_COMPONENT(Checkpoint)
public:
    enum class CheckpointType { Speedtrap = 0, TimeCheckpoint = 1 };
    friend constexpr auto EnumNames(CheckpointType) {
        return std::to_array<std::string_view>({"Speedtrap", "TimeCheckpoint"});
    }

    CheckpointType checkpointType = CheckpointType::Speedtrap;
    float timeToAdd = 10;  // s added to the racer's clock by a time checkpoint

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "checkpointType", checkpointType);
        engine::Field(v, "timeToAdd", timeToAdd);
    }
};

}  // namespace Velrun

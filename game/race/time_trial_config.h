#pragma once
// TimeTrialConfig: the flying start of a time trial, added to the player's vehicle at
// spawn. Stand-in until the time-trial start is built: it only carries its flag; the
// race state, the auto-drive to the line and the start at the finish line come with it.

#include "engine/core/behaviour.h"

namespace Velrun {

class TimeTrialConfig : public engine::Behaviour {
    ENGINE_COMPONENT(TimeTrialConfig)
public:
    bool runningRoutine = false;  // the start sequence has begun; further line contacts are ignored

    void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "runningRoutine", runningRoutine); }
};

}  // namespace Velrun

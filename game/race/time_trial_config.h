#pragma once
// TimeTrialConfig: the flying start of a time trial, added to the player's vehicle (root
// object) at spawn. On its first frame the race goes to Racing with the clocks standing,
// the player camera comes on and the vehicle is driven to the finish line, by the AI when
// the race manager's timeTrialAutoDrive is set, else by the player. Crossing the line
// (trigger tagged "FinishLine" or "Finish") starts the race clocks and the ghost
// recording and hands the vehicle to the player; a second later the component removes
// itself.

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/physics/collider.h"

namespace Velrun {

class TimeTrialConfig : public engine::Behaviour {
    ENGINE_COMPONENT(TimeTrialConfig)
public:
    bool runningRoutine = false;  // the start sequence has begun; further line contacts are ignored

    void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "runningRoutine", runningRoutine); }

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // "GO!", race start, ghost recording, player control; then the component goes.
    engine::Coroutine StartTimeTrial();
};

}  // namespace Velrun

#pragma once
// RacerPointer: the minimap icon of one racer. Stand-in until the Race presentation
// issue: it holds its racer; following the racer at `height` comes with the markers.

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

namespace Velrun {

class RacerPointer : public engine::Behaviour {
    ENGINE_COMPONENT(RacerPointer)
public:
    engine::Handle<engine::Transform> target;  // the racer; set by the race manager at spawn
    float height = 25;                         // m above the racer

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "target", target);
        engine::Field(v, "height", height);
    }
};

}  // namespace Velrun

#pragma once
// Brakezone: a trigger zone before a hard bend. An AI racer inside it brakes down to
// targetSpeed (the AI driver reads it on trigger entry).

#include "engine/core/component.h"

namespace Velrun {

class Brakezone : public engine::Component {
    ENGINE_COMPONENT(Brakezone)
public:
    float targetSpeed = 50;  // display speed unit (MPH or KPH, as the racer's vehicle shows speed)

    void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "targetSpeed", targetSpeed); }
};

}  // namespace Velrun

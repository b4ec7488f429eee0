#pragma once
// JointSpring: a spring with a damper, used for wheel suspensions.

#include "engine/core/reflect.h"

namespace engine {

struct JointSpring {
    float spring = 35000.0f;       // N/m
    float damper = 4500.0f;        // N·s/m
    float targetPosition = 0.5f;   // rest point: 0 fully extended, 1 fully compressed

    void Reflect(FieldVisitor& v) {
        Field(v, "spring", spring);
        Field(v, "damper", damper);
        Field(v, "targetPosition", targetPosition);
    }
    friend bool operator==(const JointSpring&, const JointSpring&) = default;
};

}  // namespace engine

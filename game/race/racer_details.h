#pragma once
// RacerDetails: the names shown for one racer.

#include <string>

#include "engine/core/reflect.h"

namespace Velrun {

struct RacerDetails {
    std::string racerName;    // display name; overwritten at spawn
    std::string vehicleName;  // set on the vehicle template

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "racerName", racerName);
        engine::Field(v, "vehicleName", vehicleName);
    }
};

}  // namespace Velrun

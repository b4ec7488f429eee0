#pragma once
// RaceRewards: what one finishing position pays. The race manager holds one row per
// position, row 0 for first place.

#include <string>

#include "engine/core/reflect.h"

namespace Velrun {

struct RaceRewards {
    int currency = 0;           // paid on every finish in this position; 0 or less pays nothing
    std::string vehicleUnlock;  // preference key of a vehicle to unlock ("<name>Unlocked"); empty for none
    std::string trackUnlock;    // preference key of a track to unlock; empty for none

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "currency", currency);
        engine::Field(v, "vehicleUnlock", vehicleUnlock);
        engine::Field(v, "trackUnlock", trackUnlock);
    }
};

}  // namespace Velrun

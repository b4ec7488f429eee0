#pragma once
// VehiclePhysicsSettings: the global settings of the vehicle-physics package that some
// vehicles drive with. The game reads and writes only these two; the rest of the
// package's settings belong to the package. Stand-in until the Vehicles issue brings the
// package's cars: class-wide values with the package's own numbering.

#include <array>
#include <string_view>

#include "engine/core/reflect.h"

namespace Velrun {

class VehiclePhysicsSettings {
public:
    // The package's values: 0 touch screen, 1 gyro, 2 steering wheel.
    enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2 };
    friend constexpr auto EnumNames(MobileController) {
        return std::to_array<std::string_view>({"TouchScreen", "Gyro", "SteeringWheel"});
    }
    enum class Units { KMH = 0, MPH = 1 };
    friend constexpr auto EnumNames(Units) { return std::to_array<std::string_view>({"KMH", "MPH"}); }

    static inline MobileController mobileController = MobileController::TouchScreen;
    static inline Units units = Units::KMH;

    // "KMH" or "MPH", as shown beside speeds.
    static std::string_view UnitsName() { return engine::EnumName(units); }
};

}  // namespace Velrun

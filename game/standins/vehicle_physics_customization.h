#pragma once
// VehiclePhysicsCustomization: the vehicle-physics package's wheel-customisation
// operation, its list of changeable wheels and its active player vehicle. Stand-in
// until the Vehicles issue: ChangeWheels records what it was asked to fit.

#include <vector>

#include "engine/core/game_object.h"
#include "game/standins/vehicle_physics_car.h"

namespace Velrun {

class VehiclePhysicsCustomization {
public:
    struct Fitting {
        engine::Handle<VehiclePhysicsCar> vehicle;
        engine::Handle<engine::GameObject> wheel;
    };

    // Wheel templates the player can choose from, in the garage's rim order.
    static inline std::vector<engine::Handle<engine::GameObject>> changableWheels;
    // The package car the player drives, if the player drives one.
    static inline engine::Handle<VehiclePhysicsCar> activePlayerVehicle;
    // Every ChangeWheels call, in order.
    static inline std::vector<Fitting> fittings;

    static void ChangeWheels(VehiclePhysicsCar& vehicle, engine::GameObject& wheel) {
        fittings.push_back({engine::Handle<VehiclePhysicsCar>(vehicle), engine::Handle<engine::GameObject>(wheel)});
    }
};

}  // namespace Velrun

/*
 * Hooks the vehicle code into the engine: first the audio loader that also answers synthesised
 * paths, then six component types, one call each. It keeps no state. A vehicle component that
 * content files are to name needs its own line here.
 */
#include "game/vehicle/register_vehicle_components.h"

#include "engine/content/component_registry.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/look/vehicle_look.h"
#include "game/vehicle/motorbike_controller.h"
#include "game/vehicle/sound_synth.h"
#include "game/vehicle/surface_manager.h"
#include "game/vehicle/wheels.h"

namespace Velrun {

void RegisterVehicleComponents() {
    using engine::ComponentRegistry;
    SoundSynth::RegisterLoader();
    ComponentRegistry::Register<Motorbike_Controller>();
    ComponentRegistry::Register<Car_Controller>();
    ComponentRegistry::Register<Wheels>();
    ComponentRegistry::Register<SurfaceManager>();
    ComponentRegistry::Register<VehiclePhysicsCar>();
    ComponentRegistry::Register<VehicleLook>();
}

}  // namespace Velrun

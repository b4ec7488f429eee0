/*
 * Registers the game's component types by calling each subsystem's own function in turn;
 * StartContent does this before it initialises the scene manager.
 */
#include "game/app/register_game_components.h"

#include "game/camera/register_camera_components.h"
#include "game/control/register_control_components.h"
#include "game/race/register_race_components.h"
#include "game/vehicle/register_vehicle_components.h"

namespace Velrun {

void RegisterGameComponents() {
    RegisterRaceComponents();
    RegisterVehicleComponents();
    RegisterControlComponents();
    RegisterCameraComponents();
}

}  // namespace Velrun

/*
 * Takes a racer from the approach to the line into the timed run. Start switches the race state
 * and picks who drives the approach; the first contact with a finish-line trigger then launches
 * the StartTimeTrial coroutine, which makes the remaining changes and destroys the component.
 * Managers come from their instance handles and the racer's parts from components on the same
 * object, each tested for null, so a missing one skips steps rather than stopping the sequence.
 */
#include "game/race/time_trial_config.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/camera/camera_manager.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/replay/ghost_vehicle.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/ui/race_ui.h"
#include "game/ui/sound_manager.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

constexpr float kAutoDriveMessageSeconds = 5;
// "GO!" stays up this long before the component goes.
constexpr float kGoSeconds = 1;
constexpr engine::Color kWhite{1, 1, 1, 1};

void SetCountdownText(std::string_view text) {
    if (RaceUI* ui = RaceUI::instance.Get()) ui->SetCountDownText(text);
}

}  // namespace

void TimeTrialConfig::Start() {
    if (RaceManager* race = RaceManager::instance.Get()) {
        race->SwitchRaceState(RaceManager::RaceState::Racing);
        if (CameraManager* cameras = CameraManager::instance.Get()) cameras->ActivatePlayerCamera();
        if (Statistics* stats = GetComponent<Statistics>()) {
            if (race->timeTrialAutoDrive) {
                stats->AIMode();
                if (RaceUI* ui = RaceUI::instance.Get()) ui->ShowRaceInfo("Auto Drive...", kAutoDriveMessageSeconds, kWhite);
            } else {
                stats->PlayerMode();
            }
        } else {
            engine::Log::Error("TimeTrialConfig: " + gameObject().name + " has no Statistics; nobody is handed the wheel");
        }
    } else {
        engine::Log::Error("TimeTrialConfig: no RaceManager in the scene; the time trial cannot start");
    }
    // Outside the race manager check, so the controls come on even when the scene has none.
    // Whichever of the three controllers the object carries is switched on.
    if (auto* bike = GetComponent<Motorbike_Controller>()) bike->controllable = true;
    if (auto* car = GetComponent<Car_Controller>()) car->controllable = true;
    if (auto* packageCar = GetComponent<VehiclePhysicsCar>()) packageCar->canControl = true;
}

void TimeTrialConfig::OnTriggerEnter(engine::Collider& other) {
    const engine::GameObject& line = other.gameObject();
    if ((line.tag == "FinishLine" || line.tag == "Finish") && !runningRoutine) StartCoroutine(StartTimeTrial());
}

engine::Coroutine TimeTrialConfig::StartTimeTrial() {
    // Set before the wait: the component lives for another second, and a line contact in that time
    // would otherwise start the race again.
    runningRoutine = true;
    SetCountdownText("GO!");
    if (SoundManager* sound = SoundManager::instance.Get()) sound->PlayDefaultSound(sound->defaultSounds.startRaceSound.asset);
    if (RaceManager* race = RaceManager::instance.Get()) race->StartRace();
    if (GhostVehicle* ghost = GetComponent<GhostVehicle>()) ghost->record = true;
    // Takes the wheel back after an automatic approach; after a player-driven one it repeats the
    // call made in Start.
    if (Statistics* stats = GetComponent<Statistics>()) stats->PlayerMode();
    co_await engine::WaitForSeconds{kGoSeconds};
    SetCountdownText("");
    engine::Destroy(*this);
}

}  // namespace Velrun

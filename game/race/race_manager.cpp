/*
 * Drives a race from scene setup to the results. Awake finds the route, grid and checkpoints and
 * loads the preferences, Start adapts the settings to the race type and spawns the racers,
 * StartRace hands over control, and EndRace starts the delayed switch to the results. The state in
 * _raceState ties this together: SwitchRaceState changes it and refreshes the HUD, and other
 * components read it through the shared instance. PauseRace puts the current state aside and
 * brings it back on the second call.
 */
#include "game/race/race_manager.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/app/ads_manager.h"
#include "game/race/checkpoint.h"
#include "game/race/checkpoint_container.h"
#include "game/race/data_loader.h"
#include "game/race/level_selection.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/statistics.h"
#include "game/race/waypoint_circuit.h"
#include "game/replay/replay_manager.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/standins/vehicle_physics_settings.h"
#include "game/ui/race_ui.h"
#include "game/ui/sound_manager.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

// The level ladder's race scene has track objects for levels 0..23; finishing a level
// above that unlocks nothing.
constexpr int kLastUnlockingLevel = 23;
// The end-of-race routine shows "RACE COMPLETED" this long before the results.
constexpr float kResultsDelay = 3;
constexpr int kTargetFrameRate = 125;

// A vehicle can be built on any of these three components, so each one is looked up and those
// present are released.
void MakeControllable(engine::GameObject& vehicle) {
    if (auto* bike = vehicle.GetComponent<Motorbike_Controller>()) bike->controllable = true;
    if (auto* car = vehicle.GetComponent<Car_Controller>()) car->controllable = true;
    if (auto* packageCar = vehicle.GetComponent<VehiclePhysicsCar>()) packageCar->canControl = true;
}

// The menu's control choice (Controls) in the package's controller numbering.
void ApplyControlsPreference() {
    using MobileController = VehiclePhysicsSettings::MobileController;
    // A player who never chose has no stored value, which reads as 0 and gives the touch screen.
    switch (engine::Prefs().GetInt("Controls", 0)) {
        case 0: VehiclePhysicsSettings::mobileController = MobileController::TouchScreen; break;
        case 1: VehiclePhysicsSettings::mobileController = MobileController::SteeringWheel; break;
        case 2: VehiclePhysicsSettings::mobileController = MobileController::Gyro; break;
        default: break;  // an unknown choice keeps the package's setting
    }
}

}  // namespace

// stateBeforePause_ and volumeBeforePause_ are not visited here; PauseRace fills them on the way
// into a pause.
void RaceManager::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "aiDifficulty", aiDifficulty);
    engine::Field(v, "_raceType", _raceType);
    engine::Field(v, "_raceState", _raceState);
    engine::Field(v, "_playerSpawnPosition", _playerSpawnPosition);
    engine::Field(v, "_aiSpawnType", _aiSpawnType);
    engine::Field(v, "timerType", timerType);
    engine::Field(v, "totalLaps", totalLaps);
    engine::Field(v, "totalRacers", totalRacers);
    engine::Field(v, "playerStartRank", playerStartRank);
    engine::Field(v, "countdownFrom", countdownFrom);
    engine::Field(v, "currentCountdownTime", currentCountdownTime);
    engine::Field(v, "raceDistance", raceDistance);
    engine::Field(v, "countdownDelay", countdownDelay);
    engine::Field(v, "countdownTimer", countdownTimer);
    engine::Field(v, "initialCheckpointTime", initialCheckpointTime);
    engine::Field(v, "driftTimeLimit", driftTimeLimit);
    engine::Field(v, "eliminationTime", eliminationTime);
    engine::Field(v, "eliminationCounter", eliminationCounter);
    engine::Field(v, "ghostAlpha", ghostAlpha);
    engine::Field(v, "goldDriftPoints", goldDriftPoints);
    engine::Field(v, "silverDriftPoints", silverDriftPoints);
    engine::Field(v, "bronzeDriftPoints", bronzeDriftPoints);
    engine::Field(v, "pathContainer", pathContainer);
    engine::Field(v, "spawnpointContainer", spawnpointContainer);
    engine::Field(v, "checkpointContainer", checkpointContainer);
    engine::Field(v, "timeTrialStartPoint", timeTrialStartPoint);
    engine::Field(v, "playerCar", playerCar);
    engine::Field(v, "playerPointer", playerPointer);
    engine::Field(v, "opponentPointer", opponentPointer);
    engine::Field(v, "racerName", racerName);
    engine::Field(v, "activeGhostCar", activeGhostCar);
    engine::Field(v, "opponentCars", opponentCars);
    engine::Field(v, "spawnpoints", spawnpoints);
    engine::Field(v, "raceRewards", raceRewards);
    engine::Field(v, "opponentNamesList", opponentNamesList);
    engine::Field(v, "eliminationList", eliminationList);
    engine::Field(v, "opponentNames", opponentNames);
    engine::Field(v, "playerName", playerName);
    engine::Field(v, "ghostShader", ghostShader);
    engine::Field(v, "ghostMaterial", ghostMaterial);
    engine::Field(v, "startCountdown", startCountdown);
    engine::Field(v, "continueAfterFinish", continueAfterFinish);
    engine::Field(v, "showRacerNames", showRacerNames);
    engine::Field(v, "showRacerPointers", showRacerPointers);
    engine::Field(v, "showRaceInfoMessages", showRaceInfoMessages);
    engine::Field(v, "forceWrongwayRespawn", forceWrongwayRespawn);
    engine::Field(v, "raceStarted", raceStarted);
    engine::Field(v, "raceCompleted", raceCompleted);
    engine::Field(v, "loadRacePreferences", loadRacePreferences);
    engine::Field(v, "allowDuplicateRacers", allowDuplicateRacers);
    engine::Field(v, "assignAiRacerNames", assignAiRacerNames);
    engine::Field(v, "assignPlayerName", assignPlayerName);
    engine::Field(v, "enableGhostVehicle", enableGhostVehicle);
    engine::Field(v, "useGhostMaterial", useGhostMaterial);
    engine::Field(v, "enableReplay", enableReplay);
    engine::Field(v, "autoStartReplay", autoStartReplay);
    engine::Field(v, "showStartingGrid", showStartingGrid);
    engine::Field(v, "timeTrialAutoDrive", timeTrialAutoDrive);
    engine::Field(v, "penalties", penalties);
    engine::Field(v, "timeLimit", timeLimit);
}

void RaceManager::Awake() {
    // PauseRace sets the time scale to 0, so a scene entered from a paused race would otherwise
    // start frozen.
    engine::Time::SetTimeScale(1);

    if (auto* route = engine::FindObjectOfType<WaypointCircuit>()) pathContainer = &route->gameObject();
    else engine::Log::Error("RaceManager '" + name() + "': the scene has no route; add an object with a WaypointCircuit");
    if (auto* grid = engine::FindObjectOfType<SpawnpointContainer>()) spawnpointContainer = &grid->gameObject();
    else engine::Log::Error("RaceManager '" + name() + "': the scene has no starting grid; add an object with a SpawnpointContainer whose children are the grid slots");
    if (auto* checkpoints = engine::FindObjectOfType<CheckpointContainer>()) checkpointContainer = &checkpoints->gameObject();
    else engine::Log::Error("RaceManager '" + name() + "': the scene has no CheckpointContainer; add one (it may have no checkpoints)");

    // DriftPointController and ProgressTracker look the race up through this handle and do nothing
    // per frame while it is empty.
    instance = this;
    engine::Time::SetTargetFrameRate(kTargetFrameRate);

    // Loading belongs in Awake, because Start already acts on the race type, laps and racer count.
    if (loadRacePreferences) {
        if (auto* loader = engine::FindObjectOfType<DataLoader>()) loader->LoadRacePreferences();
        else engine::Log::Warning("Add a DataLoader component to your scene to load race preferences!");
    }
    ApplyControlsPreference();
}

// The order matters: AdjustToRaceType may change totalRacers and showStartingGrid, so it has to
// run before SpawnRacers.
void RaceManager::Start() {
    engine::Log::Info(std::string(engine::EnumName(_raceType)) + "==type");
    AdjustToRaceType();
    ConfigureNodes();
    SpawnRacers();
    Invoke("ChangeWheels", [this] { ChangeWheels(); }, 0.5f);
}

void RaceManager::Update() {
    if (_raceType == RaceType::Elimination) CalculateEliminationTime();
}

// Overrides the scene's or the loaded settings where a race type depends on particular values;
// whatever a case does not mention keeps its value. Time trial and speed trap change nothing here.
void RaceManager::AdjustToRaceType() {
    switch (_raceType) {
        case RaceType::Circuit:
            timerType = TimerType::CountUp;
            break;
        case RaceType::Sprint:
            // A sprint runs the route once, so any configured lap count is replaced by 1.
            continueAfterFinish = false;
            timerType = TimerType::CountUp;
            totalLaps = 1;
            break;
        case RaceType::LapKnockout:
            // One racer leaves per lap, so the race has a lap fewer than racers; counted
            // before spawning cuts totalRacers to the grid.
            totalRacers = std::max(totalRacers, 2);
            timerType = TimerType::CountUp;
            // Six racers give five laps. The minimum of two racers above keeps this at one lap or
            // more; with a single racer it would be 0.
            totalLaps = totalRacers - 1;
            break;
        case RaceType::TimeTrial:
        case RaceType::SpeedTrap:
            break;
        case RaceType::Checkpoints:
            timerType = TimerType::CountDown;
            // Every checkpoint found in the scene is turned into a time checkpoint, whatever type
            // it was given there.
            for (Checkpoint* checkpoint : engine::FindObjectsOfType<Checkpoint>())
                checkpoint->checkpointType = Checkpoint::CheckpointType::TimeCheckpoint;
            break;
        case RaceType::Elimination:
            // At least two racers are needed for someone to be eliminated and someone to be left.
            totalRacers = std::max(totalRacers, 2);
            timerType = TimerType::CountDown;
            // The first elimination period starts at its full length.
            eliminationCounter = eliminationTime;
            break;
        case RaceType::Drift:
            showStartingGrid = false;
            totalRacers = 1;
            // A drift race has one racer, and its clock runs down only when a time limit is asked
            // for.
            timerType = timeLimit ? TimerType::CountDown : TimerType::CountUp;
            break;
    }
}

// Turns the route nodes to face along the route and takes the route length for raceDistance. A
// missing or too short route leaves raceDistance untouched.
void RaceManager::ConfigureNodes() {
    engine::GameObject* path = pathContainer.Get();
    if (path == nullptr) return;  // reported at creation
    std::vector<engine::Transform*> nodes;
    path->transform().CollectDescendants(nodes, false);
    // The modulo closes the loop: of four nodes, node 3 looks at node 0. With no nodes the body
    // never runs, so there is no division by zero.
    for (std::size_t k = 0; k < nodes.size(); ++k) nodes[k]->LookAt(nodes[(k + 1) % nodes.size()]->position());

    WaypointCircuit* circuit = path->GetComponent<WaypointCircuit>();
    // back() on an empty list is undefined, so this check has to come before the read below.
    if (circuit == nullptr || circuit->distances.empty()) {
        engine::Log::Error("RaceManager: the route '" + path->name + "' has fewer than two nodes; raceDistance stays 0");
        return;
    }
    // This is the route's own length; totalLaps is not multiplied in.
    raceDistance = circuit->distances.back();
}

// The HUD call passes no state, so the field has to be set before the panels are refreshed.
// Without a HUD the state still changes.
void RaceManager::SwitchRaceState(RaceState state) {
    _raceState = state;
    if (RaceUI* ui = RaceUI::instance.Get()) ui->UpdateUIPanels();
}

// Called by Countdown at "GO!". A time trial leaves Countdown at its first line and so does not
// get here that way.
void RaceManager::StartRace() {
    std::vector<Statistics*> racers = engine::FindObjectsOfType<Statistics>();
    for (Statistics* racer : racers) {
        MakeControllable(racer->gameObject());
        // Entries are appended and the list is not cleared first, so a second call would enter the
        // racers twice.
        if (_raceType == RaceType::Elimination) eliminationList.emplace_back(racer);
    }
    // The recorder gets the same list of racers that were just released, so both work on one set.
    if (enableReplay)
        if (auto* replay = GetComponent<ReplayManager>()) replay->GetRacersAndStartRecording(racers);
    if (SoundManager* sound = SoundManager::instance.Get(); sound && sound->musicStart == SoundManager::MusicStart::AfterCountdown)
        sound->StartMusic();
    raceStarted = true;
}

// The results come three seconds later from the routine, while the rewards are worked out at once
// from the given rank.
void RaceManager::EndRace(int rank) {
    StartCoroutine(EndRaceRoutine());
    // Set now rather than with the Complete state, so PauseRace already refuses during the results
    // delay.
    raceCompleted = true;
    CalculateRaceRewards(rank);
    // Recording ends here, ahead of the replay that the routine may start after its delay.
    if (ReplayManager* replay = ReplayManager::instance.Get()) replay->StopRecording();
}

engine::Coroutine RaceManager::EndRaceRoutine() {
    // Only finishing the newest unlocked level unlocks the next one.
    const int level = LevelSelection::levelNo;
    const int unlocked = engine::Prefs().GetInt("unlockedlevel", 0);
    // With 4 stored, finishing level 4 stores 5, and replaying level 2 changes nothing. Level 23
    // can still store 24; levels from 24 up store nothing. The value grows by one step at a time,
    // even if the level played is further ahead.
    if (unlocked <= level && level <= kLastUnlockingLevel) engine::Prefs().SetInt("unlockedlevel", unlocked + 1);

    if (RaceUI* ui = RaceUI::instance.Get()) {
        ui->DisableRacePanelChildren();
        ui->SetFinishedText("RACE COMPLETED");
    }
    // The state stays as it was during this wait, so the results panels do not cover the "RACE
    // COMPLETED" text.
    co_await engine::WaitForSeconds{kResultsDelay};

    if (autoStartReplay) AutoStartReplay();
    SwitchRaceState(RaceState::Complete);
    // Runs for the first race finished since the preferences were last cleared; the stored 1 skips
    // it afterwards.
    if (engine::Prefs().GetInt("Tutorial", 0) == 0) {
        engine::Prefs().SetInt("Tutorial", 1);
        engine::Time::SetTimeScale(1);
    }
}

// One call pauses and the next resumes. It does nothing on the starting grid or once the race is
// completed.
void RaceManager::PauseRace() {
    if (raceCompleted || _raceState == RaceState::StartingGrid) return;
    if (_raceState == RaceState::Paused) {
        // Back to the interrupted state: a knocked-out player stays on the fail screen.
        SwitchRaceState(stateBeforePause_);
        engine::Time::SetTimeScale(1);
        // With a sound manager the volume is set again by SetVolume; the saved value is the
        // fallback for scenes without one.
        if (SoundManager* sound = SoundManager::instance.Get()) sound->SetVolume();
        else engine::AudioListener::volume = volumeBeforePause_;
        return;
    }
    if (AdsManager* ads = AdsManager::Instance.Get()) ads->ShowVideoAd();
    // State and volume must be saved before the lines below overwrite them; saved later, resuming
    // would return to Paused with the sound at 0.
    stateBeforePause_ = _raceState;
    volumeBeforePause_ = engine::AudioListener::volume;
    SwitchRaceState(RaceState::Paused);
    // Scaled frame times become 0, which also holds the start countdown and drift scoring where
    // they are.
    engine::Time::SetTimeScale(0);
    engine::AudioListener::volume = 0;
}

void RaceManager::Next() {
    // Raised before the load is requested, so code that runs during the load already finds it set.
    isNext = true;
    engine::SceneManager::LoadScene(1);
}

}  // namespace Velrun

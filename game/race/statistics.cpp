/*
 * Follows one racer through the race. Each frame it advances along the route nodes, runs the
 * clocks and watches for wrong-way driving and overturning; trigger contacts count laps and
 * checkpoints. The two halves meet in passedAllNodes: the frame update sets it at the last node,
 * and the finish line counts a lap only while it is set. A new lap stores the time and checks it
 * against the best before the clock restarts, then may finish the race or knock out the last
 * racer. finishedRace and knockedOut stop the clocks and further laps.
 */
#include "game/race/statistics.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/vector_math.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "game/control/opponent_control.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/replay/ghost_vehicle.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/standins/vehicle_physics_settings.h"
#include "game/ui/race_ui.h"
#include "game/ui/sound_manager.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
// Heading difference to the look-ahead point that counts as driving against the route,
// degrees. The raw difference of two yaws in 0..360 needs no wrapping here: above 230
// it stands for a heading within 130 degrees of the route's.
constexpr float kWrongwayMinAngle = 120;
constexpr float kWrongwayMaxAngle = 230;
// Below this speed a racer pointing backwards is turning round, not driving the wrong way, m/s.
constexpr float kWrongwayMinSpeed = 5;
// Seconds against the route before the racer is flagged.
constexpr float kWrongwayDelay = 1;
// Roll angles strictly between these mean the vehicle lies on its side or roof, degrees.
constexpr float kUpturnedMinRoll = 80;
constexpr float kUpturnedMaxRoll = 280;
// Seconds upturned (or wrong way, when that respawns) before the racer is put back.
constexpr float kReviveDelay = 5;
// Seconds a respawned racer passes through the others.
constexpr float kRespawnGhostTime = 3;

bool IsPlayer(const Statistics& s) { return s.CompareTag("Player"); }

// The coroutine is started on the UI, so the message does not depend on the racer that caused it.
// Without a UI nothing is shown.
void ShowInfo(const std::string& text, float seconds) {
    if (RaceUI* ui = RaceUI::instance.Get()) ui->StartCoroutine(ui->RaceInfo(text, seconds, kWhite));
}

}  // namespace

// passednodes and passedcheckpoints are not visited; Start sizes them again to match the route and
// the checkpoints.
void Statistics::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "racerDetails", racerDetails);
    engine::Field(v, "rank", rank);
    engine::Field(v, "lap", lap);
    engine::Field(v, "checkpoint", checkpoint);
    engine::Field(v, "currentLapTime", currentLapTime);
    engine::Field(v, "prevLapTime", prevLapTime);
    engine::Field(v, "totalRaceTime", totalRaceTime);
    engine::Field(v, "bestLapTime", bestLapTime);
    engine::Field(v, "lapTimeCounter", lapTimeCounter);
    engine::Field(v, "totalTimeCounter", totalTimeCounter);
    engine::Field(v, "prevLapCounter", prevLapCounter);
    engine::Field(v, "bestLapCounter", bestLapCounter);
    engine::Field(v, "dotProduct", dotProduct);
    engine::Field(v, "registerDistance", registerDistance);
    engine::Field(v, "reviveTimer", reviveTimer);
    engine::Field(v, "wrongwayTimer", wrongwayTimer);
    engine::Field(v, "lastPassedNode", lastPassedNode);
    engine::Field(v, "target", target);
    engine::Field(v, "currentNodeNumber", currentNodeNumber);
    engine::Field(v, "path", path);
    engine::Field(v, "checkpoints", checkpoints);
    engine::Field(v, "finishedRace", finishedRace);
    engine::Field(v, "knockedOut", knockedOut);
    engine::Field(v, "goingWrongway", goingWrongway);
    engine::Field(v, "passedAllNodes", passedAllNodes);
    engine::Field(v, "infiniteLaps", infiniteLaps);
    engine::Field(v, "speedRecord", speedRecord);
}

// The set-up steps below use RaceManager::instance without a test, so a scene without a race stops
// here with the component disabled.
void Statistics::Start() {
    if (!RaceManager::instance) {
        SetEnabled(false);
        return;
    }
    FindPath();
    FindCheckpoints();
    Initialize();
}

void Statistics::FindPath() {
    RaceManager& race = *RaceManager::instance;
    engine::GameObject* container = race.pathContainer.Get();
    if (container == nullptr) return;
    std::vector<engine::Transform*> nodes;
    container->transform().CollectDescendants(nodes, false);
    path.clear();
    for (engine::Transform* node : nodes) path.emplace_back(&node->gameObject());
    // One flag per node at the same index as path; GetPath relies on the two having equal length.
    passednodes.assign(path.size(), false);
    if (path.empty()) {
        engine::Log::Error("route '" + container->name + "' has no nodes, so '" + gameObject().name +
                           "' cannot count laps; add the route nodes as children of the route object");
        return;
    }
    // Gives a racer that overturns before reaching any node a place to be put back to.
    lastPassedNode = path.front();
}

// Keeps only the gates that matter for the race type: speed traps in a speed-trap race and time
// checkpoints in a checkpoint race. In other races the list stays empty, and driving through a
// gate does nothing.
void Statistics::FindCheckpoints() {
    RaceManager& race = *RaceManager::instance;
    checkpoints.clear();
    engine::GameObject* container = race.checkpointContainer.Get();
    if (container != nullptr) {
        const auto type = race._raceType;
        std::vector<Checkpoint*> all;
        container->GetComponentsInChildren(all);
        for (const Checkpoint* c : all) {
            // The search can also return a component on the container itself, which is not a gate.
            if (&c->gameObject() == container) continue;
            const bool speedTrap =
                type == RaceManager::RaceType::SpeedTrap && c->checkpointType == Checkpoint::CheckpointType::Speedtrap;
            const bool timed = type == RaceManager::RaceType::Checkpoints &&
                               c->checkpointType == Checkpoint::CheckpointType::TimeCheckpoint;
            if (speedTrap || timed) checkpoints.emplace_back(&c->gameObject());
        }
    }
    passedcheckpoints.assign(checkpoints.size(), false);
}

void Statistics::Initialize() {
    const RaceManager& race = *RaceManager::instance;
    lap = 1;
    // Sets only the starting value of the lap clock; whether it runs up or down depends on the
    // race's timerType. Races that start from a given time get it here, and a drift race without a
    // time limit starts at 0.
    switch (race._raceType) {
        case RaceManager::RaceType::Checkpoints: lapTimeCounter = race.initialCheckpointTime; break;
        case RaceManager::RaceType::Elimination: lapTimeCounter = race.eliminationTime; break;
        case RaceManager::RaceType::Drift: lapTimeCounter = race.timeLimit ? race.driftTimeLimit : 0; break;
        default: lapTimeCounter = 0; break;
    }
    // A time trial has no final lap, so NewLap never finishes it by lap count.
    infiniteLaps = race._raceType == RaceManager::RaceType::TimeTrial;
}

// The wrong-way check comes before the respawn check, which reads the goingWrongway flag it sets.
void Statistics::Update() {
    GetPath();
    CalculateRaceTimes();
    CheckForWrongway();
    CheckForRespawn();
}

// Nodes are taken strictly in order and at most one per frame: only the node at currentNodeNumber
// is tested, so a racer who cuts a corner has to come back within registerDistance of the node it
// missed.
void Statistics::GetPath() {
    const std::size_t n = path.size();
    const engine::GameObject* look = target.Get();
    if (n == 0 || look == nullptr) return;
    const auto i = static_cast<std::size_t>(currentNodeNumber) % n;
    // The distance is measured from the look-ahead point, not from the vehicle.
    if (const engine::GameObject* node = path[i].Get();
        node != nullptr && engine::Distance(look->transform().position(), node->transform().position()) <= registerDistance) {
        currentNodeNumber += 1;
        passednodes[i] = true;
        // Stores the node before the one just reached, because the look-ahead point gets there
        // ahead of the vehicle. On a route of 4 nodes, reaching node 2 stores node 1, and reaching
        // node 0 stores node 3.
        lastPassedNode = path[i == 0 ? n - 1 : i - 1];
    }
    // The last flag is enough, since the counter moves one node at a time to get there. It stays
    // set after the counter wraps, until NewLap clears it at the line.
    passedAllNodes = passednodes.back();
    if (currentNodeNumber >= static_cast<int>(n)) currentNodeNumber = 0;
}

// The clocks run only between the start and the racer's finish or knockout. The two texts are
// still formatted every frame, so they keep showing the final values.
void Statistics::CalculateRaceTimes() {
    RaceManager* race = RaceManager::instance.Get();
    if (race != nullptr && race->raceStarted && !knockedOut && !finishedRace) {
        const float dt = engine::Time::deltaTime();
        if (race->timerType == RaceManager::TimerType::CountUp) {
            lapTimeCounter += dt;
        } else {
            lapTimeCounter -= dt;
            // Running out of time knocks the racer out in a checkpoint race and finishes a drift
            // race. For other race types nothing happens here and the clock goes on below zero.
            if (lapTimeCounter <= 0) {
                if (race->_raceType == RaceManager::RaceType::Checkpoints) {
                    // With the flag set, the next frame skips this block, so the knockout is not
                    // repeated.
                    knockedOut = true;
                    race->KnockoutRacer(*this);
                } else if (race->_raceType == RaceManager::RaceType::Drift) {
                    FinishRace();
                }
            }
        }
        // Total time counts up even when the lap clock counts down.
        totalTimeCounter += dt;
    }
    currentLapTime = RaceManager::FormatTime(lapTimeCounter);
    totalRaceTime = RaceManager::FormatTime(totalTimeCounter);
}

void Statistics::CheckForWrongway() {
    const engine::GameObject* look = target.Get();
    if (look == nullptr) return;
    // The look-ahead point turns every frame and only its heading is wanted here.
    const float d = std::fabs(engine::EulerYaw(look->transform().rotation()) - transform().eulerAngles().y);
    // The flag is taken from the timer before this frame's time is added, so it is raised, and
    // also cleared, one frame after the timer changes.
    goingWrongway = wrongwayTimer >= kWrongwayDelay;
    const engine::Rigidbody* body = body_.Get(gameObject());
    // A racer without a rigidbody counts as standing still and is never flagged.
    const float speed = body != nullptr ? engine::Magnitude(body->velocity()) : 0;
    // Yaws of 190 and 10 differ by 180 and count as the wrong way. Yaws of 350 and 10 differ by
    // 340, which is really 20 degrees, and do not. One frame outside the range or below the
    // minimum speed starts the delay again.
    if (d >= kWrongwayMinAngle && d <= kWrongwayMaxAngle && speed >= kWrongwayMinSpeed)
        wrongwayTimer += engine::Time::deltaTime();
    else
        wrongwayTimer = 0;
}

void Statistics::CheckForRespawn() {
    if (finishedRace && knockedOut) return;
    RaceManager* race = RaceManager::instance.Get();
    if (race == nullptr) return;
    const float roll = transform().localEulerAngles().z;
    // Euler angles run from 0 to 360, so a roll of 90 to the other side reads as 270 and still
    // counts, while a slight lean of -30 reads as 330 and does not.
    const bool upturned = roll > kUpturnedMinRoll && roll < kUpturnedMaxRoll;
    if (!upturned && !(race->forceWrongwayRespawn && goingWrongway)) {
        // The delay must pass without a break; a racer that rights itself for one frame starts
        // again from 0.
        reviveTimer = 0;
        return;
    }
    reviveTimer += engine::Time::deltaTime();
    if (reviveTimer >= kReviveDelay) {
        if (engine::GameObject* node = lastPassedNode.Get()) race->RespawnRacer(*this, *node, kRespawnGhostTime);
        // Reset even when there is no node to go back to, so the next attempt comes after another
        // full delay.
        reviveTimer = 0;
    }
}

void Statistics::OnTriggerEnter(engine::Collider& other) {
    // The lap is handled before the gate. If one object is both finish line and checkpoint, NewLap
    // clears the flags first and the gate then counts for the new lap.
    if ((other.CompareTag("FinishLine") || other.CompareTag("Finish")) && passedAllNodes) NewLap();
    if (const Checkpoint* gate = other.GetComponent<Checkpoint>()) {
        for (std::size_t k = 0; k < checkpoints.size(); ++k) {
            // Each gate counts once per lap, however many of the vehicle's colliders enter it.
            // Gates that FindCheckpoints left out match no entry.
            if (checkpoints[k].Get() != &other.gameObject() || passedcheckpoints[k]) continue;
            passedcheckpoints[k] = true;
            RegisterCheckpoint(gate->checkpointType, gate->timeToAdd);
        }
    }
}

// The lap's time has to be stored and compared before the clock is set back to 0 further down.
void Statistics::NewLap() {
    if (finishedRace || knockedOut) return;
    RaceManager& race = *RaceManager::instance;
    prevLapTime = currentLapTime;
    prevLapCounter = lapTimeCounter;
    // Compares against prevLapCounter, so it must follow the assignment above.
    CheckForBestTime();
    std::fill(passednodes.begin(), passednodes.end(), false);
    std::fill(passedcheckpoints.begin(), passedcheckpoints.end(), false);
    // The lap's nodes are cleared, so the line cannot count again until the last node is
    // reached anew, even if another of the vehicle's colliders enters it before the next frame.
    passedAllNodes = false;
    // lap is the lap now being driven. In a 3-lap race the second crossing makes it 3 and shows
    // the final-lap message; the third makes it 4 and finishes the race.
    lap += 1;
    if (!infiniteLaps) {
        if (lap == race.totalLaps && race.showRaceInfoMessages && IsPlayer(*this)) ShowInfo("Final Lap!", 2);
        if (lap > race.totalLaps && !knockedOut && !finishedRace) FinishRace();
    }
    // A count-down clock carries on across laps, so time left over is kept.
    if (race.timerType != RaceManager::TimerType::CountDown) lapTimeCounter = 0;
    if (race._raceType == RaceManager::RaceType::LapKnockout) {
        const RankManager* ranking = RankManager::instance.Get();
        // The last racer goes out when the one just ahead of it completes a lap: with 5 racers
        // still in, the crossing of the racer ranked 4 removes the fifth.
        if (ranking != nullptr && rank == ranking->currentRacers - 1)
            if (Statistics* last = race.GetLastPlace()) race.KnockoutRacer(*last);
    }
}

// Keeps two records: the racer's best lap in this race, which also drives the ghost, and the
// player's stored best for the scene.
void Statistics::CheckForBestTime() {
    RaceManager& race = *RaceManager::instance;
    // Zero stands for no lap completed yet, so the first lap is the best by default.
    if (bestLapCounter == 0) {
        bestLapCounter = lapTimeCounter;
        bestLapTime = RaceManager::FormatTime(bestLapCounter);
        GhostVehicleLogic(true, false);
    } else if (bestLapCounter > prevLapCounter) {
        // A best of 62.5 followed by a lap of 61 becomes 61. A lap that equals the best changes
        // nothing and leaves the ghost alone.
        bestLapCounter = prevLapCounter;
        bestLapTime = RaceManager::FormatTime(bestLapCounter);
        GhostVehicleLogic(false, true);
    } else if (bestLapCounter < prevLapCounter) {
        GhostVehicleLogic(false, false);
    }

    // A count-down clock holds the time left, not the lap's time (and in an elimination
    // race it runs below zero): storing it would replace the track's real best time with
    // a value no lap could ever beat.
    if (!IsPlayer(*this) || race.timerType != RaceManager::TimerType::CountUp) return;
    // The scene's name is part of both keys, so each track has its own record: a formatted text
    // and the number used for comparing.
    const std::string& scene = gameObject().scene().name();
    const std::string textKey = "BestTime" + scene;
    const std::string floatKey = "BestTimeFloat" + scene;
    engine::PreferenceStore& prefs = engine::Prefs();
    if (!prefs.HasKey(floatKey)) {
        prefs.SetString(textKey, RaceManager::FormatTime(lapTimeCounter));
        prefs.SetFloat(floatKey, std::fabs(lapTimeCounter));
        if (race.showRaceInfoMessages) ShowInfo("New best time!", 2);
    }
    // After a first record the stored value equals the current lap and is not greater, so the
    // message is not shown twice.
    if (prefs.GetFloat(floatKey) > lapTimeCounter) {
        prefs.SetString(textKey, RaceManager::FormatTime(lapTimeCounter));
        prefs.SetFloat(floatKey, lapTimeCounter);
        if (race.showRaceInfoMessages) ShowInfo("New best time!", 2);
    }
}

// Time and speed are credited to every racer; the sound and the message are for the player alone.
void Statistics::RegisterCheckpoint(Checkpoint::CheckpointType type, float timeAdd) {
    if (finishedRace || knockedOut) return;
    RaceManager& race = *RaceManager::instance;
    SoundManager* sound = SoundManager::instance.Get();
    if (type == Checkpoint::CheckpointType::TimeCheckpoint) {
        checkpoint += 1;
        // On a count-down clock this is time gained: with 4 s left, a gate worth 10 s gives 14.
        lapTimeCounter += timeAdd;
        if (!IsPlayer(*this)) return;
        if (sound != nullptr) sound->PlayDefaultSound(sound->defaultSounds.checkpointSound.asset);
        if (race.showRaceInfoMessages) ShowInfo("+ " + RaceManager::FormatTime(timeAdd), 1);
        return;
    }
    if (race._raceType != RaceManager::RaceType::SpeedTrap) return;
    float speed = 0;
    // The lookups run in turn and a later one overwrites the speed, so a vehicle with several of
    // these components is measured by the last one found. With none of them the speed is 0.
    if (const Car_Controller* car = GetComponent<Car_Controller>()) speed = car->currentSpeed;
    if (const Motorbike_Controller* bike = GetComponent<Motorbike_Controller>()) speed = bike->currentSpeed;
    // This speed is rounded to a whole number, with halves going to the even neighbour: 86.5 gives
    // 86 and 87.5 gives 88.
    if (const VehiclePhysicsCar* pkg = GetComponent<VehiclePhysicsCar>())
        speed = engine::Mathf::RoundHalfEven(pkg->speed);
    // The sum over all traps is the key by which a speed-trap race is ranked.
    speedRecord += speed;
    if (!IsPlayer(*this)) return;
    if (sound != nullptr) sound->PlayDefaultSound(sound->defaultSounds.speedTrapSound.asset);
    if (race.showRaceInfoMessages) ShowInfo(fmt::format("+ {}{}", speed, VehiclePhysicsSettings::UnitsName()), 1);
}

void Statistics::FinishRace() {
    if (finishedRace) return;
    // Set before the calls below, so a second call returns at once and the race is ended only once
    // for this racer.
    finishedRace = true;
    RaceManager& race = *RaceManager::instance;
    // Only the player's finish ends the race. An opponent that finishes just loses its input or
    // drives on under AI.
    if (IsPlayer(*this)) race.EndRace(rank);
    if (race.continueAfterFinish)
        AIMode();
    else
        race.DisableRacerInput(*this);
}

// Hands the vehicle to the AI. An existing OpponentControl is switched on again, and one is added
// only when there is none, as on a player's vehicle.
void Statistics::AIMode() {
    if (VehiclePhysicsCar* pkg = GetComponent<VehiclePhysicsCar>()) pkg->externalController = true;
    if (OpponentControl* ai = GetComponent<OpponentControl>())
        ai->SetEnabled(true);
    else
        gameObject().AddComponent<OpponentControl>();
}

// The reverse of AIMode. OpponentControl is disabled but stays attached, ready to be enabled
// again.
void Statistics::PlayerMode() {
    if (VehiclePhysicsCar* pkg = GetComponent<VehiclePhysicsCar>()) pkg->externalController = false;
    if (OpponentControl* ai = GetComponent<OpponentControl>()) ai->SetEnabled(false);
}

// Called at the end of a lap. A first or faster lap caches its values as the new reference; a
// slower one goes back to those cached before.
void Statistics::GhostVehicleLogic(bool firstLap, bool beatLastLap) {
    RaceManager& race = *RaceManager::instance;
    GhostVehicle* ghost = GetComponent<GhostVehicle>();
    // A racer without a GhostVehicle component leaves here, even when ghosts are enabled for the
    // race.
    if (!race.enableGhostVehicle || ghost == nullptr) return;
    if (firstLap || beatLastLap)
        ghost->CacheValues();
    else
        ghost->UseCachedValues();
    race.CreateGhostVehicle(gameObject());
    // Cleared only after the ghost has been created, so the next lap starts empty.
    ghost->ClearValues();
}

}  // namespace Velrun

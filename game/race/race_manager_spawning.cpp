// Filling the starting grid: the player's vehicle and the opponents, their names,
// markers and AI difficulty.

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "game/camera/camera_manager.h"
#include "game/race/drift_point_controller.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/statistics.h"
#include "game/race/time_trial_config.h"
#include "game/replay/ghost_vehicle.h"
#include "game/ui/race_ui.h"
#include "game/ui/racer_name.h"
#include "game/ui/racer_pointer.h"

namespace Velrun {
namespace {

// SpawnRacers clamps totalLaps to this at the top and to 1 at the bottom.
constexpr int kMaxLaps = 1000;

// A component that the vehicle template already carries stays as it is, with the values set on the
// template, and the vehicle never ends up with a second one from here.
template <class T>
void AddUnlessPresent(engine::GameObject& vehicle) {
    if (vehicle.GetComponent<T>() == nullptr) vehicle.AddComponent<T>();
}

}  // namespace

// Limits val to 1 .. otherVal, testing the upper bound first: (8, 6) gives 6, (0, 6) gives 1, (4,
// 6) gives 4. otherVal must be at least 1, because a val above it is replaced by otherVal as it
// stands, even by 0.
int RaceManager::SetValue(int val, int otherVal) {
    if (otherVal < val) return otherVal;
    if (val < 2) return 1;
    return val;
}

// Removes every occurrence found in one pass from left to right and returns the rest as a new
// string.
std::string RaceManager::ReplaceString(std::string_view stringValue, std::string_view toRemove) {
    std::string result(stringValue);
    // An empty pattern matches at every position and erases nothing, so the loop below would never
    // end.
    if (toRemove.empty()) return result;
    // The search resumes where the text was cut, not at the start, so a match that a cut creates
    // further left stays: "aabb" without "ab" gives "ab".
    for (std::size_t at = result.find(toRemove); at != std::string::npos; at = result.find(toRemove, at))
        result.erase(at, toRemove.size());
    return result;
}

// Works in a fixed order: collect the slots, bring the race settings into range, fill the slots,
// then let the ranking, the standings and the racer preferences pick up the new vehicles. The
// early returns leave the grid unfilled and start no countdown.
void RaceManager::SpawnRacers() {
    const engine::GameObject* player = playerCar.Get();
    if (player == nullptr) {
        engine::Log::Error("Please add a player vehicle!");
        return;
    }
    engine::GameObject* grid = spawnpointContainer.Get();
    if (grid == nullptr) return;  // reported at creation

    // The slot list is rebuilt from the container's descendants, so entries from an earlier call
    // do not pile up.
    spawnpoints.clear();
    std::vector<engine::Transform*> slots;
    grid->transform().CollectDescendants(slots, false);
    for (engine::Transform* slot : slots) spawnpoints.emplace_back(&slot->gameObject());
    // An empty grid has to stop here: the limits below need an upper bound of at least 1, and the
    // player's slot is looked up by index.
    if (spawnpoints.empty()) {
        engine::Log::Error("RaceManager: the starting grid '" + grid->name +
                           "' has no slots; add child objects to its SpawnpointContainer, one per racer");
        return;
    }

    totalLaps = std::clamp(totalLaps, 1, kMaxLaps);
    // Racers are limited by the slots first, then the player's rank by the racers. With 6 slots, 8
    // racers become 6 and a start rank of 7 becomes 6.
    totalRacers = SetValue(totalRacers, static_cast<int>(spawnpoints.size()));
    playerStartRank = SetValue(playerStartRank, totalRacers);
    // Never the last slot: the player always has someone to chase.
    if (_playerSpawnPosition == PlayerSpawnPosition::Randomized) playerStartRank = engine::GlobalRandom().Range(1, totalRacers);
    // The player takes one slot, so 6 racers need 5 opponents. With fewer entries the configured
    // choice is overridden: ordered spawning uses up an entry per slot and would run out, while
    // random picks with duplicates can fill any number of slots.
    if (static_cast<int>(opponentCars.size()) < totalRacers - 1) {
        allowDuplicateRacers = true;
        _aiSpawnType = AISpawnType::Randomized;
    }

    // Ranks count from 1 and slots from 0. The loop recognises the player's slot by its address.
    const engine::GameObject* playerSlot = spawnpoints[static_cast<std::size_t>(playerStartRank - 1)].Get();
    for (int i = 0; i < totalRacers; ++i) {
        const engine::GameObject& slot = *spawnpoints[static_cast<std::size_t>(i)];
        const engine::Vec3 position = slot.transform().position();
        const engine::Quat rotation = slot.transform().rotation();
        // When opponentCars is empty, the opponents' slots match neither branch and stay free, but
        // the player is still spawned.
        if (&slot != playerSlot && !opponentCars.empty()) {
            const bool ordered = _aiSpawnType == AISpawnType::Order;
            // Ordered spawning can take entry 0 each time because the used entry is erased below
            // and the next one moves up. The upper bound of Range is exclusive, so the list size
            // is a valid argument.
            const std::size_t k = ordered ? 0 : static_cast<std::size_t>(engine::GlobalRandom().Range(0, static_cast<int>(opponentCars.size())));
            if (const engine::GameObject* opponent = opponentCars[k].Get()) engine::Instantiate(*opponent, position, rotation);
            else engine::Log::Error("RaceManager: opponentCars entry " + std::to_string(k) + " is empty; grid slot " + std::to_string(i + 1) + " stays empty");
            // Only random picks with duplicates allowed leave the list intact; otherwise each
            // entry serves one slot. An empty entry is used up in the same way.
            if (ordered || !allowDuplicateRacers) opponentCars.erase(opponentCars.begin() + static_cast<long>(k));
        } else if (&slot == playerSlot) {
            // The grid slot is the default; a time trial replaces both position and rotation when
            // it has a start point of its own.
            engine::Vec3 at = position;
            engine::Quat facing = rotation;
            if (_raceType == RaceType::TimeTrial) {
                if (const engine::GameObject* start = timeTrialStartPoint.Get()) {
                    at = start->transform().position();
                    facing = start->transform().rotation();
                } else {
                    engine::Log::Error("RaceManager: a TimeTrial race needs timeTrialStartPoint; the player starts on grid slot " +
                                       std::to_string(i + 1));
                }
            }
            engine::GameObject& vehicle = engine::Instantiate(*player, at, facing);
            // Components for the race type go onto the spawned copy, so the player template itself
            // stays unchanged.
            if (_raceType == RaceType::TimeTrial) {
                vehicle.AddComponent<TimeTrialConfig>();
                if (enableGhostVehicle) AddUnlessPresent<GhostVehicle>(vehicle);
            }
            if (_raceType == RaceType::Drift) AddUnlessPresent<DriftPointController>(vehicle);
        }
    }

    // The ranking searches the world for Statistics components, so it has to run after the loop
    // has created the vehicles.
    if (RankManager* ranking = RankManager::instance.Get()) ranking->RefreshRacerCount();
    if (RaceUI* ui = RaceUI::instance.Get()) ui->RefreshInRaceStandings();
    SetRacerPreferences();

    // With a starting grid on show, no countdown is started here; only the camera is switched, if
    // there is a camera manager.
    if (showStartingGrid) {
        if (CameraManager* cameras = CameraManager::instance.Get()) cameras->ActivateStartingGridCamera();
    } else {
        StartCoroutine(Countdown(countdownDelay));
    }
}

// Covers every racer with a Statistics component in the world, not just those from the latest
// spawn.
void RaceManager::SetRacerPreferences() {
    std::vector<Statistics*> racers = engine::FindObjectsOfType<Statistics>();
    // Names are loaded only when none are left, so a partly used list carries on where it stopped.
    if (opponentNamesList.empty()) LoadRacerNames();

    for (Statistics* racer : racers) {
        engine::GameObject& vehicle = racer->gameObject();
        vehicle.name = ReplaceString(vehicle.name, "(Clone)");

        // The continue keeps the player out of everything below: no random name, no name tag and
        // no AI difficulty.
        if (vehicle.CompareTag("Player")) {
            if (assignPlayerName) racer->racerDetails.racerName = playerName;
            if (showRacerPointers && playerPointer) SpawnMarker(*playerPointer, *racer, false);
            continue;
        }

        if (assignAiRacerNames) {
            if (opponentNamesList.empty()) {
                engine::Log::Warning("RaceManager: no racer name left for '" + vehicle.name + "', which keeps the name '" +
                                     racer->racerDetails.racerName + "'; add names to the text resource 'RacerNames', one per AI racer");
            } else {
                // A drawn name is removed from the list, so two racers can share one only if the
                // list holds it twice.
                const auto k = static_cast<std::size_t>(engine::GlobalRandom().Range(0, static_cast<int>(opponentNamesList.size())));
                racer->racerDetails.racerName = opponentNamesList[k];
                opponentNamesList.erase(opponentNamesList.begin() + static_cast<long>(k));
            }
        }
        if (showRacerNames && racerName) SpawnMarker(*racerName, *racer, true);
        if (showRacerPointers && opponentPointer) SpawnMarker(*opponentPointer, *racer, false);
        if (auto* ai = vehicle.GetComponent<OpponentControl>()) ai->SetDifficulty(aiDifficulty);
    }
}

// The copy gets the racer's transform as its target through the first matching component in its
// hierarchy. Success returns early, so reaching the end means that the component is absent and the
// copy remains without a target.
void RaceManager::SpawnMarker(const engine::GameObject& marker, Statistics& racer, bool isNameTag) {
    engine::GameObject& copy = engine::Instantiate(marker);
    if (isNameTag) {
        if (auto* tag = copy.GetComponentInChildren<RacerName>(true)) {
            // The target is assigned before Initialize is called, so the tag already has its racer
            // at that point.
            tag->target = &racer.transform();
            tag->Initialize();
            return;
        }
    } else if (auto* pointer = copy.GetComponentInChildren<RacerPointer>(true)) {
        pointer->target = &racer.transform();
        return;
    }
    engine::Log::Error("RaceManager: the marker template '" + marker.name + "' has no " + (isNameTag ? "RacerName" : "RacerPointer") +
                       " component; its copy follows no racer");
}

// Appends one entry per line to opponentNamesList. If the resource is missing the list stays as it
// was.
void RaceManager::LoadRacerNames() {
    std::optional<std::string> text = engine::Resources::LoadText("RacerNames");
    if (!text) {
        engine::Log::Warning("Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder.");
        return;
    }
    opponentNames = std::move(*text);
    // An earlier read leaves the stream's end-of-file state set, and str() does not reset it.
    // Without clear() a second load would read no lines.
    nameReader->clear();
    nameReader->str(opponentNames);
    for (std::string line; std::getline(*nameReader, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // files saved with CRLF line ends
        opponentNamesList.push_back(std::move(line));
    }
}

}  // namespace Velrun

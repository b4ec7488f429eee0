#include "game/app/race_scene_start.h"

#include <algorithm>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/control/opponent_control.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

constexpr std::string_view kDefaultTrack = "SunvaleRing";
constexpr std::string_view kVehicleFolder = "PlayerVehicles";
// The name the menu's empty name field leaves the player with.
constexpr std::string_view kPlayerName = "You";

std::string JoinList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The track a race runs on when none is named: the default circuit when the build has
// it, else the first scene after the menu.
std::string DefaultTrack() {
    if (engine::SceneManager::BuildIndexOf(kDefaultTrack) >= 0) return std::string(kDefaultTrack);
    return engine::SceneManager::SceneNameByIndex(2);
}

// Vehicle template names under PlayerVehicles/ ("Kestrel125", ...), sorted.
std::vector<std::string> VehicleNames() {
    std::vector<std::string> names;
    for (const std::string& path : engine::Resources::ListPrefabs(kVehicleFolder))
        names.push_back(path.substr(kVehicleFolder.size() + 1));
    return names;
}

// What the menu's Play stores before it loads the race scene. The menu takes laps,
// opponents and difficulty from its track record; without one, keys not asked for are
// left out so that the scene's values apply. A time trial is raced alone (against the
// ghost) unless opponents are asked for.
bool WriteRacePreferences(const RaceChoice& race, std::string& error) {
    const std::vector<std::string> vehicles = VehicleNames();
    if (vehicles.empty()) {
        error = "no vehicle templates under " + engine::Resources::PathOf(kVehicleFolder).string();
        return false;
    }
    const std::string vehicle = race.vehicle.empty() ? vehicles.front() : race.vehicle;
    if (std::find(vehicles.begin(), vehicles.end(), vehicle) == vehicles.end()) {
        error = "unknown vehicle '" + vehicle + "' for option '--vehicle' (valid: " + JoinList(vehicles) + ")";
        return false;
    }
    engine::PreferenceStore& prefs = engine::Prefs();
    prefs.SetString("PlayerVehicle", vehicle);
    prefs.SetString("PlayerName", std::string(kPlayerName));
    prefs.SetString("RaceType", race.raceType);
    if (race.difficulty) prefs.SetString("AiDifficulty", *race.difficulty);
    if (race.opponents) prefs.SetInt("Opponents", *race.opponents);
    else if (race.raceType == "TimeTrial") prefs.SetInt("Opponents", 0);
    if (race.laps) prefs.SetInt("Laps", *race.laps);
    return true;
}

}  // namespace

bool StartRaceScene(const LaunchOptions& options, std::string& scene, std::string& error) {
    scene = options.scene.empty() ? DefaultTrack() : options.scene;
    if (engine::SceneManager::BuildIndexOf(scene) < 0) {
        error = "scene '" + scene + "' for option '--scene' is not in the build list (have: " +
                JoinList(engine::SceneManager::BuildList()) + ")";
        return false;
    }
    if (!WriteRacePreferences(options.race, error)) return false;
    if (!engine::SceneManager::LoadSceneNow(scene)) {
        error = "scene '" + scene + "' did not load (" + engine::SceneManager::ScenePath(scene).string() + ", see the log above)";
        return false;
    }
    if (RaceManager::instance.Get() == nullptr) {
        error = "scene '" + scene + "' has no RaceManager: it is not a race scene";
        return false;
    }
    return true;
}

void KeepAIOnPlayer() {
    engine::GameObject* player = engine::FindWithTag("Player");
    if (player == nullptr) return;
    Statistics* stats = player->GetComponent<Statistics>();
    const OpponentControl* ai = player->GetComponent<OpponentControl>();
    if (stats != nullptr && (ai == nullptr || !ai->enabled())) stats->AIMode();
}

}  // namespace Velrun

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

std::string JoinList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

bool WritePreferences(const RaceChoice& race, std::string& error) {
    std::vector<std::string> vehicles;
    for (const std::string& path : engine::Resources::ListPrefabs(kVehicleFolder)) vehicles.push_back(path.substr(kVehicleFolder.size() + 1));
    if (vehicles.empty()) {
        error = "no vehicle templates under " + engine::Resources::PathOf(kVehicleFolder).string();
        return false;
    }
    const std::string vehicle = race.vehicle.empty() ? vehicles.front() : race.vehicle;
    if (std::find(vehicles.begin(), vehicles.end(), vehicle) == vehicles.end()) {
        error = "unknown vehicle '" + vehicle + "' (valid: " + JoinList(vehicles) + ")";
        return false;
    }
    engine::PreferenceStore& prefs = engine::Prefs();
    prefs.SetString("PlayerVehicle", vehicle);
    prefs.SetString("RaceType", race.raceType);
    if (race.difficulty) prefs.SetString("AiDifficulty", *race.difficulty);
    if (race.opponents) prefs.SetInt("Opponents", *race.opponents);
    if (race.laps) prefs.SetInt("Laps", *race.laps);
    return true;
}

}  // namespace

bool StartRaceScene(const LaunchOptions& options, std::string& scene, std::string& error) {
    scene = options.scene;
    if (scene.empty())
        scene = engine::SceneManager::BuildIndexOf(kDefaultTrack) >= 0 ? std::string(kDefaultTrack) : engine::SceneManager::SceneNameByIndex(2);
    if (engine::SceneManager::BuildIndexOf(scene) < 0) {
        error = "scene '" + scene + "' is not in the build list (have: " + JoinList(engine::SceneManager::BuildList()) + ")";
        return false;
    }
    if (!WritePreferences(options.race, error)) return false;
    if (!engine::SceneManager::LoadSceneNow(scene)) {
        error = "scene '" + scene + "' did not load (" + engine::SceneManager::ScenePath(scene).string() + ")";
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

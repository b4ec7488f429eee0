#pragma once
// A race scene for the race manager's tests: the square route of
// waypoint_circuit_square.h, a starting grid on its first straight (slot 1 at 60 m,
// each further slot 10 m behind), an empty checkpoint container, the ranking, the HUD,
// sound, camera and replay stand-ins, and the race manager with vehicle templates built
// in an asset scene that never starts: a player motorbike (tag "Player") and three
// opponents "Opponent A", "B", "C".
//
// By default the player starts on slot 1 (Selected), the AI racers get names from a
// preset list, the countdown has no delay, and the global random generator has a
// fixed seed. Racers stand where they spawned (their drive components and AI drivers are
// switched off): the grid order is the race order.

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/prefs/preference_store.h"
#include "game/app/ads_manager.h"
#include "game/app/menu_manager.h"
#include "game/camera/camera_manager.h"
#include "tests/game/camera/camera_rig.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/race/checkpoint_container.h"
#include "game/race/level_selection.h"
#include "game/race/player_data.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/statistics.h"
#include "game/replay/replay_manager.h"
#include "game/standins/vehicle_physics_customization.h"
#include "game/standins/vehicle_physics_settings.h"
#include "game/ui/race_ui.h"
#include "game/ui/sound_manager.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/game/race/waypoint_circuit_square.h"

namespace Velrun::test {

inline constexpr float kTick = 0.02f;  // s, one frame and one physics step

// Class-wide values survive between tests as they survive scene loads: back to program start.
inline void ResetClassWideRaceValues() {
    RaceManager::isNext = false;
    LevelSelection::levelNo = 0;
    MenuManager::daynighttime = 0;
    PlayerData::currency = 0;
    PlayerData::startingCurrency = 5000;
    VehiclePhysicsSettings::mobileController = VehiclePhysicsSettings::MobileController::TouchScreen;
    VehiclePhysicsSettings::units = VehiclePhysicsSettings::Units::KMH;
    VehiclePhysicsCustomization::changableWheels.clear();
    VehiclePhysicsCustomization::activePlayerVehicle.Reset();
    VehiclePhysicsCustomization::fittings.clear();
    engine::AudioListener::volume = 1;
}

class RaceManagerScene {
public:
    struct Options {
        int gridSlots = 4;
        int opponentTemplates = 3;
        bool withRaceManager = true;
    };

    // configure runs on the race manager before anything in the scene wakes.
    explicit RaceManagerScene(const std::function<void(RaceManager&)>& configure = {}) : RaceManagerScene(Options{}, configure) {}

    RaceManagerScene(Options options, const std::function<void(RaceManager&)>& configure) {
        ResetClassWideRaceValues();
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::SeedGlobalRandom(7);
        world.time.fixedDeltaTime = kTick;
        world.settings.layers[8] = "IgnoreCollision";

        playerTemplate = &AddTemplate("Player Bike", "Bike", true);
        for (int k = 0; k < options.opponentTemplates; ++k) {
            const std::string letter(1, static_cast<char>('A' + k));
            opponentTemplates.push_back(&AddTemplate("Opponent " + letter, "Bike " + letter, false));
        }

        engine::Scene& s = world.activeScene();
        route = &BuildSquareRoute(s);
        s.BeginBatch();
        grid = &s.CreateGameObject("Grid");
        grid->AddComponent<SpawnpointContainer>();
        for (int k = 0; k < options.gridSlots; ++k) {
            engine::GameObject& slot = s.CreateGameObject("Slot " + std::to_string(k + 1), &grid->transform());
            slot.transform().SetPosition({0, 0, 60.0f - 10.0f * static_cast<float>(k)});
        }
        checkpoints = &s.CreateGameObject("Checkpoints");
        checkpoints->AddComponent<CheckpointContainer>();
        engine::GameObject& hud = s.CreateGameObject("HUD");
        ui = &hud.AddComponent<RaceUI>();
        sound = &hud.AddComponent<SoundManager>();
        sound->musicStart = SoundManager::MusicStart::AfterCountdown;
        cameras = &AddCameraRig(s);
        ranking = &s.CreateGameObject("Ranking").AddComponent<RankManager>();
        if (options.withRaceManager) {
            engine::GameObject& manager = s.CreateGameObject("Race Manager");
            race = &manager.AddComponent<RaceManager>();
            replay = &manager.AddComponent<ReplayManager>();
            race->countdownDelay = 0;
            race->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
            race->playerStartRank = 1;
            race->playerCar = playerTemplate;
            for (engine::GameObject* t : opponentTemplates) race->opponentCars.emplace_back(t);
            race->opponentNamesList = {"Ann", "Ben", "Cid", "Dee", "Eve", "Fay"};
            if (configure) configure(*race);
        }
        s.EndBatch();
    }

    ~RaceManagerScene() { engine::Resources::SetContentRoot({}); }

    // A vehicle template in the asset scene; it never wakes.
    engine::GameObject& AddTemplate(const std::string& name, const std::string& vehicleName, bool player) {
        engine::GameObject& t = assets.CreateGameObject(name);
        if (player) t.tag = "Player";
        auto& stats = t.AddComponent<Statistics>();
        stats.racerDetails.racerName = "Template " + name;
        stats.racerDetails.vehicleName = vehicleName;
        t.AddComponent<ProgressTracker>();
        // These racers have no physics and stand where they spawned: the drive component
        // and the AI driver are switched off, and the race code only flips their switches
        // and fields (enabling the AI where a Part says so).
        t.AddComponent<Motorbike_Controller>().SetEnabled(false);
        if (player) t.AddComponent<PlayerControl>();
        else t.AddComponent<OpponentControl>().SetEnabled(false);
        assets.CreateGameObject("Body", &t.transform());
        return t;
    }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Tick(kTick);
    }
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / kTick + 0.5f)); }
    // Frames until the racers are released ("GO!"); false if that never comes within limit seconds.
    bool RunUntilStarted(float limit = 30) {
        for (int k = 0; k < static_cast<int>(limit / kTick) && !race->raceStarted; ++k) world.Tick(kTick);
        return race->raceStarted;
    }

    std::vector<Statistics*> Racers() const { return engine::FindObjectsOfType<Statistics>(); }
    Statistics* Player() const {
        engine::GameObject* player = engine::FindWithTag("Player");
        return player ? player->GetComponent<Statistics>() : nullptr;
    }
    // The name of the template each racer was copied from, in spawn order ("Player Bike",
    // "Opponent B" ...): spawning strips "(Clone)", so the object keeps the template's name.
    std::vector<std::string> RacerObjectNames() const {
        std::vector<std::string> out;
        for (Statistics* r : Racers()) out.push_back(r->gameObject().name);
        return out;
    }
    // The grid slot (1-based) a racer stands on, 0 if none.
    int SlotOf(const Statistics& racer) const {
        const engine::Vec3 p = racer.transform().position();
        for (int k = 0; k < grid->transform().childCount(); ++k)
            if (glm::distance(grid->transform().GetChild(k)->position(), p) < 0.01f) return k + 1;
        return 0;
    }

    engine::World world;
    engine::Scene assets{"Vehicle Templates"};
    engine::GameObject* playerTemplate = nullptr;
    std::vector<engine::GameObject*> opponentTemplates;
    WaypointCircuit* route = nullptr;
    engine::GameObject* grid = nullptr;
    engine::GameObject* checkpoints = nullptr;
    RaceUI* ui = nullptr;
    SoundManager* sound = nullptr;
    CameraManager* cameras = nullptr;
    RankManager* ranking = nullptr;
    RaceManager* race = nullptr;
    ReplayManager* replay = nullptr;
};

}  // namespace Velrun::test

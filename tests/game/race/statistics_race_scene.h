#pragma once
// A small race scene for the race-management tests: the square route of
// waypoint_circuit_square.h, a finish-line trigger across node 0, a checkpoint
// container, the race manager (with no player template, so it spawns nobody and the
// tests add their own racers), the ranking, and the HUD and sound stand-ins that record
// what they are asked to show and play.
//
// Racers are kinematic bodies with a box collider, a Statistics and a ProgressTracker,
// moved along the route by the test frame by frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "game/race/checkpoint.h"
#include "game/race/checkpoint_container.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/statistics.h"
#include "game/ui/race_ui.h"
#include "game/ui/sound_manager.h"
#include "tests/game/race/waypoint_circuit_square.h"

namespace Velrun::test {

inline constexpr float kFrame = 0.02f;  // s, one frame and one physics step
inline constexpr const char* kTrackScene = "Harbour";  // name of the race scene

class RaceScene {
public:
    // configure runs on the race manager before anything in the scene wakes.
    explicit RaceScene(const std::function<void(RaceManager&)>& configure = {}) {
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        world.time.fixedDeltaTime = kFrame;
        world.settings.layers[8] = "IgnoreCollision";
        world.SetActiveScene(std::make_unique<engine::Scene>(kTrackScene, 2));
        engine::Scene& s = world.activeScene();
        route = &BuildSquareRoute(s);
        s.BeginBatch();
        s.CreateGameObject("Grid").AddComponent<SpawnpointContainer>();
        checkpointContainer = &s.CreateGameObject("Checkpoints");
        checkpointContainer->AddComponent<CheckpointContainer>();
        finishLine = &AddGate("Finish Line", 0);
        finishLine->tag = "FinishLine";
        engine::GameObject& hud = s.CreateGameObject("HUD");
        ui = &hud.AddComponent<RaceUI>();
        sound = &hud.AddComponent<SoundManager>();
        sound->musicStart = SoundManager::MusicStart::AfterCountdown;
        engine::GameObject& manager = s.CreateGameObject("Race Manager");
        ranking = &manager.AddComponent<RankManager>();
        race = &manager.AddComponent<RaceManager>();
        race->countdownDelay = 0;
        if (configure) configure(*race);
        s.EndBatch();
    }

    // A trigger box across the route at dist metres, 30 m wide, facing along the route.
    engine::GameObject& AddGate(std::string name, float dist, engine::GameObject* parent = nullptr) {
        engine::GameObject& gate =
            world.activeScene().CreateGameObject(std::move(name), parent ? &parent->transform() : nullptr);
        const RoutePoint p = route->GetRoutePoint(dist);
        gate.transform().SetPositionAndRotation(p.position, engine::LookRotation(p.direction));
        auto& box = gate.AddComponent<engine::BoxCollider>();
        box.size = {30, 10, 1};
        box.isTrigger = true;
        return gate;
    }

    Checkpoint& AddCheckpoint(std::string name, float dist, Checkpoint::CheckpointType type, float timeToAdd = 10) {
        engine::GameObject& gate = AddGate(std::move(name), dist, checkpointContainer);
        auto& checkpoint = gate.AddComponent<Checkpoint>();
        checkpoint.checkpointType = type;
        checkpoint.timeToAdd = timeToAdd;
        return checkpoint;
    }

    // A racer standing on the route at dist metres, facing along it; its progress starts there.
    Statistics& AddRacer(std::string name, float dist, bool player = false) {
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        engine::GameObject& racer = s.CreateGameObject(std::move(name));
        if (player) racer.tag = "Player";
        auto& body = racer.AddComponent<engine::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        racer.AddComponent<engine::BoxCollider>().size = {2, 1.5f, 4};
        auto& stats = racer.AddComponent<Statistics>();
        stats.racerDetails.racerName = racer.name;
        auto& tracker = racer.AddComponent<ProgressTracker>();
        tracker.progressDistance = dist;
        Place(stats, dist);
        s.EndBatch();
        return stats;
    }

    // Adds the racers to the ranking, as spawning does.
    void RefreshRanking() { ranking->RefreshRacerCount(); }

    void StartRace() { race->raceStarted = true; }

    void Place(Statistics& racer, float dist) {
        const RoutePoint p = route->GetRoutePoint(dist);
        racer.transform().SetPositionAndRotation(p.position, engine::LookRotation(p.direction));
    }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Tick(kFrame);
    }

    // A racer on the move: where it is on the route (m) and how fast it goes (m/s).
    struct Runner {
        Statistics* racer;
        float at;
        float speed;
    };
    // Moves every runner along the route at its speed, frame by frame, for seconds.
    void Drive(std::vector<Runner>& runners, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / kFrame + 0.5f); ++frame) {
            for (Runner& r : runners) {
                r.at += r.speed * kFrame;
                Place(*r.racer, r.at);
            }
            world.Tick(kFrame);
        }
    }
    // One racer from dist at speed for seconds; returns where it stopped.
    float Drive(Statistics& racer, float dist, float speed, float seconds) {
        std::vector<Runner> one{{&racer, dist, speed}};
        Drive(one, seconds);
        return one[0].at;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : ui->raceMessages) out.push_back(m.info);
        return out;
    }

    engine::World world;
    WaypointCircuit* route = nullptr;
    RaceManager* race = nullptr;
    RankManager* ranking = nullptr;
    RaceUI* ui = nullptr;
    SoundManager* sound = nullptr;
    engine::GameObject* finishLine = nullptr;
    engine::GameObject* checkpointContainer = nullptr;
};

}  // namespace Velrun::test

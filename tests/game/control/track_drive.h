#pragma once
// TrackDrive: AI racers on a shipped race scene, as the race spawns them, and what a
// watcher at the track would note about their driving: lap times, respawns (and which
// of them the AI's own stuck check asked for), time with a wheel off the road, and
// overtakes. The AI lap tests and the AI driving benchmark share it.
//
// Load() builds the scene from content and takes out the field the race spawns from
// the preferences' defaults, Spawn() puts a copy of an AI template on a grid slot with a
// difficulty, Go() is "GO!" for the spawned racers, and Tick() steps one frame and
// updates the records. Header-only so the test and bench binaries each build it.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/wheel_collider.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "engine/render/render_settings.h"
#include "game/app/register_game_components.h"
#include "game/control/opponent_control.h"
#include "game/race/level_selection.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "game/vehicle/wheels.h"

namespace Velrun::track_drive {

inline constexpr float kStep = 0.02f;  // s: the project's fixed step, one frame per step
// An overtake is counted when a racer that was this far behind another is this far
// ahead of it: the noise of the progress distance and side-by-side running are no passes.
inline constexpr float kPassMargin = 3;  // m along the route
// Positions are compared only once the progress distances have settled onto the racers.
inline constexpr float kSettleTime = 1;  // s after "GO!"

struct RacerRecord {
    engine::GameObject* root = nullptr;
    Statistics* stats = nullptr;
    OpponentControl* ai = nullptr;
    ProgressTracker* progress = nullptr;
    std::vector<Wheels*> wheels;
    std::string name;  // template path

    std::vector<float> lapTimes;  // s, each lap completed, the first from "GO!" on the grid
    int respawns = 0;             // every respawn, whoever asked for it
    int stuckRespawns = 0;        // those the AI's stuck check asked for
    float offRoadSeconds = 0;     // s off the road (see Follow)
    float longestOffRoad = 0;     // s, the longest such stretch
    float topSpeed = 0;           // display unit

    int LapsDone() const { return static_cast<int>(lapTimes.size()); }
    float BestLap() const { return lapTimes.empty() ? 0 : *std::min_element(lapTimes.begin(), lapTimes.end()); }
    // Flying laps (every one after the first) are what a lap time means; the first holds the start.
    float MeanFlyingLap() const {
        if (lapTimes.size() < 2) return lapTimes.empty() ? 0 : lapTimes.front();
        float sum = 0;
        for (std::size_t k = 1; k < lapTimes.size(); ++k) sum += lapTimes[k];
        return sum / static_cast<float>(lapTimes.size() - 1);
    }

    // Frame-to-frame state.
    float lapStart = 0;
    int lastLap = 1;
    bool passingThrough = false;
    float offRoadRun = 0;
};

class TrackDrive {
public:
    TrackDrive() {
        engine::RegisterEngineComponents();
        engine::RegisterRenderAssetLoaders();
        engine::RegisterAudioClipLoader();
        RegisterGameComponents();  // the templates carry viewpoints as well as drive parts
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::RenderSettings::Reset();
    }

    // level >= 0 picks the ladder's level in the "Race" scene. False when the scene did
    // not load or has no race manager with a grid.
    bool Load(std::string_view scene, int level = -1, std::uint64_t seed = 11) {
        engine::SeedGlobalRandom(seed);
        if (level >= 0) LevelSelection::levelNo = level;
        {
            engine::LogCapture quiet;  // the scene's own racers come from preferences left out here
            if (!engine::SceneManager::Initialise(world, engine::Resources::ContentRoot())) return false;
            if (!engine::SceneManager::LoadSceneNow(scene)) return false;
            world.Tick(kStep);
        }
        // The race has spawned a field of its own on the grid from default preferences:
        // left there, it stands parked in the way of the racers Spawn() puts on the same slots.
        for (Statistics* parked : engine::FindObjectsOfType<Statistics>()) engine::Destroy(parked->gameObject());
        world.Tick(kStep);
        race = RaceManager::instance.Get();
        ignoreLayer_ = world.settings.NameToLayer("IgnoreCollision");
        return race != nullptr && race->spawnpointContainer.Get() != nullptr;
    }

    int GridSlots() const { return race->spawnpointContainer->transform().childCount(); }

    // A copy of the template on grid slot `slot`, with the difficulty applied as the race
    // does at set-up. Null when the template does not load or has no AI driver.
    RacerRecord* Spawn(std::string_view templatePath, int slot, OpponentControl::AiDifficulty difficulty) {
        const engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(std::string(templatePath));
        if (prefab == nullptr || slot >= GridSlots()) return nullptr;
        const engine::Transform& at = *race->spawnpointContainer->transform().GetChild(slot);
        engine::GameObject& racer = engine::Instantiate(*prefab, at.position(), at.rotation());
        auto record = std::make_unique<RacerRecord>();
        record->root = &racer;
        record->name = templatePath;
        record->stats = racer.GetComponent<Statistics>();
        record->ai = racer.GetComponent<OpponentControl>();
        record->progress = racer.GetComponent<ProgressTracker>();
        racer.GetComponentsInChildren(record->wheels);
        if (record->stats == nullptr || record->ai == nullptr || record->progress == nullptr) return nullptr;
        record->ai->SetDifficulty(difficulty);
        racers.push_back(std::move(record));
        return racers.back().get();
    }

    // "GO!" for every spawned racer.
    void Go() {
        world.Tick(kStep);
        for (const auto& r : racers) {
            if (auto* bike = r->root->GetComponent<Motorbike_Controller>()) bike->controllable = true;
            if (auto* car = r->root->GetComponent<Car_Controller>()) car->controllable = true;
            if (auto* packageCar = r->root->GetComponent<VehiclePhysicsCar>()) packageCar->canControl = true;
        }
        race->raceStarted = true;
        time = 0;
        ahead_.assign(racers.size() * racers.size(), 0);
    }

    void Tick() {
        std::vector<float> stuckBefore(racers.size());
        for (std::size_t k = 0; k < racers.size(); ++k) stuckBefore[k] = racers[k]->ai->stuckTimer;
        world.Tick(kStep);
        time += kStep;
        for (std::size_t k = 0; k < racers.size(); ++k) Follow(*racers[k], stuckBefore[k]);
        CountOvertakes();
    }

    // Steps until every racer has done `laps` laps or `limit` seconds have passed. A racer
    // that has done them drives on (its race is over, the AI keeps the wheel) unwatched.
    void DriveLaps(int laps, float limit) {
        lapsToRace_ = laps;
        while (time < limit && !AllDone(laps)) Tick();
    }
    void DriveFor(float seconds) {
        const float end = time + seconds;
        while (time < end - kStep / 2) Tick();
    }

    bool AllDone(int laps) const {
        return std::all_of(racers.begin(), racers.end(), [&](const auto& r) { return r->LapsDone() >= laps; });
    }

    engine::World world;
    RaceManager* race = nullptr;
    std::vector<std::unique_ptr<RacerRecord>> racers;
    float time = 0;     // s since "GO!"
    int overtakes = 0;  // every pass of one racer by another, in both directions

private:
    bool Done(const RacerRecord& r) const { return lapsToRace_ > 0 && r.LapsDone() >= lapsToRace_; }

    void Follow(RacerRecord& r, float stuckBefore) {
        if (Done(r)) return;
        if (r.stats->lap > r.lastLap) {
            r.lapTimes.push_back(time - r.lapStart);
            r.lapStart = time;
            r.lastLap = r.stats->lap;
        }
        // The race moves a respawned racer's parts (not its root) to the pass-through layer.
        const engine::Transform& t = r.root->transform();
        const bool passing = t.childCount() > 0 && t.GetChild(0)->gameObject().layer() == ignoreLayer_;
        if (passing && !r.passingThrough) {
            ++r.respawns;
            if (stuckBefore + kStep >= r.ai->respawnTime - 1e-3f) ++r.stuckRespawns;
        }
        r.passingThrough = passing;
        r.topSpeed = std::max(r.topSpeed, r.ai->currentSpeed);

        // Off the road: half or more of the wheels on the ground stand on a penalty surface
        // (one wheel of a bike, two of a car); a car's wheel over a kerb is still racing.
        int grounded = 0, onPenalty = 0;
        for (const Wheels* w : r.wheels) {
            const engine::WheelCollider* collider = w->wheelCollider.Get();
            if (collider == nullptr || !collider->isGrounded()) continue;
            ++grounded;
            if (w->wheelOnPenaltySurface) ++onPenalty;
        }
        const bool offRoad = grounded > 0 && 2 * onPenalty >= grounded;
        if (offRoad) {
            r.offRoadSeconds += kStep;
            r.offRoadRun += kStep;
            r.longestOffRoad = std::max(r.longestOffRoad, r.offRoadRun);
        } else {
            r.offRoadRun = 0;
        }
    }

    // ahead_[i * n + j]: +1 once racer i is kPassMargin ahead of j, -1 once behind, 0 unknown.
    void CountOvertakes() {
        if (time < kSettleTime) return;
        const std::size_t n = racers.size();
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                int& state = ahead_[i * n + j];
                // A respawn moves a racer back along the route: the order it lands in is no
                // pass. Off the road, a racer's progress distance can swing to and fro.
                if (racers[i]->passingThrough || racers[j]->passingThrough || racers[i]->offRoadRun > 0 ||
                    racers[j]->offRoadRun > 0 || Done(*racers[i]) || Done(*racers[j])) {
                    state = 0;
                    continue;
                }
                const float gap = racers[i]->progress->progressDistance - racers[j]->progress->progressDistance;
                const int now = gap > kPassMargin ? 1 : gap < -kPassMargin ? -1 : 0;
                if (now == 0) continue;
                if (state != 0 && now != state) ++overtakes;
                state = now;
            }
    }

    int ignoreLayer_ = 0;
    int lapsToRace_ = 0;  // 0: no end, every racer is watched throughout
    std::vector<int> ahead_;
};

}  // namespace Velrun::track_drive

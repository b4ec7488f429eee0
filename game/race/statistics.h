#pragma once
// Statistics: one racer's bookkeeping, on the root object of its vehicle. Follows the
// racer along the route nodes, counts laps and checkpoints, runs the lap and total
// clocks, detects wrong-way driving and a vehicle stuck on its side or roof, keeps the
// best lap (and the player's stored best time per track), and ends the racer's race.
//
// Needs the scene's RaceManager (without one it disables itself on its first frame) and
// the look-ahead point of the racer's ProgressTracker (`target`). The rank is written
// by the RankManager.
//
// Per frame, in this order: node registration, clocks, wrong-way check, respawn check.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component_memo.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "game/race/checkpoint.h"
#include "game/race/racer_details.h"

namespace Velrun {

class Statistics : public engine::Behaviour {
    ENGINE_COMPONENT(Statistics)
public:
    RacerDetails racerDetails;
    int rank = 0;                  // race position, 1 = first; written by the ranking
    int lap = 0;                   // current lap, 1-based once initialised
    int checkpoint = 0;            // time checkpoints passed
    std::string currentLapTime;    // lapTimeCounter as clock text, every frame
    std::string prevLapTime;       // currentLapTime at the last lap end
    std::string totalRaceTime;     // totalTimeCounter as clock text, every frame
    std::string bestLapTime;       // bestLapCounter as clock text
    float lapTimeCounter = 0;      // s; counts up, or down in count-down races
    float totalTimeCounter = 0;    // s racing since the start
    float prevLapCounter = 0;      // s, lapTimeCounter at the last lap end
    float bestLapCounter = 0;      // s, best lap so far; 0 = none yet
    float dotProduct = 0;          // reserved
    float registerDistance = 10;   // m from the look-ahead point within which a route node counts as reached
    float reviveTimer = 0;         // s spent on the side or roof (or wrong way, when that respawns)
    float wrongwayTimer = 0;       // s spent heading against the route at speed
    engine::Handle<engine::GameObject> lastPassedNode;  // respawn node: the one before the node last reached
    engine::Handle<engine::GameObject> target;          // look-ahead point, set by the ProgressTracker
    int currentNodeNumber = 0;                          // index of the next route node to reach
    std::vector<engine::Handle<engine::GameObject>> path;         // route nodes in order
    std::vector<bool> passednodes;                                // per node: reached on this lap
    std::vector<engine::Handle<engine::GameObject>> checkpoints;  // checkpoints that count in this race type
    std::vector<bool> passedcheckpoints;                          // per checkpoint: passed on this lap
    bool finishedRace = false;
    bool knockedOut = false;       // knocked out, eliminated or timed out
    bool goingWrongway = false;
    bool passedAllNodes = false;   // the last node was reached on this lap; only then the finish line counts
    bool infiniteLaps = false;     // laps never end the race (time trial)
    float speedRecord = 0;         // sum of speeds at speed traps (display unit)

    // passednodes and passedcheckpoints are per-race state and not reflected.
    void Reflect(engine::FieldVisitor& v) override;

    void Start() override;
    void Update() override;
    // Finish line (tag "FinishLine" or "Finish") and checkpoints.
    void OnTriggerEnter(engine::Collider& other) override;

    // First-frame set-up.
    void FindPath();
    void FindCheckpoints();
    void Initialize();

    // Per-frame steps.
    void GetPath();
    void CalculateRaceTimes();
    void CheckForWrongway();
    void CheckForRespawn();

    // Ends this racer's race (once): the player's ends the race; the vehicle drives on
    // under AI or stops, as the race manager says.
    void FinishRace();
    // Lap bookkeeping at the finish line.
    void NewLap();
    // Best lap, and the player's stored best time for this track.
    void CheckForBestTime();
    // A time checkpoint adds timeAdd seconds to the lap clock; a speed trap adds the
    // racer's speed to speedRecord (speed-trap races only).
    void RegisterCheckpoint(Checkpoint::CheckpointType type, float timeAdd);
    // Hands the vehicle to the AI driver / takes it back.
    void AIMode();
    void PlayerMode();
    // Which lap the time-trial ghost shows next.
    void GhostVehicleLogic(bool firstLap, bool beatLastLap);

private:
    // The racer's body, asked for every frame by the wrong-way check.
    engine::ComponentMemo<engine::Rigidbody> body_;
};

}  // namespace Velrun

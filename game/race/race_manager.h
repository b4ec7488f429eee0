#pragma once
// RaceManager: the one controller of a race scene. It prepares the route nodes, fills
// the starting grid with the player's vehicle and the AI opponents, names them and gives
// them markers, runs the start countdown, releases the racers, takes racers out of the
// race (lap knockout, elimination, running out of time), respawns stuck racers, ends the
// player's race with rewards and the level unlock, pauses and resumes, and keeps the race
// state that the HUD, cameras, AI and replay follow.
//
// Reached by every other component through RaceManager::instance.
//
// Lifecycle:
//   Awake   finds the route, grid and checkpoint containers, publishes instance, sets the
//           frame-rate target, loads the race preferences (DataLoader) and applies the
//           control scheme (race_manager.cpp)
//   Start   adjusts the configuration to the race type, ConfigureNodes, SpawnRacers, and
//           schedules ChangeWheels (race_manager.cpp, race_manager_spawning.cpp)
//   Update  runs the elimination clock in elimination races
//
// The operations are split by topic:
//   race_manager.cpp             creation, first frame, state machine, start, end, pause
//   race_manager_spawning.cpp    grid, templates, names, markers, AI difficulty
//   race_countdown.cpp           the start countdown
//   race_manager_knockouts.cpp   knockouts, elimination clock, respawn, layers, FormatTime
//   race_manager_rewards.cpp     rewards of the finishing position
//   race_manager_ghost.cpp       time-trial ghost, automatic replay, wheel rims

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "game/control/opponent_control.h"
#include "game/race/race_rewards.h"

namespace Velrun {

class Statistics;

class RaceManager : public engine::Behaviour {
    ENGINE_COMPONENT(RaceManager)
public:
    enum class RaceType { Circuit = 0, Sprint = 1, LapKnockout = 2, TimeTrial = 3, SpeedTrap = 4, Checkpoints = 5, Elimination = 6, Drift = 7 };
    friend constexpr auto EnumNames(RaceType) {
        return std::to_array<std::string_view>(
            {"Circuit", "Sprint", "LapKnockout", "TimeTrial", "SpeedTrap", "Checkpoints", "Elimination", "Drift"});
    }
    enum class RaceState { StartingGrid = 0, Racing = 1, Paused = 2, Complete = 3, KnockedOut = 4, Replay = 5 };
    friend constexpr auto EnumNames(RaceState) {
        return std::to_array<std::string_view>({"StartingGrid", "Racing", "Paused", "Complete", "KnockedOut", "Replay"});
    }
    enum class TimerType { CountUp = 0, CountDown = 1 };
    friend constexpr auto EnumNames(TimerType) { return std::to_array<std::string_view>({"CountUp", "CountDown"}); }
    enum class AISpawnType { Randomized = 0, Order = 1 };
    friend constexpr auto EnumNames(AISpawnType) { return std::to_array<std::string_view>({"Randomized", "Order"}); }
    enum class PlayerSpawnPosition { Randomized = 0, Selected = 1 };
    friend constexpr auto EnumNames(PlayerSpawnPosition) {
        return std::to_array<std::string_view>({"Randomized", "Selected"});
    }
    using AiDifficulty = OpponentControl::AiDifficulty;

    // The race manager of the current scene; absent once its scene is gone.
    static inline engine::Handle<RaceManager> instance;
    // Set by Next just before the menu loads; the level selection advances a level and clears it.
    static inline bool isNext = false;

    AiDifficulty aiDifficulty = AiDifficulty::Custom;  // given to every AI racer at spawn
    RaceType _raceType = RaceType::Circuit;
    RaceState _raceState = RaceState::StartingGrid;
    PlayerSpawnPosition _playerSpawnPosition = PlayerSpawnPosition::Randomized;
    AISpawnType _aiSpawnType = AISpawnType::Randomized;
    TimerType timerType = TimerType::CountUp;  // direction of every racer's lap clock; set per race type
    int totalLaps = 3;              // clamped to 1..1000 at spawn
    int totalRacers = 4;            // player included; clamped to 1..grid slots at spawn
    int playerStartRank = 4;        // the player's grid slot, 1-based, when _playerSpawnPosition is Selected
    int countdownFrom = 3;          // first number of the start countdown
    int currentCountdownTime = 0;   // runtime: the number being counted
    float raceDistance = 0;         // runtime: m, one lap of the route
    float countdownDelay = 3;       // s between the countdown's start and its first step
    float countdownTimer = 1;       // runtime: s left in the current countdown step
    float initialCheckpointTime = 10;  // s on every clock at the start of a Checkpoints race
    float driftTimeLimit = 60;      // s on the clock of a Drift race with timeLimit
    float eliminationTime = 30;     // s between two eliminations
    float eliminationCounter = 0;   // runtime: s until the next elimination
    float ghostAlpha = 0.3f;        // opacity of the time-trial ghost, 0..1
    float goldDriftPoints = 10000;  // drift points for rank 1
    float silverDriftPoints = 5000; // drift points for rank 2
    float bronzeDriftPoints = 1000; // drift points for rank 3
    engine::Handle<engine::GameObject> pathContainer;        // runtime: the route's object
    engine::Handle<engine::GameObject> spawnpointContainer;  // runtime: the grid's parent
    engine::Handle<engine::GameObject> checkpointContainer;  // runtime: the checkpoints' parent
    engine::Handle<engine::GameObject> timeTrialStartPoint;  // where the player starts a TimeTrial
    engine::Handle<engine::GameObject> playerCar;            // template of the player's vehicle
    engine::Handle<engine::GameObject> playerPointer;        // template: minimap marker of the player
    engine::Handle<engine::GameObject> opponentPointer;      // template: minimap marker of an opponent
    engine::Handle<engine::GameObject> racerName;            // template: name tag over an opponent
    engine::Handle<engine::GameObject> activeGhostCar;       // runtime: the ghost now in the scene
    std::vector<engine::Handle<engine::GameObject>> opponentCars;  // templates; used entries are removed unless duplicates are allowed
    std::vector<engine::Handle<engine::GameObject>> spawnpoints;   // runtime: the grid slots in order
    std::vector<RaceRewards> raceRewards;                          // row k pays finishing position k + 1
    std::vector<std::string> opponentNamesList;                    // names for the AI racers, each used once
    std::vector<engine::Handle<Statistics>> eliminationList;       // runtime: racers still in an Elimination race
    std::string opponentNames;                                     // runtime: the loaded "RacerNames" text
    engine::RuntimeOnly<std::istringstream> nameReader;            // runtime: line reader over opponentNames
    std::string playerName = "You";
    engine::AssetRef<const engine::Shader> ghostShader;     // the ghost's shader; "Transparent/Diffuse" when unset
    engine::AssetRef<engine::Material> ghostMaterial;  // replaces every ghost material when useGhostMaterial
    bool startCountdown = false;        // runtime: the countdown is ticking
    bool continueAfterFinish = true;    // a finished racer drives on under AI control instead of stopping
    bool showRacerNames = true;         // name tags over opponents
    bool showRacerPointers = true;      // minimap markers over all racers
    bool showRaceInfoMessages = true;   // short messages: knockouts, final lap, best time, checkpoints
    bool forceWrongwayRespawn = false;  // respawn a racer that keeps going the wrong way
    bool raceStarted = false;           // runtime: the racers are released
    bool raceCompleted = false;         // runtime: the player's race has ended
    bool loadRacePreferences = false;   // run the scene's DataLoader at creation
    bool allowDuplicateRacers = false;  // an opponent template may be spawned more than once
    bool assignAiRacerNames = true;     // name AI racers from opponentNamesList
    bool assignPlayerName = true;       // name the player's racer playerName
    bool enableGhostVehicle = true;     // time-trial ghost
    bool useGhostMaterial = false;      // the ghost uses ghostMaterial
    bool enableReplay = true;           // record the race for replay
    bool autoStartReplay = false;       // play the replay behind the results when the race is over
    bool showStartingGrid = false;      // starting-grid screen before the countdown
    bool timeTrialAutoDrive = true;     // in a TimeTrial the AI drives the player to the start line
    bool penalties = true;              // reserved; nothing reads it
    bool timeLimit = false;             // a Drift race runs against driftTimeLimit

    // nameReader is a reader over runtime text and is not reflected.
    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    // --- lifecycle (race_manager.cpp, race_manager_spawning.cpp, race_countdown.cpp) ---

    // Turns every route node towards the next one and takes raceDistance from the route.
    void ConfigureNodes();
    // Fills the grid; then the starting-grid screen or the countdown.
    void SpawnRacers();
    // otherVal when otherVal < val; else 1 when val < 2; else val.
    static int SetValue(int val, int otherVal);
    // Names, markers and AI difficulty of every racer.
    void SetRacerPreferences();
    // Fills opponentNamesList from the text resource "RacerNames", one name per line.
    void LoadRacerNames();
    // stringValue without any occurrence of toRemove.
    static std::string ReplaceString(std::string_view stringValue, std::string_view toRemove);
    // The start countdown: delay, then countdownFrom .. 1, "GO!" and StartRace.
    engine::Coroutine Countdown(float delay);
    // Releases the racers; starts the replay recording and the music.
    void StartRace();
    // The player's race is over; rank is the player's position.
    void EndRace(int rank);
    engine::Coroutine EndRaceRoutine();
    // Pauses a running race, resumes a paused one.
    void PauseRace();
    void SwitchRaceState(RaceState state);
    // The results screen's next-level action: back to the menu, which starts the next level.
    void Next();

    // --- knockouts and respawn (race_manager_knockouts.cpp) ---

    // Takes racer out of the race: it passes through the others and leaves the ranking;
    // the player sees the fail screen of the race type and is handed to the AI.
    void KnockoutRacer(Statistics& racer);
    // The elimination clock: every eliminationTime s of racing the last racer goes out.
    void CalculateEliminationTime();
    // The last-placed racer still in the race; null when the ranking has none.
    Statistics* GetLastPlace();
    // Finishes the player's race once every opponent is out.
    void AllOpponentsEliminated();
    // Takes player and AI control away; the vehicle coasts.
    void DisableRacerInput(Statistics& racer);
    // Moves every descendant of racer (not racer itself) to the named physics layer.
    void ChangeLayer(engine::GameObject& racer, std::string_view layerName);
    // Puts racer back on node and lets it pass through others for ignoreCollisionTime s;
    // ignored before the race has started.
    void RespawnRacer(Statistics& racer, engine::GameObject& node, float ignoreCollisionTime);
    engine::Coroutine Respawn(engine::Handle<Statistics> racer, engine::Handle<engine::GameObject> node,
                              float ignoreCollisionTime);
    // Clock text "mm:ss:hh" (minutes, seconds, hundredths).
    static std::string FormatTime(float time);

    // --- rewards (race_manager_rewards.cpp) ---

    // Pays the reward row of finishing position pos (1 = first).
    void CalculateRaceRewards(int pos);

    // --- ghost, automatic replay, wheels (race_manager_ghost.cpp) ---

    // Replaces the time-trial ghost with a copy of racer that plays the lap to show.
    void CreateGhostVehicle(engine::GameObject& racer);
    // Makes every renderer in racer's hierarchy translucent (ghostShader, ghostAlpha), or
    // gives it ghostMaterial when useGhostMaterial.
    void ChangeMaterial(engine::GameObject& racer);
    // Plays the replay behind the results screen, when something was recorded.
    void AutoStartReplay();
    // Fits the player's chosen rims (SelectdRim) to the package car the player drives.
    void ChangeWheels();

private:
    // The first-frame adjustments of the configuration to the race type.
    void AdjustToRaceType();
    // A copy of the marker template over racer (a name tag when isNameTag).
    void SpawnMarker(const engine::GameObject& marker, Statistics& racer, bool isNameTag);

    // What a pause interrupted; resuming returns to it.
    RaceState stateBeforePause_ = RaceState::Racing;
    float volumeBeforePause_ = 1;
};

}  // namespace Velrun

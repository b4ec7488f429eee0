#pragma once
// RankManager: the scene's single ranking. Every frame it sorts the racers (by completion,
// or by speed-trap total in a speed-trap race) into racerRanks, leader first; twice a
// second it writes each racer's position into its Statistics.rank (medal ranks by drift
// points in a drift race).
//
// racerRanks holds the racers still in the race first (entries 0 .. currentRacers - 1),
// then the knocked-out ones, each group sorted on its own, so a knocked-out racer never
// takes a place among those still racing. Finished racers keep the order in which they
// finished.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component_memo.h"
#include "engine/core/game_object.h"
#include "game/race/ranker.h"

namespace Velrun {

class ProgressTracker;

class RankManager : public engine::Behaviour {
    ENGINE_COMPONENT(RankManager)
public:
    std::vector<engine::Handle<engine::GameObject>> tutorialObjects;  // the tutorial overlay's objects
    static inline engine::Handle<RankManager> instance;                // the scene's ranking
    std::vector<Ranker> racerRanks = std::vector<Ranker>(100);         // sorted entries, leader first
    std::vector<engine::Handle<ProgressTracker>> racerStats;           // trackers of racers still in, insertion order
    int totalRacers = 0;                                               // all racers found, knocked out included
    int currentRacers = 0;                                             // racers still in (size of racerStats)

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Re-reads the racers: after spawning and after every knockout.
    void RefreshRacerCount();
    // Writes Statistics.rank of the racers still in the race.
    void SetCarRank();
    // The tutorial overlay's close control: time scale 1, overlay hidden.
    void ButtonPressedTut();

private:
    // Trackers of knocked-out racers, in knockout order; they fill the entries after
    // currentRacers. Kept here so that the per-frame pass allocates nothing.
    engine::RuntimeOnly<std::vector<engine::Handle<ProgressTracker>>> knockedOut_;
    // Trackers of finished racers, in finishing order. Their equal completions (100) are
    // told apart by it, not by the rank last written, which can be half a second old:
    // two racers crossing the line within that time would otherwise swap places.
    engine::RuntimeOnly<std::vector<engine::Handle<ProgressTracker>>> finished_;
    // Per ranking entry, the tracker of the racer it shows: entries keep their racers
    // from frame to frame, so the racer's components are walked only when that changes.
    engine::RuntimeOnly<std::vector<engine::ComponentMemo<ProgressTracker>>> trackerOf_;

    void NoteFinishes();
};

}  // namespace Velrun

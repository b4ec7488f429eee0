/*
 * Turns race progress into positions in a loop: the rank that SetCarRank writes comes back in
 * Update as the tie-break of the next sort. RefreshRacerCount builds the two tracker lists and the
 * counts that the other methods rely on, so it has to run whenever racers appear or are knocked
 * out. Within a frame, finishes are noted before the entries are refilled, because they are read
 * from last frame's order.
 */
#include "game/race/rank_manager.h"

#include <algorithm>
#include <span>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/race/drift_point_controller.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"

namespace Velrun {

namespace {

// Position keys lose a ten-thousandth per place, so equal completions keep last
// ranking's order; far below the two decimals that completion keeps.
constexpr float kRankTieBreak = 10000;

// Without a race manager the answer is false, and the ranking goes by completion.
bool SpeedTrapRace() {
    const RaceManager* race = RaceManager::instance.Get();
    return race != nullptr && race->_raceType == RaceManager::RaceType::SpeedTrap;
}

// Ascending, then reversed: leader first.
void SortLeaderFirst(std::span<Ranker> entries, bool bySpeedRecord) {
    // std::sort needs a strict "less than", so only a negative result counts. It may also reorder
    // equal entries, which is why the completion keys carry a tie-break.
    std::sort(entries.begin(), entries.end(), [bySpeedRecord](const Ranker& x, const Ranker& y) {
        return Ranker::Compare(x, y, bySpeedRecord) < 0;
    });
    std::reverse(entries.begin(), entries.end());
}

// place: the racer's finishing position (1 = first) once it has finished, else its rank.
void Fill(Ranker& entry, const ProgressTracker& tracker, int place) {
    entry.racer = &tracker.gameObject();
    const Statistics* stats = tracker._statistics.Get();
    // Two finishers at 100 in places 1 and 2 get 99.9999 and 99.9998, so the first one stays ahead
    // after the sort.
    entry.raceCompletion = tracker.raceCompletion - static_cast<float>(place) / kRankTieBreak;
    entry.speedRecord = stats != nullptr ? stats->speedRecord : 0;
}

}  // namespace

// The private tracker lists are not visited; they are filled while the race runs.
void RankManager::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "tutorialObjects", tutorialObjects);
    engine::Field(v, "racerRanks", racerRanks);
    engine::Field(v, "racerStats", racerStats);
    engine::Field(v, "totalRacers", totalRacers);
    engine::Field(v, "currentRacers", currentRacers);
}

void RankManager::Awake() { instance = this; }

// The first ranking comes after 0.1 s and then one every 0.5 s, so Statistics.rank can lag behind
// the sorted entries by that much.
void RankManager::Start() { InvokeRepeating("SetCarRank", [this] { SetCarRank(); }, 0.1f, 0.5f); }

// Updates the lists in place instead of rebuilding them: racers already listed keep their
// position, new ones go to the end, and a knocked-out racer moves from one list to the other.
void RankManager::RefreshRacerCount() {
    const std::vector<Statistics*> racers = engine::FindObjectsOfType<Statistics>();
    // Every Statistics found is counted, even one without a tracker, so the total can exceed the
    // two lists together.
    totalRacers = static_cast<int>(racers.size());

    auto& out = *knockedOut_;
    // Racers whose object is gone (a ghost copy stripped of its statistics) leave both lists.
    std::erase_if(racerStats, [](const engine::Handle<ProgressTracker>& h) { return !h || !h->_statistics; });
    std::erase_if(out, [](const engine::Handle<ProgressTracker>& h) { return !h || !h->_statistics; });

    for (Statistics* stats : racers) {
        ProgressTracker* tracker = stats->GetComponent<ProgressTracker>();
        if (tracker == nullptr) {
            engine::Log::Warning("racer '" + stats->gameObject().name +
                                 "' has no ProgressTracker and is left out of the ranking; add one beside its Statistics");
            continue;
        }
        const engine::Handle<ProgressTracker> handle(tracker);
        const bool listed = std::find(racerStats.begin(), racerStats.end(), handle) != racerStats.end();
        // Both lists are searched before a change, so calling this again without a new knockout
        // adds no duplicates.
        if (stats->knockedOut) {
            if (listed) std::erase(racerStats, handle);
            if (std::find(out.begin(), out.end(), handle) == out.end()) out.push_back(handle);
        } else if (!listed) {
            racerStats.push_back(handle);
        }
    }

    // One entry per racer found. Added entries are blank until the next Update fills them.
    racerRanks.resize(static_cast<std::size_t>(totalRacers));
    currentRacers = static_cast<int>(racerStats.size());
}

// Racers that finished since the last frame join the finishing order; those finishing
// in the same frame in last frame's ranking order.
void RankManager::NoteFinishes() {
    auto& finished = *finished_;
    // The smaller of the two sizes is used because currentRacers and racerRanks are both public
    // and reflected, and can differ before the first refresh.
    const std::size_t active = std::min(static_cast<std::size_t>(currentRacers), racerRanks.size());
    auto& trackerOf = *trackerOf_;
    // The memo list only grows, so a smaller field does not throw away the memos that are still in
    // use.
    if (trackerOf.size() < active) trackerOf.resize(active);
    for (std::size_t k = 0; k < active; ++k) {
        engine::GameObject* racer = racerRanks[k].racer.Get();
        ProgressTracker* tracker = racer != nullptr ? trackerOf[k].Get(*racer) : nullptr;
        const Statistics* stats = tracker != nullptr ? tracker->_statistics.Get() : nullptr;
        if (stats == nullptr || !stats->finishedRace || stats->knockedOut) continue;
        const engine::Handle<ProgressTracker> handle(tracker);
        // A tracker joins once and is not removed by this class, so its index plus one stays its
        // finishing place.
        if (std::find(finished.begin(), finished.end(), handle) == finished.end()) finished.push_back(handle);
    }
}

void RankManager::Update() {
    NoteFinishes();
    const auto& finished = *finished_;
    // A finished racer's place is its index in the finishing order plus one, so the third to
    // finish gets 3. A racer still driving gets the rank last written, and 0 if its statistics are
    // gone.
    const auto placeOf = [&](const ProgressTracker& tracker) {
        const auto at = std::find_if(finished.begin(), finished.end(),
                                     [&](const engine::Handle<ProgressTracker>& h) { return h.Get() == &tracker; });
        if (at != finished.end()) return static_cast<int>(at - finished.begin()) + 1;
        const Statistics* stats = tracker._statistics.Get();
        return stats != nullptr ? stats->rank : 0;
    };
    const std::size_t active = std::min(static_cast<std::size_t>(currentRacers), racerRanks.size());
    // Entries are refilled in insertion order each frame, which discards the sorted order. Last
    // ranking's order survives only through the place passed to Fill.
    for (std::size_t k = 0; k < active && k < racerStats.size(); ++k)
        if (const ProgressTracker* tracker = racerStats[k].Get()) Fill(racerRanks[k], *tracker, placeOf(*tracker));

    const auto& out = *knockedOut_;
    // Knocked-out racers are written behind the active ones. With 6 racers and 2 of them out,
    // entries 0 to 3 are active and end moves from 4 to 6.
    std::size_t end = active;
    for (std::size_t j = 0; j < out.size() && end < racerRanks.size(); ++j)
        if (const ProgressTracker* tracker = out[j].Get()) Fill(racerRanks[end++], *tracker, placeOf(*tracker));

    const bool bySpeedRecord = SpeedTrapRace();
    const std::span<Ranker> entries(racerRanks);
    // Each group is sorted as its own span, so a knocked-out racer with a high completion cannot
    // move into the active part.
    SortLeaderFirst(entries.first(active), bySpeedRecord);
    SortLeaderFirst(entries.subspan(active, end - active), bySpeedRecord);
}

// Relies on the order left by the last Update: entry 0 becomes rank 1. In a drift race the order
// is ignored and several racers can hold the same rank.
void RankManager::SetCarRank() {
    const RaceManager* race = RaceManager::instance.Get();
    const bool drift = race != nullptr && race->_raceType == RaceManager::RaceType::Drift;
    const std::size_t active = std::min(static_cast<std::size_t>(currentRacers), racerRanks.size());
    for (std::size_t k = 0; k < active; ++k) {
        engine::GameObject* racer = racerRanks[k].racer.Get();
        Statistics* stats = racer != nullptr ? racer->GetComponent<Statistics>() : nullptr;
        if (stats == nullptr) continue;
        if (!drift) {
            stats->rank = static_cast<int>(k) + 1;
            continue;
        }
        const DriftPointController* drifting = racer->GetComponent<DriftPointController>();
        const float points = drifting != nullptr ? drifting->totalDriftPoints : 0;
        // Tested from the highest threshold down, and reaching one exactly is enough. With
        // thresholds of 3000, 2000 and 1000, a score of 2500 gives rank 2 and 999 gives rank 4.
        if (points >= race->goldDriftPoints)
            stats->rank = 1;
        else if (points >= race->silverDriftPoints)
            stats->rank = 2;
        else if (points >= race->bronzeDriftPoints)
            stats->rank = 3;
        else
            stats->rank = 4;
    }
}

void RankManager::ButtonPressedTut() {
    engine::Time::SetTimeScale(1);
    for (const auto& h : tutorialObjects)
        if (engine::GameObject* go = h.Get()) go->SetActive(false);
}

}  // namespace Velrun

// Every race type run start to finish on a shipped circuit, as the headless race command
// runs it (the AI drives every vehicle, the player's too), checking the race's invariants
// rather than its times: after every frame no position or speed is NaN and the ranking
// holds exactly the racers still in the race ahead of those out; at the end the results
// rank finished racers first in the order they finished, laps and times agree, the
// player's end ran EndRace once, and each race type ended the way its rules say.
//
// Whole laps are cheap in a release build (a few seconds a race). Under the sanitizers the
// same races run for a short stretch only, with the per-frame checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_asset_loaders.h"
#include "game/app/headless_race.h"
#include "game/app/register_game_components.h"
#include "game/race/drift_point_controller.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/statistics.h"
#include "game/race/time_trial_config.h"
#include "game/ui/race_ui.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;

#ifdef VELRUN_SANITIZE
constexpr bool kWholeRaces = false;
#else
constexpr bool kWholeRaces = true;
#endif
// Simulated seconds of a race under the sanitizers: the countdown and the first seconds of racing.
constexpr float kShortStretch = 20;
// Simulated seconds within which every race below ends (they take 1 to 4 minutes).
constexpr float kTimeLimit = 900;
constexpr float kTimeTolerance = 0.05f;  // s: clocks and lap times are sums of frame times

bool IsNaN(engine::Vec3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// Watches the race after every frame.
class RaceObserver {
public:
    void AfterFrame() {
        const RaceManager* race = RaceManager::instance.Get();
        const RankManager* ranking = RankManager::instance.Get();
        if (race == nullptr || ranking == nullptr) return;
        if (racers_.empty())
            for (Statistics* s : engine::FindObjectsOfType<Statistics>()) racers_.emplace_back(s);
        if (race->raceStarted) raceClock_ += engine::Time::deltaTime();

        for (const engine::Handle<Statistics>& h : racers_) {
            const Statistics* s = h.Get();
            if (s == nullptr) continue;
            const engine::Rigidbody* body = s->GetComponent<engine::Rigidbody>();
            const ProgressTracker* tracker = s->GetComponent<ProgressTracker>();
            if (IsNaN(s->transform().position()) || (body != nullptr && IsNaN(body->velocity())) ||
                (tracker != nullptr && std::isnan(tracker->progressDistance)))
                ++nanFrames;
            const std::string& name = s->racerDetails.racerName;
            if (s->knockedOut && std::find(knockedOut.begin(), knockedOut.end(), name) == knockedOut.end()) {
                knockedOut.push_back(name);
                knockoutTimes.push_back(raceClock_);
                if (race->_raceType == RaceType::Checkpoints && s->lapTimeCounter > 0) timedOutWithTimeLeft.push_back(name);
            }
        }
        NoteFinishes(*race, *ranking);
        CheckRankingHoldsTheRacersStillIn(*ranking);
    }

    std::vector<std::string> finishingOrder;
    std::vector<std::string> knockedOut;  // in the order they went out
    std::vector<float> knockoutTimes;     // s of racing at each knockout
    std::vector<std::string> timedOutWithTimeLeft;
    std::vector<std::string> rankingFaults;
    long nanFrames = 0;

private:
    // Finishers of one frame in the ranking's order, as the ranking is meant to keep them.
    void NoteFinishes(const RaceManager& race, const RankManager& ranking) {
        for (const Ranker& entry : ranking.racerRanks) {
            const engine::GameObject* go = entry.racer.Get();
            const Statistics* s = go != nullptr ? go->GetComponent<Statistics>() : nullptr;
            if (s == nullptr || s->knockedOut) continue;
            const bool done = s->finishedRace || (s->infiniteLaps && s->lap - 1 >= race.totalLaps);
            const std::string& name = s->racerDetails.racerName;
            if (done && std::find(finishingOrder.begin(), finishingOrder.end(), name) == finishingOrder.end())
                finishingOrder.push_back(name);
        }
    }

    // A knockout takes effect in the ranking's next sort, so frames in which the count
    // of racers still in changed are not judged.
    void CheckRankingHoldsTheRacersStillIn(const RankManager& ranking) {
        const int current = ranking.currentRacers;
        if (current == lastCurrent_) {
            for (std::size_t k = 0; k < ranking.racerRanks.size(); ++k) {
                const engine::GameObject* go = ranking.racerRanks[k].racer.Get();
                const Statistics* s = go != nullptr ? go->GetComponent<Statistics>() : nullptr;
                if (s == nullptr) continue;
                const bool inFront = k < static_cast<std::size_t>(current);
                if (inFront == s->knockedOut)
                    rankingFaults.push_back(s->racerDetails.racerName + (s->knockedOut ? " out but ranked among those in"
                                                                                        : " in but ranked among those out"));
            }
        }
        lastCurrent_ = current;
    }

    std::vector<engine::Handle<Statistics>> racers_;
    float raceClock_ = 0;
    int lastCurrent_ = -1;
};

struct RaceCase {
    RaceType type;
    const char* vehicle;  // "" = the default
    int laps;             // 0 = the scene's (or the race type's own)
    int opponents;        // -1 = the scene's
    long seed;
};

std::string Describe(const RaceCase& c) { return std::string(engine::EnumName(c.type)); }

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << Describe(c) << " race, vehicle '" << c.vehicle << "', laps " << c.laps << ", opponents " << c.opponents << ", seed " << c.seed;
}

class WholeRace : public ::testing::TestWithParam<RaceCase> {
protected:
    void SetUp() override {
        engine::RegisterEngineComponents();
        engine::RegisterAudioClipLoader();
        engine::RegisterRenderAssetLoaders();
        RegisterGameComponents();
        engine::Audio::Initialise("null");
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        ASSERT_TRUE(engine::SceneManager::Initialise(world, engine::Resources::ContentRoot()));
    }

    // Runs the case's race; false if it could not be run.
    bool Run(const RaceCase& c) {
        engine::SeedGlobalRandom(static_cast<uint64_t>(c.seed));
        options.scene = "HarbourLoop";
        options.seed = c.seed;
        options.race.raceType = std::string(engine::EnumName(c.type));
        options.race.vehicle = c.vehicle;
        if (c.laps > 0) options.race.laps = c.laps;
        if (c.opponents >= 0) options.race.opponents = c.opponents;
        options.race.maxSeconds = kWholeRaces ? kTimeLimit : kShortStretch;

        race.beforeFirstFrame = [this] {
            engine::Scene& scene = world.activeScene();
            scene.BeginBatch();
            hud = &scene.CreateGameObject("HUD").AddComponent<RaceUI>();
            scene.EndBatch();
        };
        race.afterFrame = [this] { observer.AfterFrame(); };
        std::string error;
        const bool ran = race.Run(world, options, error);
        EXPECT_TRUE(ran) << error;
        return ran;
    }

    const RacerResult* Player() const {
        for (const RacerResult& r : race.results().racers)
            if (r.name == "You") return &r;
        return nullptr;
    }

    Statistics* StatsOf(const std::string& name) const {
        for (Statistics* s : engine::FindObjectsOfType<Statistics>())
            if (s->racerDetails.racerName == name) return s;
        return nullptr;
    }

    engine::World world;
    LaunchOptions options;
    HeadlessRace race;
    RaceObserver observer;
    engine::Handle<RaceUI> hud;
};

TEST_P(WholeRace, EndsTheWayItsRulesSay) {
    const RaceCase& c = GetParam();
    ASSERT_TRUE(Run(c));
    EXPECT_EQ(observer.nanFrames, 0) << "frames with a NaN position, speed or progress";
    EXPECT_TRUE(observer.rankingFaults.empty()) << observer.rankingFaults.front();
    if (!kWholeRaces) return;

    const RaceResults& results = race.results();
    const RaceManager& manager = *RaceManager::instance;
    ASSERT_TRUE(race.reachedEnd()) << FormatResultsTable(results);
    ASSERT_FALSE(results.racers.empty());
    const std::string table = FormatResultsTable(results);
    const bool countUp = manager.timerType == RaceManager::TimerType::CountUp;

    // Ranks 1..n; finished racers first, in the order they finished (a speed-trap race
    // ranks them by their speed-trap totals); racers still going ahead of those out.
    std::vector<std::string> finishers;
    for (std::size_t k = 0; k < results.racers.size(); ++k) {
        const RacerResult& r = results.racers[k];
        EXPECT_EQ(r.rank, static_cast<int>(k) + 1) << table;
        if (r.knockedOut) { EXPECT_FALSE(r.finished) << table; }
        if (!r.finished) continue;
        EXPECT_EQ(finishers.size(), k) << r.name << " finished but is ranked behind racers who did not\n" << table;
        finishers.push_back(r.name);
    }
    for (std::size_t k = 0; k + 1 < results.racers.size(); ++k)
        if (results.racers[k].knockedOut) { EXPECT_TRUE(results.racers[k + 1].knockedOut) << "a racer out ranks above one still in\n" << table; }
    if (c.type == RaceType::SpeedTrap) {
        for (std::size_t k = 0; k + 1 < finishers.size(); ++k)
            EXPECT_GE(StatsOf(finishers[k])->speedRecord, StatsOf(finishers[k + 1])->speedRecord) << table;
    } else {
        EXPECT_EQ(finishers, observer.finishingOrder) << table;
        // The race's own ranking keeps them in that order too.
        std::vector<std::string> ranked;
        for (const Ranker& entry : RankManager::instance->racerRanks)
            if (const engine::GameObject* go = entry.racer.Get())
                if (const Statistics* s = go->GetComponent<Statistics>();
                    s != nullptr && std::find(finishers.begin(), finishers.end(), s->racerDetails.racerName) != finishers.end())
                    ranked.push_back(s->racerDetails.racerName);
        EXPECT_EQ(ranked, finishers) << table;
    }

    // Laps and times.
    for (const RacerResult& r : results.racers) {
        const Statistics& s = *StatsOf(r.name);
        EXPECT_EQ(r.lapsCompleted, s.lap - 1);
        EXPECT_GE(r.totalTime, 0);
        if (r.finished && !s.infiniteLaps) { EXPECT_EQ(r.lapsCompleted, manager.totalLaps) << r.name << "\n" << table; }
        if (r.finished && s.infiniteLaps) { EXPECT_GE(r.lapsCompleted, manager.totalLaps) << r.name << "\n" << table; }
        if (!r.finished && !s.infiniteLaps) { EXPECT_LT(r.lapsCompleted, manager.totalLaps) << r.name << "\n" << table; }
        if (countUp && r.lapsCompleted > 0) {
            ASSERT_TRUE(r.bestLap.has_value()) << r.name;
            EXPECT_GT(*r.bestLap, 0);
            // The best lap is no slower than the average lap.
            EXPECT_LE(*r.bestLap * static_cast<float>(r.lapsCompleted), r.totalTime + kTimeTolerance) << r.name << "\n" << table;
        }
        if (countUp && r.lapsCompleted == 0) { EXPECT_FALSE(r.bestLap.has_value()) << r.name; }
    }

    // The player's end ran EndRace, once, unless the player went out.
    const RacerResult* player = Player();
    ASSERT_NE(player, nullptr) << table;
    const auto endRaces = std::count(hud->calls.begin(), hud->calls.end(), "SetFinishedText");
    const bool endedByFinishing = player->finished && !StatsOf("You")->infiniteLaps;
    EXPECT_EQ(endRaces, endedByFinishing ? 1 : 0) << table;
    EXPECT_EQ(manager.raceCompleted, endedByFinishing);

    // Racers that are out in the end went out during the race, and are listed out.
    std::vector<std::string> out;
    for (const RacerResult& r : results.racers)
        if (r.knockedOut) out.push_back(r.name);
    std::vector<std::string> seenOut = observer.knockedOut;
    std::sort(out.begin(), out.end());
    std::sort(seenOut.begin(), seenOut.end());
    EXPECT_EQ(out, seenOut);

    const std::size_t n = results.racers.size();
    switch (c.type) {
        case RaceType::Circuit:
        case RaceType::Sprint:
        case RaceType::SpeedTrap:
            EXPECT_EQ(finishers.size(), n) << "everyone finishes\n" << table;
            if (c.type == RaceType::Sprint) { EXPECT_EQ(manager.totalLaps, 1); }
            if (c.type == RaceType::SpeedTrap) {
                float best = 0;
                for (const RacerResult& r : results.racers) best = std::max(best, StatsOf(r.name)->speedRecord);
                EXPECT_GT(best, 0) << "the speed traps counted";
            }
            break;
        case RaceType::LapKnockout:
            // One knockout per lap, the survivor first.
            EXPECT_EQ(manager.totalLaps, static_cast<int>(n) - 1);
            EXPECT_EQ(observer.knockedOut.size(), n - 1) << table;
            EXPECT_TRUE(results.racers.front().finished) << table;
            break;
        case RaceType::Elimination: {
            // The last racer goes every eliminationTime seconds until one is left.
            ASSERT_FALSE(observer.knockoutTimes.empty()) << table;
            EXPECT_EQ(observer.knockedOut.size(), n - 1) << table;
            const float period = manager.eliminationTime;
            for (std::size_t k = 0; k < observer.knockoutTimes.size(); ++k)
                EXPECT_NEAR(observer.knockoutTimes[k], period * static_cast<float>(k + 1), 2 * engine::Time::deltaTime() + kTimeTolerance)
                    << "elimination " << k + 1;
            break;
        }
        case RaceType::Checkpoints: {
            // Racers go out only when their clock has run out; the checkpoints add time.
            EXPECT_TRUE(observer.timedOutWithTimeLeft.empty()) << observer.timedOutWithTimeLeft.front();
            int bonuses = 0;
            for (const RacerResult& r : results.racers) bonuses += StatsOf(r.name)->checkpoint;
            EXPECT_GT(bonuses, 0) << table;
            for (const RacerResult& r : results.racers)
                if (r.knockedOut) { EXPECT_EQ(StatusOf(r, results.raceType), "timed out"); }
            break;
        }
        case RaceType::TimeTrial: {
            // The flying start ran and went; the clock started at the line, so the laps
            // asked for took at least as long as their best.
            const Statistics& you = *StatsOf("You");
            EXPECT_EQ(you.GetComponent<TimeTrialConfig>(), nullptr);
            EXPECT_TRUE(you.infiniteLaps);
            EXPECT_GE(player->lapsCompleted, manager.totalLaps);
            ASSERT_TRUE(player->bestLap.has_value());
            EXPECT_GE(you.totalTimeCounter + kTimeTolerance, *player->bestLap * static_cast<float>(player->lapsCompleted));
            break;
        }
        case RaceType::Drift: {
            // Alone, scored by drifting, ranked by medal. The drift under way at the
            // finish is banked, and the rank written, within the next half second.
            EXPECT_EQ(n, 1u);
            for (int frame = 0; frame < 60; ++frame) world.Tick(options.frameTime);
            const Statistics& you = *StatsOf("You");
            const DriftPointController* drift = you.GetComponent<DriftPointController>();
            ASSERT_NE(drift, nullptr);
            EXPECT_GE(drift->totalDriftPoints, 0);
            const float p = drift->totalDriftPoints;
            const int medal = p >= manager.goldDriftPoints ? 1 : p >= manager.silverDriftPoints ? 2 : p >= manager.bronzeDriftPoints ? 3 : 4;
            EXPECT_EQ(you.rank, medal) << p << " drift points";
            break;
        }
    }
}

// HarbourLoop, the short circuit: one or two laps, a small field.
INSTANTIATE_TEST_SUITE_P(EveryRaceType, WholeRace,
                         ::testing::Values(RaceCase{RaceType::Circuit, "", 2, 3, 3},
                                           RaceCase{RaceType::Sprint, "", 0, 3, 3},
                                           RaceCase{RaceType::LapKnockout, "", 0, 2, 3},
                                           RaceCase{RaceType::TimeTrial, "", 2, -1, 3},
                                           RaceCase{RaceType::SpeedTrap, "", 1, 3, 3},
                                           RaceCase{RaceType::Checkpoints, "", 2, 3, 3},
                                           RaceCase{RaceType::Elimination, "", 0, 3, 3},
                                           RaceCase{RaceType::Drift, "SolanoGT", 1, -1, 3}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return Describe(info.param); });

}  // namespace
}  // namespace Velrun::test

#include "game/app/headless_race.h"

#include "game/app/race_scene_start.h"

#include <algorithm>
#include <cstdio>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/project_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/renderer.h"
#include "game/control/opponent_control.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "velrun: %s\n", message.c_str()); }

bool IsPlayer(const Statistics& s) { return s.CompareTag("Player"); }

// One racer as the job follows it. Respawns are seen as the racer's parts moving to the
// pass-through layer while it is still in the race.
struct TrackedRacer {
    engine::Handle<Statistics> stats;
    bool passingThrough = false;
    int respawns = 0;
    int finishOrder = -1;  // 0 = first to finish; -1 = not finished
};

class RaceWatch {
public:
    explicit RaceWatch(int ignoreLayer) : ignoreLayer_(ignoreLayer) {}

    // After every frame: finds the racers once spawned, keeps the AI on the player's
    // vehicle, notes finishes and respawns. True once the race has reached its end.
    bool AfterFrame() {
        if (racers_.empty()) FindRacers();
        const RaceManager* race = RaceManager::instance.Get();
        if (race == nullptr || racers_.empty()) return false;
        NoteFinishes(*race);
        bool playerDone = false;
        bool othersDone = true;
        for (TrackedRacer& r : racers_) {
            Statistics* s = r.stats.Get();
            if (s == nullptr) continue;
            CountRespawn(r, *s);
            if (IsPlayer(*s)) {
                KeepAIDriving(*s);
                playerDone = race->raceCompleted || s->knockedOut || Finished(*race, *s);
            } else if (race->_raceType != RaceManager::RaceType::TimeTrial && !Finished(*race, *s) && !s->knockedOut &&
                       !LastOneStanding(*race)) {
                othersDone = false;
            }
        }
        return race->raceStarted && playerDone && othersDone;
    }

    bool spawnedAny() const { return !racers_.empty(); }

    // Finished racers in finishing order (by speedRecord in a speed-trap race, which is
    // ranked by it), then the rest in the race's ranking.
    std::vector<RacerResult> Results(const RaceManager& race) const {
        std::vector<const TrackedRacer*> finished;
        for (const TrackedRacer& r : racers_)
            if (r.finishOrder >= 0 && r.stats) finished.push_back(&r);
        if (race._raceType == RaceManager::RaceType::SpeedTrap) {
            std::stable_sort(finished.begin(), finished.end(), [](const TrackedRacer* a, const TrackedRacer* b) {
                if (a->stats->speedRecord != b->stats->speedRecord) return a->stats->speedRecord > b->stats->speedRecord;
                return a->finishOrder < b->finishOrder;
            });
        } else {
            std::sort(finished.begin(), finished.end(),
                      [](const TrackedRacer* a, const TrackedRacer* b) { return a->finishOrder < b->finishOrder; });
        }
        std::vector<const TrackedRacer*> order = finished;
        for (std::size_t k : InRankingOrder())
            if (racers_[k].finishOrder < 0) order.push_back(&racers_[k]);

        std::vector<RacerResult> out;
        for (const TrackedRacer* r : order) {
            const Statistics& s = *r->stats;
            RacerResult res;
            res.rank = static_cast<int>(out.size()) + 1;
            res.name = s.racerDetails.racerName.empty() ? s.gameObject().name : s.racerDetails.racerName;
            res.vehicle = s.racerDetails.vehicleName.empty() ? s.gameObject().name : s.racerDetails.vehicleName;
            res.finished = r->finishOrder >= 0;
            res.knockedOut = s.knockedOut;
            res.totalTime = s.totalTimeCounter;
            if (s.bestLapCounter > 0) res.bestLap = s.bestLapCounter;
            res.lapsCompleted = std::max(0, s.lap - 1);
            res.respawns = r->respawns;
            out.push_back(std::move(res));
        }
        return out;
    }

private:
    void FindRacers() {
        for (Statistics* s : engine::FindObjectsOfType<Statistics>()) racers_.push_back({engine::Handle<Statistics>(s)});
        // Creation order, so that the list never depends on memory layout.
        std::sort(racers_.begin(), racers_.end(),
                  [](const TrackedRacer& a, const TrackedRacer& b) { return a.stats->Serial() < b.stats->Serial(); });
    }

    // A time trial's laps never end it: for the command its racers are done after the
    // laps asked for.
    static bool Finished(const RaceManager& race, const Statistics& s) {
        if (s.knockedOut) return false;
        if (s.finishedRace) return true;
        return s.infiniteLaps && s.lap - 1 >= race.totalLaps;
    }

    // In an elimination race the last racer in is never eliminated and, once the player
    // has gone, never finished by anyone: it has won what was left of the race.
    static bool LastOneStanding(const RaceManager& race) {
        const RankManager* ranking = RankManager::instance.Get();
        return race._raceType == RaceManager::RaceType::Elimination && ranking != nullptr && ranking->currentRacers <= 1;
    }

    // Indices of the tracked racers in the ranking's order (those still in, then those
    // out), then any the ranking does not hold, in creation order.
    std::vector<std::size_t> InRankingOrder() const {
        std::vector<std::size_t> order;
        const auto add = [&](std::size_t k) {
            if (racers_[k].stats && std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
        };
        if (const RankManager* ranking = RankManager::instance.Get())
            for (const Ranker& entry : ranking->racerRanks)
                if (const engine::GameObject* go = entry.racer.Get())
                    for (std::size_t k = 0; k < racers_.size(); ++k)
                        if (racers_[k].stats && &racers_[k].stats->gameObject() == go) add(k);
        for (std::size_t k = 0; k < racers_.size(); ++k) add(k);
        return order;
    }

    // Racers that finish in the same frame keep the ranking's order among themselves.
    void NoteFinishes(const RaceManager& race) {
        // Most frames nobody has just finished, and the order is not needed.
        const bool any = std::any_of(racers_.begin(), racers_.end(), [&](const TrackedRacer& r) {
            return r.finishOrder < 0 && r.stats && Finished(race, *r.stats);
        });
        if (!any) return;
        for (std::size_t k : InRankingOrder()) {
            TrackedRacer& r = racers_[k];
            if (r.finishOrder < 0 && Finished(race, *r.stats)) r.finishOrder = finishes_++;
        }
    }

    // The player's vehicle is driven by the AI for the whole race, at the opponents'
    // difficulty; a race type that hands it back to the player (the time trial's start)
    // gets it taken over again.
    static void KeepAIDriving(Statistics& player) {
        const RaceManager& race = *RaceManager::instance;
        if (player.finishedRace && !race.continueAfterFinish) return;  // stopped on purpose
        const OpponentControl* ai = player.GetComponent<OpponentControl>();
        if (ai != nullptr && ai->enabled()) return;
        const bool added = ai == nullptr;
        player.AIMode();
        // A driver added now applies its difficulty on its first frame.
        if (OpponentControl* driver = player.GetComponent<OpponentControl>();
            added && driver != nullptr && race.aiDifficulty != OpponentControl::AiDifficulty::Custom)
            driver->difficulty = race.aiDifficulty;
    }

    void CountRespawn(TrackedRacer& r, const Statistics& s) const {
        const engine::Transform& t = s.transform();
        const bool passing = t.childCount() > 0 && t.GetChild(0)->gameObject().layer() == ignoreLayer_;
        if (passing && !r.passingThrough && !s.knockedOut) ++r.respawns;
        r.passingThrough = passing;
    }

    int ignoreLayer_;
    int finishes_ = 0;
    std::vector<TrackedRacer> racers_;
};

}  // namespace

bool HeadlessRace::Run(engine::World& world, const LaunchOptions& options, std::string& error) {
    // Nothing is drawn here: the track builds no drawn-only meshes. Restored on the way
    // out, for a windowed run (or test) that comes after.
    struct NeverDraws {
        bool before = engine::Renderer::neverDraws();
        NeverDraws() { engine::Renderer::SetNeverDraws(true); }
        ~NeverDraws() { engine::Renderer::SetNeverDraws(before); }
    } neverDraws;
    std::string scene;
    if (!StartRaceScene(options, scene, error)) return false;
    // The track's collision shapes are part of loading, not of the race.
    engine::PhysicsWorld::Of(world.activeScene()).Prepare();
    if (beforeFirstFrame) beforeFirstFrame();

    RaceWatch watch(world.settings.NameToLayer("IgnoreCollision"));
    engine::HeadlessRun headless;
    headless.seconds = options.race.maxSeconds;
    headless.frameTime = options.frameTime;
    bool noRacers = false;
    headless.finished = [&] {
        const bool done = watch.AfterFrame();
        if (afterFrame) afterFrame();
        // Racers spawn on the race manager's first frame; none then means none at all.
        noRacers = !watch.spawnedAny();
        return done || noRacers;
    };
    summary_ = engine::RunHeadless(world, headless);
    if (noRacers) {
        error = "scene '" + scene + "' spawned no racers (see the log above)";
        return false;
    }

    const RaceManager& race = *RaceManager::instance;
    results_.raceType = std::string(engine::EnumName(race._raceType));
    results_.scene = scene;
    results_.laps = race.totalLaps;
    results_.seed = options.seed;
    results_.simulatedSeconds = summary_.simulatedSeconds;
    results_.wallSeconds = summary_.wallSeconds;
    results_.racers = watch.Results(race);
    return true;
}

int RunHeadlessRace(engine::World& world, const LaunchOptions& options) {
    HeadlessRace race;
    std::string error;
    if (!race.Run(world, options, error)) {
        Fail(error);
        return 2;
    }
    const std::string text = options.race.json ? FormatResultsJson(race.results()) : FormatResultsTable(race.results());
    std::fputs(text.c_str(), stdout);
    if (!race.reachedEnd() && !options.race.json)
        std::printf("time limit of %.0f simulated seconds ran out before the race ended\n", options.race.maxSeconds);
    return race.reachedEnd() ? 0 : 1;
}

}  // namespace Velrun

#include "game/app/headless_race.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/core/project_settings.h"
#include "engine/math/random.h"
#include "engine/platform/headless_runner.h"
#include "engine/prefs/preference_store.h"
#include "game/app/race_results.h"
#include "game/control/opponent_control.h"
#include "game/race/race_manager.h"
#include "game/race/rank_manager.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

constexpr std::string_view kDefaultTrack = "SunvaleRing";
constexpr std::string_view kVehicleFolder = "PlayerVehicles";

void Fail(const std::string& message) { std::fprintf(stderr, "velrun: %s\n", message.c_str()); }

std::string JoinList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The track a race runs on when none is named: the default circuit when the build has
// it, else the first scene after the menu.
std::string DefaultTrack() {
    if (engine::SceneManager::BuildIndexOf(kDefaultTrack) >= 0) return std::string(kDefaultTrack);
    return engine::SceneManager::SceneNameByIndex(2);
}

// Vehicle template names under PlayerVehicles/ ("Kestrel125", ...), sorted.
std::vector<std::string> VehicleNames() {
    std::vector<std::string> names;
    for (const std::string& path : engine::Resources::ListPrefabs(kVehicleFolder))
        names.push_back(path.substr(kVehicleFolder.size() + 1));
    return names;
}

// What the menu's Play stores before it loads the race scene. Keys it would fill from
// the track record are left out when not asked for, so the scene's values apply.
bool WriteRacePreferences(const RaceChoice& race, std::string& error) {
    const std::vector<std::string> vehicles = VehicleNames();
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

// One racer as the job follows it: respawns are seen as the racer's parts moving to
// the pass-through layer while it is still in the race.
struct TrackedRacer {
    engine::Handle<Statistics> stats;
    bool passingThrough = false;
    int respawns = 0;
};

class RaceWatch {
public:
    explicit RaceWatch(int ignoreLayer) : ignoreLayer_(ignoreLayer) {}

    // After every frame: finds the racers once spawned, keeps the AI on the player's
    // vehicle, counts respawns. True once every racer has finished or is out.
    bool AfterFrame() {
        if (racers_.empty()) FindRacers();
        bool allDone = !racers_.empty();
        for (TrackedRacer& r : racers_) {
            Statistics* s = r.stats.Get();
            if (s == nullptr) continue;
            if (s->gameObject().CompareTag("Player")) KeepAIDriving(*s);
            CountRespawn(r, *s);
            if (!s->finishedRace && !s->knockedOut) allDone = false;
        }
        const RaceManager* race = RaceManager::instance.Get();
        return allDone && race != nullptr && race->raceStarted;
    }

    bool spawnedAny() const { return !racers_.empty(); }

    std::vector<RacerResult> Results() const {
        std::vector<const TrackedRacer*> order;
        // The ranking holds those still racing first, then the knocked-out ones.
        if (const RankManager* ranking = RankManager::instance.Get()) {
            for (const Ranker& entry : ranking->racerRanks) {
                const engine::GameObject* go = entry.racer.Get();
                if (go == nullptr) continue;
                for (const TrackedRacer& r : racers_)
                    if (r.stats.Get() != nullptr && &r.stats->gameObject() == go &&
                        std::find(order.begin(), order.end(), &r) == order.end())
                        order.push_back(&r);
            }
        }
        for (const TrackedRacer& r : racers_)
            if (r.stats.Get() != nullptr && std::find(order.begin(), order.end(), &r) == order.end()) order.push_back(&r);

        std::vector<RacerResult> out;
        for (const TrackedRacer* r : order) {
            const Statistics& s = *r->stats;
            RacerResult res;
            res.rank = static_cast<int>(out.size()) + 1;
            res.name = s.racerDetails.racerName.empty() ? s.gameObject().name : s.racerDetails.racerName;
            res.vehicle = s.racerDetails.vehicleName.empty() ? s.gameObject().name : s.racerDetails.vehicleName;
            res.finished = s.finishedRace;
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

    // The player's vehicle is driven by the AI for the whole race; a race type that hands
    // it back to the player (the time trial's start) gets it taken over again.
    static void KeepAIDriving(Statistics& player) {
        const OpponentControl* ai = player.GetComponent<OpponentControl>();
        if (ai == nullptr || !ai->enabled()) player.AIMode();
    }

    void CountRespawn(TrackedRacer& r, const Statistics& s) const {
        const engine::Transform& t = s.transform();
        const bool passing = t.childCount() > 0 && t.GetChild(0)->gameObject().layer() == ignoreLayer_;
        if (passing && !r.passingThrough && !s.knockedOut) ++r.respawns;
        r.passingThrough = passing;
    }

    int ignoreLayer_;
    std::vector<TrackedRacer> racers_;
};

struct RaceRun {
    RaceResults results;
    engine::HeadlessSummary summary;
    bool reachedEnd = false;
};

// Loads the scene and runs the race; false with error set for content problems.
bool RunRace(engine::World& world, const LaunchOptions& options, RaceRun& run, std::string& error) {
    const std::string scene = options.scene.empty() ? DefaultTrack() : options.scene;
    if (engine::SceneManager::BuildIndexOf(scene) < 0) {
        error = "scene '" + scene + "' is not in the build list (have: " + JoinList(engine::SceneManager::BuildList()) + ")";
        return false;
    }
    if (!WriteRacePreferences(options.race, error)) return false;
    if (!engine::SceneManager::LoadSceneNow(scene)) {
        error = "scene '" + scene + "' did not load (" + engine::SceneManager::ScenePath(scene).string() + ")";
        return false;
    }
    if (RaceManager::instance.Get() == nullptr) {
        error = "scene '" + scene + "' has no RaceManager: it is not a race scene";
        return false;
    }

    RaceWatch watch(world.settings.NameToLayer("IgnoreCollision"));
    engine::HeadlessRun headless;
    headless.seconds = options.race.maxSeconds;
    headless.frameTime = options.frameTime;
    bool noRacers = false;
    headless.finished = [&] {
        const bool done = watch.AfterFrame();
        // Racers spawn on the race manager's first frame; none then means none at all.
        if (!watch.spawnedAny()) noRacers = true;
        return done || noRacers;
    };
    run.summary = engine::RunHeadless(world, headless);
    if (noRacers) {
        error = "scene '" + scene + "' spawned no racers (see the log above)";
        return false;
    }

    const RaceManager& race = *RaceManager::instance;
    run.reachedEnd = run.summary.endedEarly;
    run.results.raceType = std::string(engine::EnumName(race._raceType));
    run.results.scene = scene;
    run.results.laps = race.totalLaps;
    run.results.seed = options.seed;
    run.results.simulatedSeconds = run.summary.simulatedSeconds;
    run.results.wallSeconds = run.summary.wallSeconds;
    run.results.racers = watch.Results();
    return true;
}

}  // namespace

int RunHeadlessRace(engine::World& world, const LaunchOptions& options) {
    RaceRun run;
    std::string error;
    if (!RunRace(world, options, run, error)) {
        Fail(error);
        return 2;
    }
    const std::string text = options.race.json ? FormatResultsJson(run.results) : FormatResultsTable(run.results);
    std::fputs(text.c_str(), stdout);
    if (!run.reachedEnd && !options.race.json)
        std::printf("time limit of %.0f simulated seconds ran out before the race ended\n", options.race.maxSeconds);
    return run.reachedEnd ? 0 : 1;
}

int RunRaceBench(engine::World& world, const LaunchOptions& options) {
    LaunchOptions bench = options;
    bench.race.raceType = "Circuit";
    bench.race.opponents = 5;
    if (!bench.race.laps) bench.race.laps = 1;
    // A fixed grid order and AI mix, so that two benches measure the same race.
    if (!options.seed) {
        bench.seed = 1;
        engine::SeedGlobalRandom(1);
    }
    RaceRun run;
    std::string error;
    if (!RunRace(world, bench, run, error)) {
        Fail(error);
        return 2;
    }
    const engine::HeadlessSummary& s = run.summary;
    const std::size_t racers = run.results.racers.size();
    const double perStep = s.fixedSteps > 0 ? s.wallSeconds / static_cast<double>(s.fixedSteps) : 0;
    const double perFrame = s.frames > 0 ? s.wallSeconds / static_cast<double>(s.frames) : 0;
    const double speed = s.wallSeconds > 0 ? s.simulatedSeconds / s.wallSeconds : 0;
    std::fputs(FormatResultsTable(run.results).c_str(), stdout);
    std::printf("racers: %zu\nframes: %ld\nfixed steps: %ld\n", racers, s.frames, s.fixedSteps);
    std::printf("wall seconds: %.3f\n", s.wallSeconds);
    std::printf("cost per frame: %.1f us\n", perFrame * 1e6);
    std::printf("cost per fixed step: %.1f us\n", perStep * 1e6);
    std::printf("cost per fixed step and racer: %.1f us\n", racers > 0 ? perStep * 1e6 / static_cast<double>(racers) : 0);
    std::printf("race ended: %s\n", run.reachedEnd ? "yes" : "no (time limit)");
    std::printf("simulated seconds per wall second: %.0f\n", speed);
    return 0;
}

}  // namespace Velrun

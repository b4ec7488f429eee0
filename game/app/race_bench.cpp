/*
 * Runs one race headless through HeadlessRace and prints its results table followed by cost,
 * memory and health figures. Two hooks tie the parts together: one sets the opponent list before
 * the first frame, the other lets HealthWatch and MemoryWatch look at the world after each frame.
 * Both watchers only gather numbers while the race runs and are read once Run has returned. A
 * Circuit race gets a fixed vehicle, field and default lap count, while other race types keep the
 * options they came with.
 */
#include "game/app/race_bench.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/math/vector_math.h"
#include "engine/physics/rigidbody.h"
#include "game/app/headless_race.h"
#include "game/app/race_results.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

constexpr const char* kPlayerBike = "Kestrel125";
// The opponents in grid order: two more motorbikes and the three cars.
constexpr std::array<const char*, 5> kOpponents{"OpponentVehicles/Tempest1000", "OpponentVehicles/Kestrel125",
                                                "OpponentVehicles/Wren16", "OpponentVehicles/SolanoGT",
                                                "OpponentVehicles/Wren16"};
constexpr long kDefaultSeed = 1;
// Below this speed a racer counts as standing still, m/s.
constexpr float kStandingSpeed = 1;

// The figure is the process's high-water mark, so it can stay level or rise between calls but
// doesn't fall when memory is freed.
double PeakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

bool IsNaN(engine::Vec3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// Follows every racer after each frame: NaN positions or speeds, and the longest spell a
// racer still in the race spends standing still once the race is under way.
class HealthWatch {
public:
    // The racer list is filled by the first frame that finds a Statistics component and then kept,
    // so the spell counted for each racer carries over from frame to frame. While the list is
    // still empty, each call searches again.
    void AfterFrame() {
        const RaceManager* race = RaceManager::instance.Get();
        if (racers_.empty())
            for (Statistics* s : engine::FindObjectsOfType<Statistics>()) racers_.push_back({engine::Handle<Statistics>(s)});
        const float dt = engine::Time::deltaTime();
        bool nan = false;
        for (Racer& r : racers_) {
            const Statistics* s = r.stats.Get();
            // A handle whose racer no longer exists gives null; that racer is passed over and its
            // earlier longest spell still counts.
            if (s == nullptr) continue;
            const engine::Rigidbody* body = s->GetComponent<engine::Rigidbody>();
            // A racer without a Rigidbody is taken as having zero velocity, so it counts as
            // standing still while it is racing.
            const engine::Vec3 velocity = body != nullptr ? body->velocity() : engine::Vec3(0);
            nan = nan || IsNaN(s->transform().position()) || IsNaN(velocity);
            const bool racing = race != nullptr && race->raceStarted && !s->finishedRace && !s->knockedOut;
            // The spell grows by the frame's time and drops to 0 as soon as the racer moves,
            // finishes or is knocked out. At 1/60 s per frame, 90 slow frames in a row give 1.5 s.
            // A NaN speed fails the comparison and also resets the spell; such frames show up in
            // the NaN count instead.
            r.still = racing && engine::Magnitude(velocity) < kStandingSpeed ? r.still + dt : 0;
            longestStill_ = std::max(longestStill_, r.still);
        }
        // Counts frames, not racers: three racers with NaN values in the same frame add 1.
        if (nan) ++nanFrames_;
    }

    long nanFrames() const { return nanFrames_; }
    float longestStill() const { return longestStill_; }

private:
    struct Racer {
        engine::Handle<Statistics> stats;
        float still = 0;  // s standing still in a row
    };
    std::vector<Racer> racers_;
    long nanFrames_ = 0;
    float longestStill_ = 0;
};

// Samples the peak memory at each quarter of the time limit, to show whether it grows.
class MemoryWatch {
public:
    explicit MemoryWatch(double seconds) : seconds_(seconds) {}
    void AfterFrame() {
        // With a limit of 1800 s the samples fall due at 450, 900, 1350 and 1800 s. The loop fills
        // more than one slot when a single long frame passes several marks, and the size check
        // stops it after the fourth.
        while (next_ < samples_.size() && engine::Time::unscaledTime() >= seconds_ * static_cast<double>(next_ + 1) / 4)
            samples_[next_++] = PeakMemoryMiB();
    }
    // Lists just the samples taken, rounded to whole MiB. A race that ends at 1000 s of an 1800 s
    // limit shows two values, and one that ends before the first quarter shows "-".
    std::string Text() const {
        std::string out;
        for (std::size_t k = 0; k < next_; ++k) out += (k ? ", " : "") + std::to_string(static_cast<int>(std::lround(samples_[k])));
        return out.empty() ? "-" : out;
    }

private:
    double seconds_;
    std::array<double, 4> samples_{};
    // Both the index of the next quarter to sample and the number of valid entries in samples_.
    std::size_t next_ = 0;
};

}  // namespace

int RunRaceBench(engine::World& world, const LaunchOptions& options) {
    LaunchOptions bench = options;
    const bool standard = bench.race.raceType == "Circuit";
    // The vehicle and opponent count are overwritten even when the options name others, since the
    // figures are comparable only for the same field. The lap count is filled in only when absent.
    if (standard) {
        bench.race.vehicle = kPlayerBike;
        bench.race.opponents = static_cast<int>(kOpponents.size());
        if (!bench.race.laps) bench.race.laps = 1;
    }
    // A fixed grid order and AI mix, so that two benches measure the same race.
    if (!bench.seed) {
        bench.seed = kDefaultSeed;
        // RunVelrun seeds the generator only when the options hold a seed, so the default has to
        // be applied here, before the race is loaded.
        engine::SeedGlobalRandom(static_cast<uint64_t>(kDefaultSeed));
    }

    HeadlessRace race;
    HealthWatch health;
    MemoryWatch memory(bench.race.maxSeconds);
    if (standard)
        race.beforeFirstFrame = [] {
            RaceManager& manager = *RaceManager::instance;
            // The scene's own opponent list is dropped first, so the field consists of exactly the
            // templates in kOpponents, in that order.
            manager.opponentCars.clear();
            for (const char* path : kOpponents) manager.opponentCars.emplace_back(engine::Resources::Load<engine::GameObject>(path));
            manager._aiSpawnType = RaceManager::AISpawnType::Order;
        };
    // The hook refers to the local watchers, so it may be called only while this function is
    // running.
    race.afterFrame = [&] {
        health.AfterFrame();
        memory.AfterFrame();
    };
    const auto loadStart = std::chrono::steady_clock::now();
    std::string error;
    if (!race.Run(world, bench, error)) {
        std::fprintf(stderr, "velrun: %s\n", error.c_str());
        return 2;
    }
    // Covers loading and racing together. Subtracting the summary's wallSeconds further down
    // leaves the load time: 2.5 s in total with 2.0 s of racing prints 0.500.
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();

    const engine::HeadlessSummary& s = race.summary();
    const RaceResults& results = race.results();
    const std::size_t racers = results.racers.size();
    // The zero checks here and below keep a run without steps, frames or measured time from
    // dividing by zero. For example, 0.9 s over 3000 steps is 300 us per step, or 50 us per step
    // and racer with six racers.
    const double perStep = s.fixedSteps > 0 ? s.wallSeconds / static_cast<double>(s.fixedSteps) : 0;
    const double perFrame = s.frames > 0 ? s.wallSeconds / static_cast<double>(s.frames) : 0;
    const double speed = s.wallSeconds > 0 ? s.simulatedSeconds / s.wallSeconds : 0;
    std::fputs(FormatResultsTable(results).c_str(), stdout);
    std::printf("racers: %zu\n", racers);
    std::printf("frames: %ld\nfixed steps: %ld\n", s.frames, s.fixedSteps);
    std::printf("scene load: %.3f wall seconds\n", total - s.wallSeconds);
    std::printf("race: %.3f wall seconds for %.2f simulated seconds\n", s.wallSeconds, s.simulatedSeconds);
    std::printf("cost per frame: %.1f us\n", perFrame * 1e6);
    std::printf("cost per fixed step: %.1f us\n", perStep * 1e6);
    std::printf("cost per fixed step and racer: %.1f us\n", racers > 0 ? perStep * 1e6 / static_cast<double>(racers) : 0);
    std::printf("frames with a NaN position or speed: %ld\n", health.nanFrames());
    std::printf("longest standstill of a racer in the race: %.2f s\n", health.longestStill());
    std::printf("peak memory at each quarter of the time limit: %s MiB\n", memory.Text().c_str());
    std::printf("peak memory: %.1f MiB\n", PeakMemoryMiB());
    std::printf("race ended: %s\n", race.reachedEnd() ? "yes" : "no (time limit)");
    std::printf("simulated seconds per wall second: %.0f\n", speed);
    return 0;
}

}  // namespace Velrun

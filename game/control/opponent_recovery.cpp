// The AI driver's way out of trouble: a racer blocked by an obstacle backs out after a
// few seconds, and one that stays slow for respawnTime seconds, or gains no ground along
// the route for half a minute, is put back on the route.

#include "engine/core/time.h"
#include "game/control/opponent_control.h"
#include "game/race/progress_tracker.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

constexpr float kStuckSpeed = 3;          // display unit: at or below this the racer counts as stuck
constexpr float kReverseAfter = 3;        // s stuck with an obstacle ahead before backing out
constexpr float kReverseFor = 3;          // s of backing out
constexpr float kRespawnProtection = 3;   // s a respawned racer passes through the others
// The slowest racer round the tightest hairpin (11 km/h) covers this much route in 20 s;
// not covering it in half a minute is a racer going nowhere: bouncing off an obstacle,
// or scraping along a barrier at walking pace.
constexpr float kProgressStep = 60;       // m along the route
constexpr float kNoProgressRespawn = 30;  // s
// Stuck time sums float frame times; this margin keeps a frame that lands on a limit by
// the arithmetic (150 × 0.02 reads 2.9999979) from being a frame late.
constexpr float kTimeMargin = static_cast<float>(engine::kTimeEpsilon);

}  // namespace

void OpponentControl::CheckIfStuck() {
    const RaceManager* race = RaceManager::instance.Get();
    const Statistics* racer = stats.Get();
    if (race == nullptr || !race->raceStarted || racer == nullptr || racer->finishedRace || racer->knockedOut) {
        *sinceProgress_ = 0;
        return;
    }
    if (currentSpeed <= kStuckSpeed) {
        stuckTimer += engine::Time::deltaTime();
        if (stuckTimer >= kReverseAfter - kTimeMargin && !reverse && somethingFront) StartCoroutine(Reverse());
    } else {
        stuckTimer = 0;
    }
    if (stuckTimer >= respawnTime - kTimeMargin || GoingNowhere()) RespawnRacer();
}

bool OpponentControl::GoingNowhere() {
    const ProgressTracker* tracker = progress_->Get();
    if (tracker == nullptr) return false;
    if (tracker->progressDistance >= *progressMark_ + kProgressStep) {
        *progressMark_ = tracker->progressDistance;
        *sinceProgress_ = 0;
        return false;
    }
    *sinceProgress_ += engine::Time::deltaTime();
    return *sinceProgress_ >= kNoProgressRespawn - kTimeMargin;
}

engine::Coroutine OpponentControl::Reverse() {
    // As with overtaking: a newer sequence takes over from one that is winding down.
    const uint64_t attempt = ++*reverseAttempt_;
    reverse = true;
    while (reverse && attempt == *reverseAttempt_) {
        if (reverseTimer < kReverseFor) {
            reverseTimer += engine::Time::deltaTime();
        } else {
            reverse = false;
            reverseTimer = 0;
        }
        co_await engine::NextFrame{};
    }
}

void OpponentControl::RespawnRacer() {
    stuckTimer = 0;
    // Put back behind where it was, the racer has its ground to make up again.
    *sinceProgress_ = 0;
    if (const ProgressTracker* tracker = progress_->Get()) *progressMark_ = tracker->progressDistance;
    RaceManager* race = RaceManager::instance.Get();
    Statistics* racer = stats.Get();
    if (race == nullptr || racer == nullptr) return;
    if (engine::GameObject* node = racer->lastPassedNode.Get()) race->RespawnRacer(*racer, *node, kRespawnProtection);
}

}  // namespace Velrun

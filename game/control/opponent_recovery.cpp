// The AI driver's way out of trouble: a racer blocked by an obstacle backs out after a
// few seconds, and one that stays slow for respawnTime seconds is put back on the route.

#include "engine/core/time.h"
#include "game/control/opponent_control.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"

namespace Velrun {
namespace {

constexpr float kStuckSpeed = 3;          // display unit: at or below this the racer counts as stuck
constexpr float kReverseAfter = 3;        // s stuck with an obstacle ahead before backing out
constexpr float kReverseFor = 3;          // s of backing out
constexpr float kRespawnProtection = 3;   // s a respawned racer passes through the others
// Stuck time sums float frame times; this margin keeps a frame that lands on a limit by
// the arithmetic (150 × 0.02 reads 2.9999979) from being a frame late.
constexpr float kTimeMargin = static_cast<float>(engine::kTimeEpsilon);

}  // namespace

void OpponentControl::CheckIfStuck() {
    const RaceManager* race = RaceManager::instance.Get();
    const Statistics* racer = stats.Get();
    if (race == nullptr || !race->raceStarted || racer == nullptr || racer->finishedRace || racer->knockedOut) return;
    if (currentSpeed <= kStuckSpeed) {
        stuckTimer += engine::Time::deltaTime();
        if (stuckTimer >= kReverseAfter - kTimeMargin && !reverse && somethingFront) StartCoroutine(Reverse());
    } else {
        stuckTimer = 0;
    }
    if (stuckTimer >= respawnTime - kTimeMargin) RespawnRacer();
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
    RaceManager* race = RaceManager::instance.Get();
    Statistics* racer = stats.Get();
    if (race == nullptr || racer == nullptr) return;
    if (engine::GameObject* node = racer->lastPassedNode.Get()) race->RespawnRacer(*racer, *node, kRespawnProtection);
}

}  // namespace Velrun

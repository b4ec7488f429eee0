/*
 * Update scores frame by frame: a drifting frame adds points and time and may raise the
 * multiplier, a frame without drifting adds to a waiting time, and once that is long enough the
 * drift is banked. driftSuccessCounter and countedLastDrift carry this state between frames.
 * OnCollisionEnter can drop an unbanked drift in between. Banking and losing both report to the
 * HUD and then clear the drift through ResetDrift.
 */
#include "game/race/drift_point_controller.h"

#include <cmath>
#include <concepts>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/vector_math.h"
#include "game/race/number_format.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/ui/race_ui.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

constexpr float kPointsPerSecond = 500;
constexpr float kMetresPerSecondToMph = 2.237f;
// A collision this hard (m/s of relative velocity) ends a drift.
constexpr float kCrashSpeed = 5;
// After a collision, further collisions are ignored this long (s of game time).
constexpr float kCrashWindow = 1;
// How long a drift message stays up when the HUD has no drift status line of its own.
constexpr float kFallbackMessageSeconds = 2;
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

template <class Hud>
concept HasDriftStatusLine = requires(Hud& hud, std::string info, engine::Color c) {
    { hud.ShowDriftRaceInfo(info, c) } -> std::same_as<engine::Coroutine>;
};

// The drift line's sequence runs on the drift controller; a HUD without the line gets
// the message as an ordinary race message.
template <class Hud>
void ShowOnHud(engine::Behaviour& owner, Hud& hud, std::string info, engine::Color c) {
    // The branch not taken is discarded at compile time, so a HUD type without ShowDriftRaceInfo
    // still builds.
    if constexpr (HasDriftStatusLine<Hud>)
        owner.StartCoroutine(hud.ShowDriftRaceInfo(std::move(info), c));
    else
        hud.ShowRaceInfo(std::move(info), kFallbackMessageSeconds, c);
}

}  // namespace

void DriftPointController::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "stats", stats);
    engine::Field(v, "controller", controller);
    engine::Field(v, "rigid", rigid);
    engine::Field(v, "drifting", drifting);
    engine::Field(v, "minDriftSpeed", minDriftSpeed);
    engine::Field(v, "driftSuccessTime", driftSuccessTime);
    engine::Field(v, "multiplyRate", multiplyRate);
    engine::Field(v, "maxMultiply", maxMultiply);
    engine::Field(v, "driftMultiplier", driftMultiplier);
    engine::Field(v, "lastMultiply", lastMultiply);
    engine::Field(v, "totalDriftPoints", totalDriftPoints);
    engine::Field(v, "currentDriftPoints", currentDriftPoints);
    engine::Field(v, "currentDriftTime", currentDriftTime);
    engine::Field(v, "bestDrift", bestDrift);
    engine::Field(v, "longestDrift", longestDrift);
    engine::Field(v, "driftSuccessCounter", driftSuccessCounter);
    engine::Field(v, "lastcrash", lastcrash);
    engine::Field(v, "countedLastDrift", countedLastDrift);
    engine::Field(v, "countedFinalDrift", countedFinalDrift);
}

void DriftPointController::OnEnable() {
    // A motorbike's lean is not a drift: bikes score nothing.
    if (GetComponent<Motorbike_Controller>() != nullptr) SetEnabled(false);
}

void DriftPointController::Start() {
    controller = GetComponent<Car_Controller>();
    stats = GetComponent<Statistics>();
    rigid = GetComponent<engine::Rigidbody>();
    if (!stats) engine::Log::Warning("DriftPointController: " + gameObject().name + " has no Statistics; wrong-way and finish checks are skipped");
    if (!rigid) engine::Log::Warning("DriftPointController: " + gameObject().name + " has no Rigidbody; it never reaches drift speed");
    // Nothing has been driven yet, so the banking branch of Update has to stay idle until a first
    // drift clears this flag.
    countedLastDrift = true;
    driftMultiplier = 1;
    lastMultiply = multiplyRate;
}

void DriftPointController::Update() {
    const RaceManager* race = RaceManager::instance.Get();
    if (race == nullptr || race->_raceState != RaceManager::RaceState::Racing) return;
    const float t = engine::Time::deltaTime();
    const Statistics* racer = stats.Get();

    const engine::Rigidbody* body = rigid.Get();
    // Without a body the speed counts as 0. The default threshold of 10 mph is about 4.5 m/s.
    const float speed = body != nullptr ? engine::Magnitude(body->velocity()) * kMetresPerSecondToMph : 0;
    const bool wrongWay = racer != nullptr && racer->goingWrongway;

    if (drifting && speed > minDriftSpeed && !wrongWay) {
        // A penalty surface freezes the drift: no points are added and the waiting time does not
        // advance, but what was gathered so far is kept.
        if (const Car_Controller* car = controller.Get(); car != nullptr && car->onPenaltySurface) return;
        countedLastDrift = false;
        currentDriftPoints += t * kPointsPerSecond;
        currentDriftTime += t;
        // Sliding again before the waiting time is over continues the same drift: with the default
        // 3 s, a gap of 2 s keeps points, time and multiplier.
        driftSuccessCounter = 0;
        CountDriftMultiplier();
    } else if (driftSuccessCounter >= driftSuccessTime) {
        if (countedLastDrift) return;
        countedLastDrift = true;
        SuccessfulDrift();
    } else {
        driftSuccessCounter += t;
    }

    // At the finish the open drift is banked without the waiting time; the flag lets this happen
    // once per race.
    if (racer != nullptr && racer->finishedRace && currentDriftPoints > 0 && !countedFinalDrift) {
        countedFinalDrift = true;
        SuccessfulDrift();
    }
}

void DriftPointController::OnCollisionEnter(const engine::Collision& collision) {
    const float now = engine::Time::time();
    // lastcrash holds the end of the ignore window, not the time of the hit. A hit at 10 s sets it
    // to 11, whatever its strength.
    if (now <= lastcrash) return;
    lastcrash = now + kCrashWindow;
    // The drift time stays above zero until banking, so a hard hit during the waiting time still
    // loses the drift.
    if (currentDriftTime > 0 && engine::Magnitude(collision.relativeVelocity) >= kCrashSpeed) FailedDrift();
}

void DriftPointController::CountDriftMultiplier() {
    // With multiplyRate 5 the multiplier becomes 2 just after 5 s and 3 just after 10 s; a
    // maxMultiply of 10 is reached after 45 s.
    if (driftMultiplier < maxMultiply && currentDriftTime > lastMultiply) {
        driftMultiplier += 1;
        lastMultiply += multiplyRate;
    }
}

void DriftPointController::SuccessfulDrift() {
    // After a failed drift countedLastDrift is still false, so Update calls this once more with
    // zero points; the guard keeps that call from showing a "+ 0" message.
    if (currentDriftPoints <= 0) return;
    if (currentDriftTime > longestDrift) longestDrift = currentDriftTime;
    const float banked = currentDriftPoints * static_cast<float>(driftMultiplier);
    // Compared before the multiplier, stored with it: the HUD has always shown it so.
    if (bestDrift < currentDriftPoints) bestDrift = banked;
    ShowDriftInfo("+ " + FormatN0(banked), kGreen);
    // The fraction is cut before multiplying: 1234.7 points at multiplier 3 show as "+ 3,704" but
    // add 3702 to the total.
    totalDriftPoints += std::trunc(currentDriftPoints) * static_cast<float>(driftMultiplier);
    ResetDrift();
}

void DriftPointController::FailedDrift() {
    ShowDriftInfo("Drift Failed!", kRed);
    ResetDrift();
}

// lastMultiply has to go back together with the drift time. Left at 15 after a 12 s drift, it
// would hold back the next drift's first step until 15 s.
void DriftPointController::ResetDrift() {
    currentDriftPoints = 0;
    currentDriftTime = 0;
    driftMultiplier = 1;
    lastMultiply = multiplyRate;
}

void DriftPointController::ShowDriftInfo(std::string info, engine::Color c) {
    if (RaceUI* ui = RaceUI::instance.Get()) ShowOnHud(*this, *ui, std::move(info), c);
}

}  // namespace Velrun

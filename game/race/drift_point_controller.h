#pragma once
// DriftPointController: scores drifting in drift races; the race adds it to the
// player's vehicle (root object). While the vehicle slides sideways (`drifting`, written
// by the drive component) above minDriftSpeed, points grow at 500 per second and the
// multiplier steps up every multiplyRate seconds of the drift, up to maxMultiply. A drift
// is banked once the vehicle has not drifted for driftSuccessTime seconds, or at the
// racer's finish; a hard collision during it loses it. Banked points never go away.
//
// Cars only: on a vehicle with a Motorbike_Controller it switches itself off when enabled.
// Scores only while the race is Racing. The ranking reads totalDriftPoints; the drift HUD
// reads currentDriftPoints, driftMultiplier, bestDrift and longestDrift.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/types.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

namespace Velrun {

class Statistics;
class Car_Controller;

class DriftPointController : public engine::Behaviour {
    ENGINE_COMPONENT(DriftPointController)
public:
    engine::Handle<Statistics> stats;        // found on the first frame
    engine::Handle<Car_Controller> controller;  // found on the first frame when the vehicle is a car; penalty-surface flag
    engine::Handle<engine::Rigidbody> rigid;    // found on the first frame
    bool drifting = false;           // written every frame by the vehicle's drive component
    float minDriftSpeed = 10;        // mph; at or below it nothing scores
    float driftSuccessTime = 3;      // s without drifting after which a drift is banked
    float multiplyRate = 5;          // s of drifting per multiplier step
    int maxMultiply = 10;            // highest multiplier
    int driftMultiplier = 1;         // multiplier of the drift in progress
    float lastMultiply = 0;          // s of drift time after which the next step is due; multiplyRate from the first frame
    float totalDriftPoints = 0;      // banked points of the race, multipliers included
    float currentDriftPoints = 0;    // points of the drift in progress, before the multiplier
    float currentDriftTime = 0;      // s, the drift in progress
    float bestDrift = 0;             // best banked drift, multiplier included
    float longestDrift = 0;          // s
    float driftSuccessCounter = 0;   // s since drifting stopped
    float lastcrash = 0;             // s of game time before which collisions are ignored
    bool countedLastDrift = false;   // the last drift has been banked; set on the first frame
    bool countedFinalDrift = false;  // the drift in progress at the finish has been banked

    void Reflect(engine::FieldVisitor& v) override;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // The multiplier step of the every-frame scoring.
    void CountDriftMultiplier();
    // Banks the drift in progress (nothing when it has no points) and starts a new one.
    void SuccessfulDrift();
    // Loses the drift in progress; banked points stay.
    void FailedDrift();

private:
    void ResetDrift();
    // The drift status line of the HUD, when the scene has one.
    void ShowDriftInfo(std::string info, engine::Color c);
};

}  // namespace Velrun

#pragma once
// DriftPointController: scores drifting in drift races; the race adds it to the
// player's vehicle. Stand-in until drift scoring is built: the fields that the ranking,
// the HUD and the drive components read and write are here, the scoring is not (the
// points stay 0).

#include "engine/core/behaviour.h"

namespace Velrun {

class DriftPointController : public engine::Behaviour {
    ENGINE_COMPONENT(DriftPointController)
public:
    bool drifting = false;         // written every frame by the vehicle's drive component
    float minDriftSpeed = 10;      // mph below which nothing scores
    float driftSuccessTime = 3;    // s without drifting after which a drift is banked
    float multiplyRate = 5;        // s of drifting per multiplier step
    int maxMultiply = 10;
    int driftMultiplier = 1;
    float totalDriftPoints = 0;    // banked points of the race
    float currentDriftPoints = 0;  // points of the drift in progress, before the multiplier
    float bestDrift = 0;           // best banked drift, multiplier included
    float longestDrift = 0;        // s

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "drifting", drifting);
        engine::Field(v, "minDriftSpeed", minDriftSpeed);
        engine::Field(v, "driftSuccessTime", driftSuccessTime);
        engine::Field(v, "multiplyRate", multiplyRate);
        engine::Field(v, "maxMultiply", maxMultiply);
        engine::Field(v, "driftMultiplier", driftMultiplier);
        engine::Field(v, "totalDriftPoints", totalDriftPoints);
        engine::Field(v, "currentDriftPoints", currentDriftPoints);
        engine::Field(v, "bestDrift", bestDrift);
        engine::Field(v, "longestDrift", longestDrift);
    }
};

}  // namespace Velrun

#pragma once
// RacerName: the floating name tag above an opponent. Stand-in until the Race
// presentation issue: Initialize attaches the tag to its racer as the real one does;
// the texts and the show/hide rule come with the markers.

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/types.h"

namespace Velrun {

class Statistics;

class RacerName : public engine::Behaviour {
    ENGINE_COMPONENT(RacerName)
public:
    engine::Handle<engine::Transform> target;  // the opponent; set by the race manager at spawn
    engine::Handle<Statistics> target_stats;   // found by Initialize
    engine::Vec3 positionOffset{0, 1.5f, 0.5f};
    float visibleDistance = 30;                // m
    engine::Handle<engine::GameObject> player; // found by Initialize

    void Reflect(engine::FieldVisitor& v) override;

    // Places the tag above the target, makes it ride along as the target's child, and
    // finds the target's statistics and the player.
    void Initialize();
};

}  // namespace Velrun

#pragma once
// Ranker: one entry of the ranking, and the comparer that orders entries.

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace Velrun {

struct Ranker {
    engine::Handle<engine::GameObject> racer;  // the racer's root object
    float raceCompletion = 0;                  // percent, less rank / 10000 to keep the order of ties
    float speedRecord = 0;                     // sum of speeds at speed traps (display unit)

    // Negative, zero or positive as x sorts before, with or after y in ascending order:
    // by speedRecord in a speed-trap race, by raceCompletion otherwise.
    static int Compare(const Ranker& x, const Ranker& y, bool bySpeedRecord);

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "racer", racer);
        engine::Field(v, "raceCompletion", raceCompletion);
        engine::Field(v, "speedRecord", speedRecord);
    }
};

}  // namespace Velrun

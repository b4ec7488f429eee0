#pragma once
// GhostVehicle: on the player's vehicle in a time trial it records the lap being
// driven; on the ghost copy it plays the best lap back. Stand-in until the Replay and
// ghost issue: the flags and the lap bookkeeping calls are there (logged in order),
// no frames are recorded or played. StartGhost already strips the copy of what makes
// it a racer, so a ghost never takes a rank.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace Velrun {

class GhostVehicle : public engine::Behaviour {
    ENGINE_COMPONENT(GhostVehicle)
public:
    bool record = false;  // record one frame every physics step
    bool play = false;    // play one frame every physics step
    int CurrentFrame = 0;
    std::vector<std::string> calls;  // lap bookkeeping calls, in order

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "record", record);
        engine::Field(v, "play", play);
        engine::Field(v, "CurrentFrame", CurrentFrame);
    }

    void CacheValues() { calls.emplace_back("CacheValues"); }
    void UseCachedValues() { calls.emplace_back("UseCachedValues"); }
    void ClearValues() { calls.emplace_back("ClearValues"); }
    // Turns this copy into a ghost: playback on, recording off, and no Statistics or
    // ProgressTracker left anywhere in its active hierarchy.
    void StartGhost();
};

}  // namespace Velrun

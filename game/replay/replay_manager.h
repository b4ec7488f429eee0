#pragma once
// ReplayManager: records every racer once per physics step from the start of the race
// and plays the race back afterwards. Stand-in until the Replay and ghost issue: it
// binds the racers and counts the recorded steps, but stores no frames and plays
// nothing back. Sits on the race manager's object.

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace Velrun {

class Statistics;

class ReplayManager : public engine::Behaviour {
    ENGINE_COMPONENT(ReplayManager)
public:
    enum class ReplayState { Recording = 0, Playing = 1, NONE = 2 };
    friend constexpr auto EnumNames(ReplayState) {
        return std::to_array<std::string_view>({"Recording", "Playing", "NONE"});
    }

    // One racer's recording.
    struct Racer {
        engine::Handle<engine::GameObject> racer;
        int recordedFrames = 0;  // physics steps recorded for this racer
    };

    static inline engine::Handle<ReplayManager> instance;

    ReplayState replayState = ReplayState::NONE;
    std::vector<Racer> racers = std::vector<Racer>(100);
    int CurrentFrame = 0;
    int TotalFrames = 0;      // fixed when recording stops
    float ReplayPercent = 0;  // CurrentFrame / TotalFrames during playback
    int PlaybackSpeed = 1;    // frames per physics step; negative runs backwards

    void Awake() override {
        instance = this;
        replayState = ReplayState::NONE;
    }
    void FixedUpdate() override {
        if (replayState != ReplayState::Recording) return;
        for (Racer& r : racers) ++r.recordedFrames;
    }

    // Binds allRacers (in the order given) and starts recording.
    void GetRacersAndStartRecording(const std::vector<Statistics*>& allRacers);
    void StopRecording() {
        replayState = ReplayState::NONE;
        TotalFrames = GetTotalFrames();
    }
    // Length of the first racer's recording.
    int GetTotalFrames() const { return racers.empty() ? 0 : racers.front().recordedFrames; }
};

}  // namespace Velrun

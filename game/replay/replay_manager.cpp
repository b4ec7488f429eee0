/*
 * Ties recording slots to racers and starts recording.
 */
#include "game/replay/replay_manager.h"

#include "game/race/statistics.h"

namespace Velrun {

void ReplayManager::GetRacersAndStartRecording(const std::vector<Statistics*>& allRacers) {
    // Slots are only cut here: 100 slots and 8 racers leave 8.
    if (racers.size() > allRacers.size()) racers.resize(allRacers.size());
    for (std::size_t i = 0; i < racers.size(); ++i) racers[i].racer = &allRacers[i]->gameObject();
    replayState = ReplayState::Recording;
}

}  // namespace Velrun

/*
 * Compares two ranking entries by one key, chosen by the caller's flag, with equal keys giving
 * zero.
 */
#include "game/race/ranker.h"

namespace Velrun {

int Ranker::Compare(const Ranker& x, const Ranker& y, bool bySpeedRecord) {
    const float a = bySpeedRecord ? x.speedRecord : x.raceCompletion;
    const float b = bySpeedRecord ? y.speedRecord : y.raceCompletion;
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

}  // namespace Velrun

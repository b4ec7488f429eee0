/*
 * Answers ground height and heaviest surface layer at a world position from the terrain's sample
 * and splat arrays. Both lookups convert the position to grid units and clamp it, so a point
 * beyond the map gets the value at the nearest edge.
 */
#include "game/race/track/track_terrain.h"

#include <algorithm>
#include <cmath>

namespace Velrun {

float TrackTerrain::HeightAt(float x, float z) const {
    if (columns < 2 || rows < 2) return position.y;
    const float fx = std::clamp((x - position.x) / cellSize, 0.0f, static_cast<float>(columns - 1));
    const float fz = std::clamp((z - position.z) / cellSize, 0.0f, static_cast<float>(rows - 1));
    // At the far edge fx equals columns - 1; capping c at columns - 2 keeps sample c + 1 inside
    // the row and leaves u at 1.
    const int c = std::min(static_cast<int>(fx), columns - 2);
    const int r = std::min(static_cast<int>(fz), rows - 2);
    const float u = fx - static_cast<float>(c), v = fz - static_cast<float>(r);
    const float h00 = Height(c, r), h11 = Height(c + 1, r + 1);
    // For u = 0.75, v = 0.25 the first branch weighs h00 by 0.25, sample (c + 1, r) by 0.5 and h11
    // by 0.25.
    const float h = u >= v ? h00 + (Height(c + 1, r) - h00) * u + (h11 - Height(c + 1, r)) * v
                           : h00 + (Height(c, r + 1) - h00) * v + (h11 - Height(c, r + 1)) * u;
    return position.y + h;
}

float TrackTerrain::Weight(int cellX, int cellZ, int layer) const {
    const std::size_t layers = splatLayers.size();
    return splatWeights[(static_cast<std::size_t>(cellZ) * static_cast<std::size_t>(splatWidth) + static_cast<std::size_t>(cellX)) * layers +
                        static_cast<std::size_t>(layer)];
}

int TrackTerrain::DominantLayerAt(float x, float z) const {
    if (splatWidth <= 0 || splatHeight <= 0) return 0;
    const int cx = std::clamp(static_cast<int>((x - position.x) / size.x * static_cast<float>(splatWidth)), 0, splatWidth - 1);
    const int cz = std::clamp(static_cast<int>((z - position.z) / size.z * static_cast<float>(splatHeight)), 0, splatHeight - 1);
    int best = 0;
    for (int l = 1; l < static_cast<int>(splatLayers.size()); ++l)
        if (Weight(cx, cz, l) > Weight(cx, cz, best)) best = l;
    return best;
}

}  // namespace Velrun

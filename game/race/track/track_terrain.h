#pragma once
// TrackTerrain: the ground around a track as a heightfield with a splat map. The road,
// kerb and run-off meshes lie a little above it; its splat layers are all off-road
// surfaces, named as the surface lists name them.
//
// Sample (column c, row r) stands at world (position.x + c * cellSize, position.y +
// heights[r * columns + c], position.z + r * cellSize). Splat cell (c, r) covers the
// ground square whose corner is sample (c, r); its weights sum to 1.

#include <string>
#include <vector>

#include "engine/math/types.h"

namespace Velrun {

struct TrackTerrain {
    int columns = 0;        // height samples along X
    int rows = 0;           // height samples along Z
    float cellSize = 0;     // m between neighbouring samples
    engine::Vec3 position{0, 0, 0};  // world position of sample (0, 0) at height 0: min X, lowest ground, min Z
    engine::Vec3 size{0, 0, 0};      // m: X extent, highest minus lowest ground, Z extent
    std::vector<float> heights;      // m above position.y, row-major (rows along Z)

    std::vector<std::string> splatLayers;  // surface name per layer, base layer first
    int splatWidth = 0;                    // cells along X (columns - 1)
    int splatHeight = 0;                   // cells along Z (rows - 1)
    std::vector<float> splatWeights;       // splatWidth * splatHeight * layers, row-major, layer fastest

    float Height(int column, int row) const { return heights[static_cast<std::size_t>(row * columns + column)]; }
    // World height of the ground at a world position (clamped to the heightfield), as the
    // heightfield's two triangles per cell give it: split along the diagonal from sample
    // (c, r) to (c + 1, r + 1).
    float HeightAt(float x, float z) const;
    float Weight(int cellX, int cellZ, int layer) const;
    // Index of the heaviest layer in the cell under a world position; ties to the lower.
    int DominantLayerAt(float x, float z) const;
};

}  // namespace Velrun

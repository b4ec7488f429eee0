/*
 * Stores heights and splat weights as flat arrays and looks them up by clamped index. Each setter
 * checks everything before it stores anything, so a rejected call leaves the old arrays and their
 * dimensions matching, which the lookups rely on. Size and height changes raise the version, by
 * which a collider can tell that its shape is out of date; splat changes do not.
 */
#include "engine/physics/terrain_data.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

void TerrainData::SetSize(Vec3 size) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected too.
    // Positive x and z let callers divide by them; a zero y just makes the terrain flat.
    if (!(size.x > 0 && size.z > 0 && size.y >= 0)) {
        Log::Error("TerrainData '" + name + "': size must be positive in x and z and not negative in y");
        return;
    }
    size_ = size;
    ++version_;
}

bool TerrainData::SetHeights(int resolution, std::vector<float> normalizedHeights) {
    // Widened before multiplying so that a large resolution cannot overflow int.
    const std::size_t expected = resolution > 0 ? static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution) : 0;
    if (resolution < 2 || normalizedHeights.size() != expected) {
        Log::Error("TerrainData '" + name + "': heights has " + std::to_string(normalizedHeights.size()) + " values; a resolution of " +
                   std::to_string(resolution) + " needs " + std::to_string(expected) + " (at least 2 × 2)");
        return false;
    }
    for (std::size_t i = 0; i < normalizedHeights.size(); ++i)
        if (!std::isfinite(normalizedHeights[i])) {
            Log::Error("TerrainData '" + name + "': height " + std::to_string(i) + " is not a number");
            return false;
        }
    resolution_ = resolution;
    heights_ = std::move(normalizedHeights);
    ++version_;
    return true;
}

float TerrainData::GetHeight(int x, int z) const {
    // Without samples the upper clamp bound would be −1, below the lower one, which std::clamp
    // does not allow.
    if (resolution_ == 0) return 0;
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<std::size_t>(z * resolution_ + x)] * size_.y;
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
    if (resolution_ == 0) return 0;
    const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
    const float fz = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
    // Stops one short of the last sample so that x + 1 exists. At u = 1 with a resolution of 5, fx
    // is 4, x is 3 and tx is 1, which yields exactly the last sample.
    const int x = std::min(static_cast<int>(fx), resolution_ - 2);
    const int z = std::min(static_cast<int>(fz), resolution_ - 2);
    const float tx = fx - static_cast<float>(x);
    const float tz = fz - static_cast<float>(z);
    const float h00 = GetHeight(x, z), h10 = GetHeight(x + 1, z), h01 = GetHeight(x, z + 1), h11 = GetHeight(x + 1, z + 1);
    // Blends along x on both rows, then between the rows along z.
    return (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
}

bool TerrainData::SetAlphamaps(int width, int height, std::vector<float> weights) {
    const std::size_t layers = terrainLayers.size();
    const std::size_t expected = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * layers : 0;
    if (layers == 0 || width <= 0 || height <= 0 || weights.size() != expected) {
        Log::Error("TerrainData '" + name + "': the splat map has " + std::to_string(weights.size()) + " weights; " + std::to_string(width) +
                   " × " + std::to_string(height) + " cells of " + std::to_string(layers) + " layers need " + std::to_string(expected) +
                   " (add the terrain layers first)");
        return false;
    }
    alphaWidth_ = width;
    alphaHeight_ = height;
    // Remembered with the weights, so later edits to terrainLayers do not shift the indexing of
    // the stored map.
    alphaLayers_ = static_cast<int>(layers);
    alphamaps_ = std::move(weights);
    return true;
}

std::span<const float> TerrainData::GetAlphamap(int column, int row) const {
    if (alphamaps_.empty()) return {};
    column = std::clamp(column, 0, alphaWidth_ - 1);
    row = std::clamp(row, 0, alphaHeight_ - 1);
    const std::size_t layers = static_cast<std::size_t>(alphaLayers_);
    // In a map 4 cells wide with 3 layers, column 2 of row 1 starts at (1 × 4 + 2) × 3 = 18. The
    // span views the stored array, so it must not be used after the next successful SetAlphamaps.
    return std::span<const float>(alphamaps_).subspan((static_cast<std::size_t>(row) * static_cast<std::size_t>(alphaWidth_) +
                                                       static_cast<std::size_t>(column)) * layers, layers);
}

void TerrainData::Reflect(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "terrainLayers", terrainLayers);
    Vec3 size = size_;
    Field(v, "size", size);
    // Goes through SetSize so that a loaded size is checked, and only on a change, so that merely
    // visiting the fields does not raise the version.
    if (size != size_) SetSize(size);
}

}  // namespace engine

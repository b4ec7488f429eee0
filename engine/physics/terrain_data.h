#pragma once
// TerrainData: a square height map and a splat map, shared as an asset by a Terrain
// and its TerrainCollider.
//
// Heights: heightmapResolution² samples, row-major by z then x (sample (x, z) at index
// z * resolution + x), each 0..1 of size.y; the samples span size.x by size.z metres.
// Splat map: alphamapWidth × alphamapHeight cells over the same area, row-major by
// row (z) then column (x), each cell holding one weight per terrain layer.
// Setters check their input, log a message naming the data and keep the old values
// when it is wrong.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"
#include "engine/physics/terrain_layer.h"

namespace engine {

class TerrainData {
public:
    static constexpr std::string_view kAssetType = "TerrainData";

    std::string name;
    std::vector<TerrainLayer> terrainLayers;

    Vec3 size() const { return size_; }  // m: width (x), height at 1.0 (y), length (z)
    void SetSize(Vec3 size);

    int heightmapResolution() const { return resolution_; }
    bool SetHeights(int resolution, std::vector<float> normalizedHeights);
    const std::vector<float>& normalizedHeights() const { return heights_; }
    float GetHeight(int x, int z) const;  // m above the terrain's origin; clamped indices
    // Bilinear height at fractions u (along x) and v (along z) of the area, each 0..1.
    float GetInterpolatedHeight(float u, float v) const;

    int alphamapWidth() const { return alphaWidth_; }
    int alphamapHeight() const { return alphaHeight_; }
    int alphamapLayers() const { return alphaLayers_; }
    // weights.size() must be width × height × terrainLayers.size().
    bool SetAlphamaps(int width, int height, std::vector<float> weights);
    // The weights of one cell (clamped to the map); empty without a splat map.
    std::span<const float> GetAlphamap(int column, int row) const;

    // Bumped by every change of size or heights.
    uint64_t version() const { return version_; }

    void Reflect(FieldVisitor& v);

private:
    Vec3 size_{1000, 600, 1000};
    int resolution_ = 0;
    std::vector<float> heights_;
    int alphaWidth_ = 0;
    int alphaHeight_ = 0;
    int alphaLayers_ = 0;
    std::vector<float> alphamaps_;
    uint64_t version_ = 1;
};

}  // namespace engine

#pragma once
// Terrain: places a TerrainData in the world at its object's position (the corner of
// the terrain with the smallest x and z) and answers where the ground is and which
// texture layers cover it. Rotation and scale of the object are ignored.

#include <memory>
#include <span>

#include "engine/core/component.h"
#include "engine/physics/terrain_data.h"

namespace engine {

namespace physics_internal {
class PhysicsWorldImpl;
}

class Terrain final : public Component {
    ENGINE_COMPONENT(Terrain)
public:
    AssetRef<TerrainData> terrainData;

    // The first live terrain of the current world's active scene, or null.
    static Terrain* activeTerrain();

    Vec3 GetPosition() const;
    // Ground height under a world point, m above the terrain's position; 0 without data.
    float SampleHeight(Vec3 worldPosition) const;
    // The splat cell under a world point: column = integer part of
    // (x − position.x) / size.x × alphamapWidth, row likewise from z; clamped to the
    // map. Empty without data or splat map.
    std::span<const float> GetSplatWeightsAt(Vec3 worldPoint) const;
    // Index of the largest weight under the point; ties go to the lower index, all-zero
    // weights give 0; -1 without a splat map.
    int DominantLayerAt(Vec3 worldPoint) const;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_internal::PhysicsWorldImpl;
    RuntimeOnly<physics_internal::PhysicsWorldImpl*> world_;
};

}  // namespace engine

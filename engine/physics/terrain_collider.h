#pragma once
// TerrainCollider: the height field of a TerrainData. Without data of its own it uses
// the data of a Terrain on the same object. Terrains are axis-aligned: the object's
// rotation and scale are ignored.

#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/terrain_data.h"

namespace engine {

class TerrainCollider final : public Collider {
    ENGINE_COMPONENT(TerrainCollider)
public:
    AssetRef<TerrainData> terrainData;

    // The data in use: its own, else that of the Terrain beside it; may be null.
    const TerrainData* data() const;
    std::shared_ptr<TerrainData> sharedData() const;

    void Reflect(FieldVisitor& v) override;
    void DescribeShape(physics_internal::ShapeDesc& out) const override;
    bool SameShape(const physics_internal::ShapeDesc& desc) const override;
};

}  // namespace engine

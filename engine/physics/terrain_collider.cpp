/*
 * Resolves which TerrainData to use on each call, its own first and then the neighbouring
 * Terrain's, so a swap on either component is noticed by the next SameShape.
 */
#include "engine/physics/terrain_collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/internal/shape_desc.h"
#include "engine/physics/terrain.h"

namespace engine {

// Returns shared ownership, for a holder that must keep the data alive; data() gives a plain
// pointer that does not.
std::shared_ptr<TerrainData> TerrainCollider::sharedData() const {
    if (terrainData) return terrainData.asset;
    if (const Terrain* terrain = GetComponent<Terrain>()) return terrain->terrainData.asset;
    return nullptr;
}

const TerrainData* TerrainCollider::data() const {
    if (terrainData) return terrainData.get();
    if (const Terrain* terrain = GetComponent<Terrain>()) return terrain->terrainData.get();
    return nullptr;
}

void TerrainCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    Field(v, "terrainData", terrainData);
}

void TerrainCollider::DescribeShape(physics_internal::ShapeDesc& out) const {
    out.kind = physics_internal::ShapeKind::Terrain;
    out.terrain = data();
    out.terrainVersion = out.terrain != nullptr ? out.terrain->version() : 0;
}

bool TerrainCollider::SameShape(const physics_internal::ShapeDesc& desc) const {
    const TerrainData* current = data();
    // The pointer alone would miss heights edited in place, which keep the address but raise the
    // version. Zero stands for no data, as in DescribeShape.
    return desc.terrain == current && desc.terrainVersion == (current != nullptr ? current->version() : 0);
}

}  // namespace engine

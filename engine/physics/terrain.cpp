/*
 * Turns world points into fractions of the terrain's area, by subtracting the object's position
 * and dividing by the data's size, and leaves the lookup and its clamping to TerrainData. Points
 * beyond the edge therefore read the nearest edge. Enabling registers the terrain with the scene's
 * physics world, which activeTerrain() asks for the first one.
 */
#include "engine/physics/terrain.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/physics_world.h"

namespace engine {

Terrain* Terrain::activeTerrain() {
    World* w = World::Current();
    if (w == nullptr) return nullptr;
    PhysicsWorld* physics = w->activeScene().FindService<PhysicsWorld>();
    return physics != nullptr ? physics->impl().FirstTerrain() : nullptr;
}

Vec3 Terrain::GetPosition() const { return transform().position(); }

float Terrain::SampleHeight(Vec3 p) const {
    const TerrainData* data = terrainData.get();
    if (data == nullptr) return 0;
    const Vec3 origin = GetPosition();
    const Vec3 size = data->size();
    // With the corner at x = −500 and a width of 1000, x = −250 gives 0.25. Add the position's y
    // to the result for a world height.
    return data->GetInterpolatedHeight((p.x - origin.x) / size.x, (p.z - origin.z) / size.z);
}

std::span<const float> Terrain::GetSplatWeightsAt(Vec3 p) const {
    const TerrainData* data = terrainData.get();
    if (data == nullptr || data->alphamapLayers() == 0) return {};
    const Vec3 origin = GetPosition();
    const Vec3 size = data->size();
    // Integer part, towards zero, as the surface lookups expect.
    const int column = static_cast<int>(std::trunc((p.x - origin.x) / size.x * static_cast<float>(data->alphamapWidth())));
    // 300 m into a 1000 m length with 512 rows gives 153.6, so row 153.
    const int row = static_cast<int>(std::trunc((p.z - origin.z) / size.z * static_cast<float>(data->alphamapHeight())));
    return data->GetAlphamap(column, row);
}

int Terrain::DominantLayerAt(Vec3 p) const {
    const std::span<const float> weights = GetSplatWeightsAt(p);
    if (weights.empty()) return -1;
    int best = 0;
    // The strict comparison keeps the earlier layer on a tie: weights 0.2, 0.4, 0.4 give 1.
    for (std::size_t i = 1; i < weights.size(); ++i)
        if (weights[i] > weights[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
    return best;
}

void Terrain::Reflect(FieldVisitor& v) { Field(v, "terrainData", terrainData); }

void Terrain::OnEnable() { PhysicsWorld::Of(gameObject().scene()).impl().Register(*this); }

void Terrain::OnDisable() {
    if (world_.value != nullptr) world_.value->Unregister(*this);
}

}  // namespace engine

#pragma once
// SurfaceManager: the scene's list of wheel surfaces. Wheels find it on their first
// frame; a scene without one has no surface effects at all.

#include <vector>

#include "engine/core/behaviour.h"
#include "game/vehicle/physic_material_surface.h"
#include "game/vehicle/terrain_surface.h"

namespace Velrun {

class SurfaceManager : public engine::Behaviour {
    ENGINE_COMPONENT(SurfaceManager)
public:
    std::vector<TerrainSurface> terrainSurfaceTypes;         // by terrain layer texture
    std::vector<PhysicMaterialSurface> physicMaterialSurface;  // by physics material name

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "terrainSurfaceTypes", terrainSurfaceTypes);
        engine::Field(v, "physicMaterialSurface", physicMaterialSurface);
    }
};

}  // namespace Velrun

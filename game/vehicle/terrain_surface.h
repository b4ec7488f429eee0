#pragma once
// TerrainSurface: one texture layer of the terrain, as the wheels know it. A SurfaceManager
// lists them; a wheel whose terrain cell is dominated by `texture` takes this record's
// effects.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "game/vehicle/surface_type.h"

namespace Velrun {

struct TerrainSurface {
    std::string surfaceName;                     // label for designers
    SurfaceType surfaceType = SurfaceType::OnRoad;
    std::string texture;                         // texture id of the terrain layer (engine::TerrainLayer::texture)
    engine::Handle<engine::GameObject> skidParticle;  // particle template emitted while skidding; optional
    engine::AssetRef<engine::AudioClip> skidSound;    // skid loop on this surface; optional
    bool allowSkidmark = false;                  // skid marks are laid here
    bool isPenaltySurface = false;               // drift scoring gives nothing here

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "surfaceName", surfaceName);
        engine::Field(v, "surfaceType", surfaceType);
        engine::Field(v, "texture", texture);
        engine::Field(v, "skidParticle", skidParticle);
        engine::Field(v, "skidSound", skidSound);
        engine::Field(v, "allowSkidmark", allowSkidmark);
        engine::Field(v, "isPenaltySurface", isPenaltySurface);
    }
};

}  // namespace Velrun

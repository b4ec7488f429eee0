#pragma once
// PhysicMaterialSurface: one physics material of the track, as the wheels know it. A
// SurfaceManager lists them; a wheel standing on a collider whose material (or its
// " (Instance)" copy) bears the name of `physicMaterial` takes this record's effects.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physic_material.h"
#include "game/vehicle/surface_type.h"

namespace Velrun {

struct PhysicMaterialSurface {
    std::string surfaceName;                     // label for designers
    SurfaceType surfaceType = SurfaceType::OnRoad;
    engine::AssetRef<engine::PhysicMaterial> physicMaterial;  // identifies the surface by its name
    engine::Handle<engine::GameObject> skidParticle;  // particle template emitted while skidding; optional
    engine::AssetRef<engine::AudioClip> skidSound;    // skid loop on this surface; optional
    bool allowSkidmark = false;                  // skid marks are laid here
    bool isPenaltySurface = false;               // drift scoring gives nothing here

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "surfaceName", surfaceName);
        engine::Field(v, "surfaceType", surfaceType);
        engine::Field(v, "physicMaterial", physicMaterial);
        engine::Field(v, "skidParticle", skidParticle);
        engine::Field(v, "skidSound", skidSound);
        engine::Field(v, "allowSkidmark", allowSkidmark);
        engine::Field(v, "isPenaltySurface", isPenaltySurface);
    }
};

}  // namespace Velrun

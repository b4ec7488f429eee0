#pragma once
// Wheels: sits on each wheel collider of a racer and produces the effects of the
// surface the wheel stands on: a particle puff, a looping skid sound whose volume
// follows the slip, and skid marks. What the wheel stands on comes from the physics
// material of the collider under it (matched by name, " (Instance)" copies included) or
// from the dominant texture layer of the terrain, looked up in the scene's
// SurfaceManager. The drive component (car or motorbike) sets up the suspension through
// SetupWheelCollider and writes shouldEmit every frame; off-road surfaces also set it
// above 5 m/s on wheels that carry a skid audio source.
//
// Lifecycle: Start finds the SurfaceManager (none: the component never does anything),
// the wheel collider, the skid-mark component and the skid audio source, attaches one
// copy of every distinct surface particle template, and reads the terrain. Update reads
// the ground contact, matches the surface and emits.

#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_hit.h"
#include "engine/render/particle_system.h"
#include "game/vehicle/skidmark.h"
#include "game/vehicle/surface_manager.h"

namespace Velrun {

class Wheels : public engine::Behaviour {
    ENGINE_COMPONENT(Wheels)
public:
    static constexpr float kOffRoadEffectSpeed = 5.0f;  // m/s of the wheel's body above which off-road surfaces show
    static constexpr float kSkidMarkIntensity = 0.5f;   // opacity of every mark a wheel lays
    static constexpr float kOffRoadSkidVolume = 0.5f;

    engine::Handle<SurfaceManager> surfaceManager;  // found at start; none disables the component
    std::string currentTexture;  // texture id of the dominant terrain layer under the wheel; empty off the terrain
    engine::AssetRef<engine::PhysicMaterial> currentPhysicMaterial;  // material of the collider under the wheel
    engine::Handle<engine::WheelCollider> wheelCollider;  // on this object; found if not set
    engine::WheelHit wheelHit;                             // this frame's ground contact
    engine::Handle<Skidmark> skidmarks;                    // the scene's skid marks, if any
    int lastSkid = -1;  // ring index of this wheel's last mark; -1 when the trail is broken
    engine::Handle<engine::Terrain> terrain;               // the active terrain, if any
    engine::AssetRef<engine::TerrainData> terrainData;
    std::vector<engine::TerrainLayer> splatPrototypes;     // the terrain's layers, in layer order
    engine::Handle<engine::AudioSource> skidAudioSource;   // on this object; optional
    bool shouldEmit = false;             // effects requested this frame
    bool wheelOnPenaltySurface = false;  // isPenaltySurface of the last matched surface
    engine::Handle<engine::ParticleSystem> particleToEmit;  // the particle copy of the last matched surface
    bool useSkidmarks = false;           // allowSkidmark of the last matched surface
    std::vector<std::string> wheelParticleChildren;  // names of the particle copies attached to this wheel

    void Reflect(engine::FieldVisitor& v) override;

    // The drive component's suspension set-up: spring (N/m) and damper (N·s/m) with the
    // target position kept, wheel mass (kg) and a spin damping rate of 1.
    void SetupWheelCollider(float mass, float spring, float damper);
    // The terrain layer weights of the splat cell under a world point, one per layer;
    // empty without an active terrain or splat map.
    std::vector<float> GetTextureMix(engine::Vec3 worldPos);
    // Index of the dominant layer under the point: the largest weight, ties to the lower
    // index, 0 when every weight is 0 or there is no terrain.
    int GetTerrainTexture(engine::Vec3 worldPos);

    void Start() override;
    void Update() override;

private:
    void SetUpComponent();
    void AttachParticleCopies(const engine::Handle<engine::GameObject>& particleTemplate);
    void ReadTerrain();
    void DetectPhysicMaterial();
    void DetectTerrain();
    void Emit();
    template <class Surface>
    void Apply(const Surface& surface);
    // The splat cell under the point, without copying; refreshes the terrain.
    std::span<const float> SplatCellAt(engine::Vec3 worldPos);
    float BodySpeed() const;  // m/s of the wheel's rigid body

    // The body the wheel moves with, found at start (a wheel collider reports no
    // attached body of its own).
    engine::RuntimeOnly<engine::Handle<engine::Rigidbody>> body_;
    // The ground material's name as last seen, and the same with every " (Instance)"
    // taken out: the surfaces are matched against the latter, made anew only when the
    // name changes.
    struct PlainName {
        std::string seen;
        std::string plain;
    };
    engine::RuntimeOnly<PlainName> groundName_;
    // The material records that match the ground, in table order. A wheel stands on the
    // same material frame after frame, so the names are compared again only when the
    // ground material, its name, or the table (where it lives, how long it is) changes.
    struct SurfaceMatch {
        const engine::PhysicMaterial* material = nullptr;
        const PhysicMaterialSurface* table = nullptr;
        std::size_t tableSize = 0;
        std::vector<std::size_t> records;  // indices into the table
    };
    engine::RuntimeOnly<SurfaceMatch> surfaceMatch_;
};

}  // namespace Velrun

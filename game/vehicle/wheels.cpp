/*
 * Turns a wheel's ground contact into sound, particles and skid marks, once a frame. Update reads
 * the contact, DetectPhysicMaterial and then DetectTerrain look up matching surface records, and
 * Apply writes each match into fields that Emit acts on last. Terrain comes second, so its record
 * overrides the material's where both match. Those fields are not reset when nothing matches, so
 * the last surface stays in force. Start has to find a SurfaceManager before any of this runs,
 * while SetupWheelCollider works without one.
 */
#include "game/vehicle/wheels.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"
#include "engine/physics/terrain_collider.h"

namespace Velrun {
namespace {

constexpr std::string_view kInstanceSuffix = " (Instance)";
constexpr std::string_view kCloneSuffix = "(Clone)";

// The material name with every " (Instance)" taken out.
std::string WithoutInstanceMarks(std::string_view instanceName) {
    std::string plain;
    std::size_t i = 0;
    while (i < instanceName.size()) {
        // Near the end of the name substr returns a shorter piece, which cannot match, so nothing
        // is read past the end. For "Mud (Instance)" the 11-character suffix matches at index 3, i
        // jumps to 14 and "Mud" is left.
        if (instanceName.substr(i, kInstanceSuffix.size()) == kInstanceSuffix) {
            i += kInstanceSuffix.size();
            continue;
        }
        plain += instanceName[i++];
    }
    return plain;
}

// A particle copy is named after its template followed by "(Clone)".
bool IsCopyOf(std::string_view childName, std::string_view templateName) {
    // The length test makes this an exact match without building the joined string:
    // "DustBig(Clone)" starts with "Dust" and ends with "(Clone)", but its 14 characters are not 4
    // + 7.
    return childName.size() == templateName.size() + kCloneSuffix.size() && childName.starts_with(templateName) &&
           childName.ends_with(kCloneSuffix);
}

}  // namespace

void Wheels::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "surfaceManager", surfaceManager);
    engine::Field(v, "currentTexture", currentTexture);
    engine::Field(v, "currentPhysicMaterial", currentPhysicMaterial);
    engine::Field(v, "wheelCollider", wheelCollider);
    engine::Field(v, "skidmarks", skidmarks);
    engine::Field(v, "lastSkid", lastSkid);
    engine::Field(v, "terrain", terrain);
    engine::Field(v, "terrainData", terrainData);
    engine::Field(v, "splatPrototypes", splatPrototypes);
    engine::Field(v, "skidAudioSource", skidAudioSource);
    engine::Field(v, "shouldEmit", shouldEmit);
    engine::Field(v, "wheelOnPenaltySurface", wheelOnPenaltySurface);
    engine::Field(v, "particleToEmit", particleToEmit);
    engine::Field(v, "useSkidmarks", useSkidmarks);
    engine::Field(v, "wheelParticleChildren", wheelParticleChildren);
}

void Wheels::SetupWheelCollider(float mass, float spring, float damper) {
    // Looked up here as well as in SetUpComponent, so the suspension can be set up whether or not
    // Start has run.
    if (!wheelCollider) wheelCollider = GetComponent<engine::WheelCollider>();
    engine::WheelCollider* wheel = wheelCollider.Get();
    if (wheel == nullptr) {
        engine::Log::Error("Wheels on '" + gameObject().name + "' has no WheelCollider on its object; add one to set up the suspension");
        return;
    }
    wheel->suspensionSpring.spring = spring;
    wheel->suspensionSpring.damper = damper;
    wheel->mass = mass;
    wheel->wheelDampingRate = 1;
}

void Wheels::Start() {
    surfaceManager = engine::FindObjectOfType<SurfaceManager>();
    // SetUpComponent dereferences the manager without a test of its own, so this return must stay
    // ahead of it.
    if (!surfaceManager) return;
    SetUpComponent();
    ReadTerrain();
}

void Wheels::SetUpComponent() {
    if (!wheelCollider) wheelCollider = GetComponent<engine::WheelCollider>();
    if (!wheelCollider)
        engine::Log::Error("Wheels on '" + gameObject().name + "' has no WheelCollider on its object; the wheel shows no surface effects");
    // Searched from the parents because the body belongs to the vehicle; without one, BodySpeed
    // and Emit take the wheel as standing still.
    body_.value = GetComponentInParent<engine::Rigidbody>();
    skidmarks = engine::FindObjectOfType<Skidmark>();
    skidAudioSource = GetComponent<engine::AudioSource>();
    if (engine::AudioSource* source = skidAudioSource.Get()) {
        source->spatialBlend = 1;
        source->loop = true;
        // The loop runs for the whole race and only its volume moves: it starts silent,
        // not at full volume fading down over the first second.
        source->volume = 0;
    }
    const SurfaceManager& surfaces = *surfaceManager;
    // Both tables are walked so that whichever record Apply meets later, its particle copy already
    // hangs under this wheel.
    for (const TerrainSurface& s : surfaces.terrainSurfaceTypes) AttachParticleCopies(s.skidParticle);
    for (const PhysicMaterialSurface& s : surfaces.physicMaterialSurface) AttachParticleCopies(s.skidParticle);
}

void Wheels::AttachParticleCopies(const engine::Handle<engine::GameObject>& particleTemplate) {
    const engine::GameObject* original = particleTemplate.Get();
    if (original == nullptr) return;
    std::string copyName = original->name + std::string(kCloneSuffix);
    // Records that share a template share one copy. The test goes by name, so templates need
    // distinct names to get copies of their own.
    if (std::find(wheelParticleChildren.begin(), wheelParticleChildren.end(), copyName) != wheelParticleChildren.end()) return;
    engine::GameObject& copy = gameObject().scene().Instantiate(*original, transform().position(), engine::kQuatIdentity, &transform());
    // Apply finds the copy again by this exact name through IsCopyOf, so the two must keep the
    // same form.
    copy.name = copyName;
    std::vector<engine::ParticleSystem*> systems;
    copy.GetComponentsInChildren(systems, true);
    // With their own emission off, the copies stay quiet until Emit asks for a particle.
    for (engine::ParticleSystem* system : systems) system->emission.enabled = false;
    wheelParticleChildren.push_back(std::move(copyName));
}

void Wheels::ReadTerrain() {
    engine::Terrain* active = engine::Terrain::activeTerrain();
    terrain = active;
    if (active == nullptr) return;
    terrainData = active->terrainData;
    // DetectTerrain turns layer indices into texture ids through this list; when it is empty,
    // every index fails the range test there.
    splatPrototypes = terrainData ? terrainData->terrainLayers : std::vector<engine::TerrainLayer>{};
}

void Wheels::Update() {
    if (!surfaceManager) return;
    engine::AudioSource* source = skidAudioSource.Get();
    // A source with no clip yet has nothing to loop; it starts once a surface gives one.
    // A switched-off source stays off (it could not play, and would warn every frame).
    // Playing is the usual answer: asked first, it spares the hierarchy walk.
    if (source != nullptr && source->clip && !source->isPlaying() && source->isActiveAndEnabled()) source->Play();
    const engine::WheelCollider* wheel = wheelCollider.Get();
    if (wheel == nullptr) return;
    wheel->GetGroundHit(wheelHit);
    // Both lookups must precede Emit: Apply may raise shouldEmit for an off-road surface, and Emit
    // has to see that in the same frame.
    DetectPhysicMaterial();
    DetectTerrain();
    Emit();
}

float Wheels::BodySpeed() const {
    const engine::Rigidbody* body = body_.value.Get();
    return body != nullptr ? engine::Magnitude(body->velocity()) : 0.0f;
}

// Serves both record types through the field names they share. A record without a sound or
// particle leaves the previous one in place, whereas the skid-mark and penalty flags are
// overwritten by every match.
template <class Surface>
void Wheels::Apply(const Surface& surface) {
    engine::AudioSource* source = skidAudioSource.Get();
    if (source != nullptr && surface.skidSound && source->clip.asset != surface.skidSound.asset) source->clip = surface.skidSound;
    if (const engine::GameObject* particleTemplate = surface.skidParticle.Get()) {
        for (engine::Transform* child : transform().children()) {
            if (!IsCopyOf(child->gameObject().name, particleTemplate->name)) continue;
            if (auto* system = child->gameObject().GetComponent<engine::ParticleSystem>()) particleToEmit = system;
            break;
        }
    }
    // Only ever raises shouldEmit; lowering it is left to the drive component. The speed must
    // exceed the limit, so exactly 5 m/s does not count.
    if (surface.surfaceType == SurfaceType::OffRoad && source != nullptr && BodySpeed() > kOffRoadEffectSpeed) {
        shouldEmit = true;
        source->volume = kOffRoadSkidVolume;
    }
    useSkidmarks = surface.allowSkidmark;
    wheelOnPenaltySurface = surface.isPenaltySurface;
}

void Wheels::DetectPhysicMaterial() {
    engine::Collider* ground = wheelHit.collider;
    if (ground == nullptr) return;
    const std::shared_ptr<engine::PhysicMaterial>& material = ground->material();
    if (!material) return;
    if (currentPhysicMaterial.asset != material) currentPhysicMaterial.asset = material;
    PlainName& name = *groundName_;
    SurfaceMatch& match = *surfaceMatch_;
    const std::vector<PhysicMaterialSurface>& table = surfaceManager->physicMaterialSurface;
    if (name.seen != material->name) {
        name.seen = material->name;
        name.plain = WithoutInstanceMarks(material->name);
        // Forces the comparison below to fail, since a renamed material can still be the same
        // object at the same address.
        match.material = nullptr;
    }
    if (match.material != material.get() || match.table != table.data() || match.tableSize != table.size()) {
        match.material = material.get();
        match.table = table.data();
        match.tableSize = table.size();
        match.records.clear();
        for (std::size_t k = 0; k < table.size(); ++k)
            if (table[k].physicMaterial && name.plain == table[k].physicMaterial->name) match.records.push_back(k);
    }
    // Several records may match; they are applied in table order, so the last one decides the
    // flags.
    for (const std::size_t k : match.records) Apply(table[k]);
}

void Wheels::DetectTerrain() {
    if (!terrain) return;
    // With no contact the texture is left as it was, so a wheel in the air keeps its last terrain
    // layer; landing on a collider that is not terrain clears it.
    if (wheelHit.collider != nullptr) {
        if (engine::ComponentCast<engine::TerrainCollider>(wheelHit.collider) != nullptr) {
            const int layer = GetTerrainTexture(transform().position());
            if (layer >= 0 && layer < static_cast<int>(splatPrototypes.size())) {
                const std::string& texture = splatPrototypes[static_cast<std::size_t>(layer)].texture;
                if (currentTexture != texture) currentTexture = texture;
            } else {
                currentTexture.clear();
            }
        } else {
            currentTexture.clear();
        }
    }
    if (currentTexture.empty()) return;
    for (const TerrainSurface& surface : surfaceManager->terrainSurfaceTypes)
        if (surface.texture == currentTexture) Apply(surface);
}

void Wheels::Emit() {
    engine::AudioSource* source = skidAudioSource.Get();
    const bool grounded = wheelHit.collider != nullptr;
    if (!shouldEmit || !grounded) {
        // Breaks the trail, so the next mark starts afresh instead of joining up across the gap.
        lastSkid = -1;
        // Fades by one full volume unit per second whatever the frame rate: from 0.8 it takes 0.8
        // s to fall silent.
        if (source != nullptr) source->volume = std::max(0.0f, source->volume - engine::Time::deltaTime());
        return;
    }
    if (engine::ParticleSystem* particles = particleToEmit.Get()) particles->Emit(1);
    const engine::Rigidbody* body = body_.value.Get();
    const engine::Vec3 velocity = body != nullptr ? body->velocity() : engine::Vec3(0);
    // Where the contact will be at the next physics step, so marks keep up with the car.
    const engine::Vec3 markPosition = wheelHit.point + velocity * engine::Time::fixedDeltaTime();
    if (Skidmark* marks = skidmarks.Get())
        lastSkid = useSkidmarks ? marks->AddSkidMark(markPosition, wheelHit.normal, kSkidMarkIntensity, lastSkid) : -1;
    // The 0.5 is the floor for an emitting wheel: slips of -0.2 and 0.1 give 0.8, and a combined
    // slip of 0.5 or more gives full volume.
    if (source != nullptr)
        source->volume = engine::Mathf::Clamp01(std::fabs(wheelHit.sidewaysSlip) + std::fabs(wheelHit.forwardSlip) + 0.5f);
}

std::span<const float> Wheels::SplatCellAt(engine::Vec3 worldPos) {
    engine::Terrain* active = engine::Terrain::activeTerrain();
    terrain = active;
    if (active == nullptr) {
        terrainData = {};
        return {};
    }
    if (terrainData.asset != active->terrainData.asset) terrainData = active->terrainData;
    const engine::TerrainData* data = terrainData.get();
    // An empty span stands for no cell; GetTerrainTexture then answers 0 and GetTextureMix an
    // empty vector.
    if (data == nullptr || data->alphamapWidth() <= 0 || data->alphamapHeight() <= 0) return {};
    const engine::Vec3 origin = active->GetPosition();
    const engine::Vec3 size = data->size();
    // Integer part, towards zero; the map clamps what falls outside it.
    const int column = static_cast<int>((worldPos.x - origin.x) / size.x * static_cast<float>(data->alphamapWidth()));
    // The offset from the terrain's corner becomes a share of its size, then a cell: with origin
    // -100, size 200 and 512 rows, a z of 50 gives 150 / 200 * 512 = 384.
    const int row = static_cast<int>((worldPos.z - origin.z) / size.z * static_cast<float>(data->alphamapHeight()));
    return data->GetAlphamap(column, row);
}

std::vector<float> Wheels::GetTextureMix(engine::Vec3 worldPos) {
    const std::span<const float> cell = SplatCellAt(worldPos);
    return {cell.begin(), cell.end()};
}

int Wheels::GetTerrainTexture(engine::Vec3 worldPos) {
    const std::span<const float> cell = SplatCellAt(worldPos);
    int best = 0;
    // Starting at 1 means an empty cell is never indexed, and the strict comparison keeps the
    // earlier layer on a tie: weights 0.2, 0.4, 0.4 give 1.
    for (std::size_t i = 1; i < cell.size(); ++i)
        if (cell[i] > cell[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
    return best;
}

}  // namespace Velrun

// Beside the ghost: spawning the time-trial ghost, playing the replay behind the
// results, and fitting the player's chosen rims.

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/camera_manager.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/replay/ghost_vehicle.h"
#include "game/replay/replay_manager.h"
#include "game/standins/vehicle_physics_customization.h"
#include "game/ui/race_ui.h"

namespace Velrun {
namespace {

// The automatic replay fades in from black at this rate (alpha per second).
constexpr float kReplayFadeSpeed = 0.5f;
// The built-in blended shader a ghost uses when the scene sets none.
constexpr std::string_view kGhostShaderName = "Transparent/Diffuse";

}  // namespace

// Keeps at most one ghost: the previous one is destroyed before the new copy takes its place in
// activeGhostCar. The copy starts with the racer's components, so it is moved to another layer,
// made translucent and cut off from its controls before playback starts.
void RaceManager::CreateGhostVehicle(engine::GameObject& racer) {
    if (engine::GameObject* previous = activeGhostCar.Get()) engine::Destroy(*previous);

    engine::GameObject& ghost = engine::Instantiate(racer, engine::Vec3{0, 0, 0}, engine::kQuatIdentity);
    ghost.name = "Ghost";
    ghost.tag = "Untagged";  // never taken for the player
    activeGhostCar = &ghost;

    // ChangeLayer reaches descendants only, so the ghost's root object keeps the layer it was
    // copied with.
    ChangeLayer(ghost, "IgnoreCollision");
    ChangeMaterial(ghost);
    // This also sets finishedRace, but on the copy's Statistics; the racer being copied keeps its
    // controls and its state.
    if (auto* stats = ghost.GetComponent<Statistics>()) DisableRacerInput(*stats);
    if (auto* recorder = ghost.GetComponent<GhostVehicle>()) recorder->StartGhost();
}

// Both configuration checks come before the first renderer is touched, so a missing material or
// shader leaves the ghost wholly unchanged rather than half converted.
void RaceManager::ChangeMaterial(engine::GameObject& racer) {
    if (useGhostMaterial && !ghostMaterial) {
        engine::Log::Error("RaceManager: useGhostMaterial is set but ghostMaterial is not; the ghost '" + racer.name +
                           "' keeps its materials");
        return;
    }
    const engine::Shader* shader = ghostShader ? ghostShader.get() : engine::Shader::Find(kGhostShaderName);
    // A missing shader matters only in the translucent mode; with useGhostMaterial the shader is
    // not used.
    if (!useGhostMaterial && shader == nullptr) {
        engine::Log::Error(std::string("RaceManager: no ghost shader (ghostShader is unset and there is no shader '") +
                           std::string(kGhostShaderName) + "'); the ghost '" + racer.name + "' stays opaque");
        return;
    }
    std::vector<engine::MeshRenderer*> renderers;
    racer.GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* renderer : renderers) {
        const int slots = renderer->materialCount();
        if (useGhostMaterial) {
            // Every slot gets the same material: a renderer with 3 slots receives a list of three
            // references to ghostMaterial. ghostAlpha is not applied here, so the opacity is
            // whatever that material defines.
            if (slots > 0) renderer->SetSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(static_cast<std::size_t>(slots), ghostMaterial.asset));
            continue;
        }
        for (int slot = 0; slot < slots; ++slot) {
            engine::Material* own = renderer->GetMaterial(slot);
            if (own == nullptr) continue;
            own->SetShader(shader);
            // Only alpha changes, so the paint colour survives: (0.8, 0.1, 0.1, 1) becomes (0.8,
            // 0.1, 0.1, 0.3) with the default ghostAlpha.
            engine::Color c = own->color();
            c.a = ghostAlpha;
            own->SetColor(c);
        }
    }
}

void RaceManager::AutoStartReplay() {
    ReplayManager* replay = ReplayManager::instance.Get();
    // With no recorded frames the race state, camera and controls all stay as they are.
    if (replay == nullptr || replay->TotalFrames <= 0) return;

    // The coroutine is started on the RaceUI, not on this component. At 0.5 alpha per second a
    // full fade takes 2 s.
    if (RaceUI* ui = RaceUI::instance.Get()) ui->StartCoroutine(ui->ScreenFadeOut(kReplayFadeSpeed));
    // Set directly: the end-of-race routine switches to Complete right after, so the
    // replay runs behind the results screen.
    _raceState = RaceState::Replay;
    replay->replayState = ReplayManager::ReplayState::Playing;
    if (CameraManager* cameras = CameraManager::instance.Get()) cameras->ActivateCinematicCamera();
    // Player and AI input are switched off so that neither drives against the playback. Records
    // whose object is gone are skipped.
    for (const ReplayManager::Racer& record : replay->racers)
        if (engine::GameObject* racer = record.racer.Get())
            if (auto* stats = racer->GetComponent<Statistics>()) DisableRacerInput(*stats);
}

void RaceManager::ChangeWheels() {
    VehiclePhysicsCar* vehicle = VehiclePhysicsCustomization::activePlayerVehicle.Get();
    if (vehicle == nullptr) return;  // the player drives no package car
    // Without a saved choice the index is 0, the first wheel in the list.
    const int rim = engine::Prefs().GetInt("SelectdRim", 0);
    const auto& wheels = VehiclePhysicsCustomization::changableWheels;
    // The range tests must precede the element access. With 4 wheels, 0 to 3 pass and 4 is
    // rejected; an empty list rejects even the default 0.
    if (rim < 0 || static_cast<std::size_t>(rim) >= wheels.size() || !wheels[static_cast<std::size_t>(rim)]) {
        engine::Log::Warning("RaceManager: SelectdRim " + std::to_string(rim) + " names no wheel (the vehicle package lists " +
                             std::to_string(wheels.size()) + "); the player's wheels stay as they are");
        return;
    }
    VehiclePhysicsCustomization::ChangeWheels(*vehicle, *wheels[static_cast<std::size_t>(rim)]);
}

}  // namespace Velrun

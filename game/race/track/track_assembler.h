#pragma once
// The scene step of a track: a TrackModel becomes objects and components under a root
// object, one record to one object, so that the race components find what they expect
// (the route, the containers, the triggers) and the wheels find their surfaces.
//
//   <root>
//     Road, Kerbs, Verge ..., Barriers   mesh collider (physic material) + mesh renderer, layer "Track"
//     Road Markings, Start Gantry        mesh renderer only
//     Terrain                            Terrain + TerrainCollider, layer "Track";
//       Ground 1, 2, ...                 the drawn ground, in tiles that cameras cull one by one
//       Edge West, East, South, North    walls round the ground: nobody falls off the world
//     Route                              WaypointCircuit; the nodes as direct children, in order
//     Finish Line                        trigger box tagged "FinishLine"
//     Checkpoints                        CheckpointContainer; children: trigger box + Checkpoint
//     Brake Zones                        children: trigger box + Brakezone, one per box
//     Nitro Zones                        children: trigger box tagged "NitroTrigger"
//     Grid                               SpawnpointContainer; children: the slots, slot 1 first
//     Time Trial Start
//     Camera Positions                   trackside camera spots (unless another parent is given)
//     Decorations                        stands (solid), and trees and cones merged per ground tile
//
// Everything lands where the model puts it in world space, whatever the root's own
// pose (keep the root unscaled). Triggers sit on "Track" too: a racer that passes
// through the others while it respawns ("IgnoreCollision" still meets "Track") must
// still count the line and the checkpoints.

#include <memory>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/physics/physic_material.h"
#include "game/race/track/track_model.h"

namespace Velrun {

struct TrackAssemblyOptions {
    // Parent of the trackside camera spots (the cinematic camera's positions parent);
    // null puts them under a "Camera Positions" child of the root.
    engine::Transform* cameraPositions = nullptr;
    // Brakezone.targetSpeed per km/h of the model's brake speeds: the display unit of
    // the vehicles that read the zones (1 for KPH, 2.237 / 3.6 for MPH).
    float brakeSpeedPerKmh = 1;
};

// The objects the race code is pointed at; all live under the root (the camera spots
// under their parent).
struct AssembledTrack {
    engine::GameObject* route = nullptr;
    engine::GameObject* finishLine = nullptr;
    engine::GameObject* checkpoints = nullptr;
    engine::GameObject* grid = nullptr;
    engine::GameObject* timeTrialStart = nullptr;
    engine::GameObject* terrain = nullptr;
};

// Builds the model's objects under root, in one batch: they wake together once all of
// them exist, in execution order. Logs (and skips) what cannot be built.
AssembledTrack AssembleTrack(const TrackModel& model, engine::GameObject& root, const TrackAssemblyOptions& options = {});

// The content path of a track surface's physic material: "PhysicMaterials/Asphalt".
inline constexpr std::string_view kPhysicMaterialFolder = "PhysicMaterials/";

// Registers the "PhysicMaterial" asset loader for the track surfaces ("Asphalt",
// "Grass", "Dirt", "Barrier") under kPhysicMaterialFolder, so that the track's colliders
// and a scene's SurfaceManager records share one material object per surface.
void RegisterTrackSurfaceMaterials();

}  // namespace Velrun

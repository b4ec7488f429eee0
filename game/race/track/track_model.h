#pragma once
// TrackModel: everything a race scene needs of one track, as plain data: the meshes and
// the ground, the barriers, the route, the race markers and the dressing. The scene step
// maps each record onto objects and components one to one:
//
//   meshes        one object each: mesh renderer + mesh collider with physicMaterial
//   dressing      one object each: mesh renderer only (road markings, the start gantry)
//   terrain       the terrain object (heightfield collider, splat layers)
//   route         the WaypointCircuit object's direct children, in order (names sort in order)
//   finishLine    trigger box tagged "FinishLine"
//   checkpoints   children of the CheckpointContainer: trigger box + Checkpoint
//   grid          children of the SpawnpointContainer, slot 1 first
//   brakeZones    one object per box: trigger box + Brakezone(targetSpeed)
//   nitroZones    trigger box tagged "NitroTrigger"
//   cameras       children of the cinematic camera's CameraPositionsParent
//   decorations   template instances by kind
//
// Trigger boxes are oriented boxes: rotation turns +Z along the road and +Y up from it.

#include <string>
#include <vector>

#include "engine/math/types.h"
#include "game/race/track/track_mesh.h"
#include "game/race/track/track_terrain.h"

namespace Velrun {

struct TriggerBox {
    engine::Vec3 center{0, 0, 0};          // world, m
    engine::Quat rotation{1, 0, 0, 0};     // +Z along the road, +Y the road's up
    engine::Vec3 size{0, 0, 0};            // full extents, m: x across, y up, z along
};

struct TrackPose {
    engine::Vec3 position{0, 0, 0};       // world, m
    engine::Quat rotation{1, 0, 0, 0};    // +Z along the route, +Y the road's up
};

struct RouteNode {
    std::string name;                  // "Node 000", "Node 001", ...: name order is route order
    engine::Vec3 position{0, 0, 0};    // road centre at the surface, world m
    float distance = 0;                // m along the centre line from the finish line
};

struct TrackCheckpoint {
    enum class Type { Speedtrap, TimeCheckpoint };  // the Checkpoint component's types, same names
    std::string name;                  // "Speed Trap 1", "Checkpoint 2", ...
    Type type = Type::TimeCheckpoint;
    float timeToAdd = 10;              // s: a good driver's time to the next checkpoint, with a margin
    float distance = 0;                // m along the centre line
    TriggerBox box;                    // spans the road and its run-off
};

struct GridSlot {
    std::string name;                  // "Slot 1" is pole position
    TrackPose pose;                    // kSpawnLift above the road, facing along the route
};

struct BrakeZone {
    float targetSpeed = 50;            // km/h, the Brakezone component's unit: grip speed of the bend
    float bendRadius = 0;              // m, centre line at the bend's apex
    float startDistance = 0;           // m along the centre line where braking starts
    float apexDistance = 0;            // m along the centre line where the zone ends
    std::vector<TriggerBox> boxes;     // consecutive boxes over the road from start to apex
};

struct NitroZone {
    float distance = 0;                // m along the centre line
    float straightLength = 0;          // m of straight that follows
    TriggerBox box;
};

struct CameraSpot {
    engine::Vec3 position{0, 0, 0};    // world, m, a few metres beside the road
    engine::Vec3 lookAt{0, 0, 0};      // world point on the road it frames
    float distance = 0;                // m along the centre line of the road point it faces
};

struct Decoration {
    enum class Kind { Tree, Cone, Stand };
    Kind kind = Kind::Tree;
    engine::Vec3 position{0, 0, 0};    // world, on the ground, m
    float yaw = 0;                     // degrees; stands face the road
    float scale = 1;
};

// A barrier wall along one side of the road, for the run of the lap that needs one.
struct BarrierRun {
    int side = 1;                      // -1 left of the driving direction, +1 right
    float startDistance = 0;           // m along the centre line
    float endDistance = 0;             // m along the centre line (below start when it wraps past the line)
    std::vector<engine::Vec3> line;    // foot of the road-facing face, world m, in driving order
};

struct TrackModel {
    std::string name;
    float lapLength = 0;                     // m along the centre line
    std::vector<TrackMesh> meshes;           // road, kerbs, one per run-off surface, barriers
    std::vector<TrackMesh> dressing;         // drawn, never collided with: road markings, start gantry
    TrackTerrain terrain;
    std::vector<BarrierRun> barriers;
    std::vector<RouteNode> route;            // node 0 at the finish line
    TriggerBox finishLine;
    std::vector<TrackCheckpoint> checkpoints;  // in lap order
    float initialCheckpointTime = 10;        // s: from the grid to the first checkpoint, with a margin
    std::vector<GridSlot> grid;              // slot 1 first
    TrackPose timeTrialStart;                // a run-up before the line
    std::vector<BrakeZone> brakeZones;       // in lap order
    std::vector<NitroZone> nitroZones;
    std::vector<CameraSpot> cameras;         // in lap order
    std::vector<Decoration> decorations;

    // The first mesh of a role (and physic material, when given), or nullptr.
    const TrackMesh* FindMesh(TrackMesh::Role role, const std::string& physicMaterial = {}) const;
};

}  // namespace Velrun

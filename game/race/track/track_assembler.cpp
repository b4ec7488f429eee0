// Sections:
//   surfaces      physic materials and ground colours of the track surfaces
//   objects       child objects, trigger boxes
//   meshes        road, kerb, run-off and barrier objects; drawn-only dressing
//   terrain       heightfield, splat layers and the ground mesh
//   race markers  route, finish line, checkpoints, zones, grid, time-trial start, cameras
//   decorations   stands, and trees and cones batched per ground tile
//   AssembleTrack

#include "game/race/track/track_assembler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/content/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "engine/physics/terrain_data.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "game/race/brakezone.h"
#include "game/race/checkpoint.h"
#include "game/race/checkpoint_container.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/waypoint_circuit.h"

namespace Velrun {
namespace {

// ---------------------------------------------------------------------------- surfaces

struct SurfaceLook {
    std::string_view name;
    float dynamicFriction;  // sliding bodies (a crashed bike, a car against a wall); wheels use their own curves
    float staticFriction;
    float bounciness;
    engine::Color ground;   // terrain colour where this layer dominates
};

// Barriers are slick so that a racer scraping along one is deflected rather than stopped.
constexpr std::array<SurfaceLook, 4> kSurfaces{{
    {"Asphalt", 0.8f, 0.9f, 0.0f, {0.32f, 0.32f, 0.34f, 1}},
    {"Grass", 0.45f, 0.5f, 0.0f, {0.30f, 0.52f, 0.22f, 1}},
    {"Dirt", 0.55f, 0.6f, 0.0f, {0.50f, 0.38f, 0.24f, 1}},
    {"Barrier", 0.3f, 0.3f, 0.1f, {0.80f, 0.80f, 0.80f, 1}},
}};

const SurfaceLook* FindSurface(std::string_view name) {
    for (const SurfaceLook& s : kSurfaces)
        if (s.name == name) return &s;
    return nullptr;
}

std::string SurfaceNames() {
    std::string out;
    for (const SurfaceLook& s : kSurfaces) out += (out.empty() ? "" : ", ") + std::string(s.name);
    return out;
}

std::shared_ptr<engine::PhysicMaterial> SurfaceMaterial(std::string_view surface) {
    return engine::Assets::Load<engine::PhysicMaterial>(std::string(kPhysicMaterialFolder) + std::string(surface));
}

engine::Color GroundColour(std::string_view layer) {
    const SurfaceLook* s = FindSurface(layer);
    return s != nullptr ? s->ground : engine::Color{0.5f, 0.5f, 0.5f, 1};
}

// ----------------------------------------------------------------------------- objects

class Assembler {
public:
    Assembler(const TrackModel& model, engine::GameObject& root, const TrackAssemblyOptions& options)
        : model_(model), root_(root), options_(options), scene_(root.scene()) {
        trackLayer_ = engine::Settings().NameToLayer("Track");
        if (trackLayer_ < 0) {
            engine::Log::Error("Track '" + model.name + "': the project has no \"Track\" layer; the road, ground and triggers stay on " +
                               "\"Default\". Add \"Track\" to the layers of project.json");
            trackLayer_ = 0;
        }
        // A run that never draws gets no renderers at all: the colliders alone make the race.
        if (engine::Renderer::neverDraws()) return;
        const engine::Shader* diffuse = engine::Shader::Find("Diffuse");
        if (diffuse != nullptr) {
            look_ = std::make_shared<engine::Material>(diffuse);
            look_->name = "Track Vertex Colours";
        } else {
            engine::Log::Error("Track '" + model.name + "': no \"Diffuse\" shader; the track is built without renderers");
        }
    }

    AssembledTrack Build();

private:
    engine::GameObject& Child(engine::Transform& parent, std::string name, engine::Vec3 position = {0, 0, 0},
                              engine::Quat rotation = engine::kQuatIdentity) {
        engine::GameObject& go = scene_.CreateGameObject(std::move(name), &parent);
        go.transform().SetPositionAndRotation(position, rotation);
        return go;
    }
    engine::GameObject& Child(std::string name) { return Child(root_.transform(), std::move(name)); }

    engine::GameObject& Trigger(engine::Transform& parent, std::string name, const TriggerBox& box) {
        engine::GameObject& go = Child(parent, std::move(name), box.center, box.rotation);
        go.SetLayer(trackLayer_);
        auto& collider = go.AddComponent<engine::BoxCollider>();
        collider.isTrigger = true;
        collider.size = box.size;
        return go;
    }

    // makeMesh() -> std::shared_ptr<engine::Mesh>, called only when the track is drawn: a
    // run that never draws builds none of these meshes.
    template <typename MakeMesh>
    void Render(engine::GameObject& go, MakeMesh&& makeMesh) {
        if (!look_) return;
        go.AddComponent<engine::MeshFilter>().SetSharedMesh(makeMesh());
        go.AddComponent<engine::MeshRenderer>().SetSharedMaterial(look_);
    }

    void BuildMeshes();
    void BuildDressing();
    void BuildTerrain(AssembledTrack& out);
    void BuildGroundTiles(engine::Transform& terrain);
    void BuildGroundEdges(engine::Transform& terrain);
    void BuildRoute(AssembledTrack& out);
    void BuildTriggers(AssembledTrack& out);
    void BuildGrid(AssembledTrack& out);
    void BuildCameras();
    void BuildDecorations();

    const TrackModel& model_;
    engine::GameObject& root_;
    const TrackAssemblyOptions& options_;
    engine::Scene& scene_;
    int trackLayer_ = 0;
    std::shared_ptr<engine::Material> look_;
};

// ------------------------------------------------------------------------------ meshes

std::shared_ptr<engine::Mesh> RenderMesh(const TrackMesh& m) {
    auto mesh = std::make_shared<engine::Mesh>(m.name);
    mesh->SetVertices(m.positions);
    mesh->SetNormals(m.normals);
    mesh->SetUVs(m.uvs);
    mesh->SetColors(m.colors);
    mesh->SetTriangles(std::vector<int>(m.indices.begin(), m.indices.end()));
    mesh->UploadMeshData(true);  // colliders keep their own copy: drawing needs only the GPU's
    return mesh;
}

void Assembler::BuildMeshes() {
    for (const TrackMesh& m : model_.meshes) {
        engine::GameObject& go = Child(m.name);
        go.SetLayer(trackLayer_);
        auto physics = std::make_shared<engine::PhysicsMesh>();
        physics->name = m.name;
        physics->vertices = m.positions;
        physics->indices = m.indices;
        auto& collider = go.AddComponent<engine::MeshCollider>();
        collider.SetSharedMesh(std::move(physics));
        collider.SetSharedMaterial(SurfaceMaterial(m.physicMaterial));
        Render(go, [&] { return RenderMesh(m); });
    }
}

void Assembler::BuildDressing() {
    for (const TrackMesh& m : model_.dressing) {
        engine::GameObject& go = Child(m.name);
        go.SetLayer(trackLayer_);
        Render(go, [&] { return RenderMesh(m); });
    }
}

// ----------------------------------------------------------------------------- terrain

// The engine's height map is square: the model's grid is padded to the longer side by
// repeating its last row or column, which only ever extends the ground outwards.
std::shared_ptr<engine::TerrainData> TerrainDataOf(const TrackModel& model) {
    const TrackTerrain& t = model.terrain;
    const int n = std::max(t.columns, t.rows);
    const float span = static_cast<float>(n - 1) * t.cellSize;
    const float height = t.size.y > 0 ? t.size.y : 1.0f;  // a flat ground keeps a unit scale

    auto data = std::make_shared<engine::TerrainData>();
    data->name = model.name + " Terrain";
    for (const std::string& layer : t.splatLayers) data->terrainLayers.push_back(engine::TerrainLayer{layer, layer});
    data->SetSize({span, height, span});

    std::vector<float> heights(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            heights[static_cast<std::size_t>(r * n + c)] = t.Height(std::min(c, t.columns - 1), std::min(r, t.rows - 1)) / height;
    data->SetHeights(n, std::move(heights));

    const std::size_t layers = t.splatLayers.size();
    const int cells = n - 1;
    std::vector<float> weights(static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells) * layers);
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c)
            for (std::size_t l = 0; l < layers; ++l)
                weights[(static_cast<std::size_t>(r * cells + c)) * layers + l] =
                    t.Weight(std::min(c, t.splatWidth - 1), std::min(r, t.splatHeight - 1), static_cast<int>(l));
    data->SetAlphamaps(cells, cells, std::move(weights));
    return data;
}

// A fixed value in 0..1 per grid point (integer hash): the same ground always looks the same.
float Hash01(int c, int r) {
    std::uint32_t h = static_cast<std::uint32_t>(c) * 73856093u ^ static_cast<std::uint32_t>(r) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// The ground is drawn in square tiles of this many cells, so that a camera draws only the
// tiles in its view (a 4 km circuit's ground is a few hundred thousand triangles).
constexpr int kGroundTileCells = 48;
// A tile with no road, kerb or run-off within this distance is drawn with one vertex in
// kFarGroundStep samples: out there the ground follows a smooth height on a 32 m grid, so
// 16 m between vertices loses no shape but draws a sixteenth of the triangles.
constexpr float kNearRoad = 40.0f;  // m: the embankment and the shoulder
constexpr int kFarGroundStep = 4;

// Sample indices from first to last, every step-th one, the last always included.
std::vector<int> Samples(int first, int last, int step) {
    std::vector<int> out;
    for (int i = first; i < last; i += step) out.push_back(i);
    out.push_back(last);
    return out;
}

// One tile of the ground as drawn: the model's own grid (no padding) over cells
// [c0, c1) × [r0, r1), every step-th sample, coloured by its splat weights. A coarse tile
// carries a skirt down from its border, so that where its straight edge runs above the
// finer neighbour's no gap opens onto the sky.
std::shared_ptr<engine::Mesh> GroundTile(const TrackModel& model, int c0, int r0, int c1, int r1, int step, std::string name) {
    const TrackTerrain& t = model.terrain;
    std::vector<engine::Color> layerColours;
    for (const std::string& layer : t.splatLayers) layerColours.push_back(GroundColour(layer));

    const std::vector<int> cs = Samples(c0, c1, step), rs = Samples(r0, r1, step);
    const int columns = static_cast<int>(cs.size()), rows = static_cast<int>(rs.size());
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::vector<engine::Vec3> vertices(count), normals(count);
    std::vector<engine::Color> colours(count);
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(j * columns + i); };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int c = cs[static_cast<std::size_t>(i)], r = rs[static_cast<std::size_t>(j)];
            vertices[at(i, j)] = {static_cast<float>(c) * t.cellSize, t.Height(c, r), static_cast<float>(r) * t.cellSize};
            const float dx = t.Height(std::min(c + 1, t.columns - 1), r) - t.Height(std::max(c - 1, 0), r);
            const float dz = t.Height(c, std::min(r + 1, t.rows - 1)) - t.Height(c, std::max(r - 1, 0));
            normals[at(i, j)] = engine::Normalized({-dx, 2 * t.cellSize, -dz});
            const int cellX = std::min(c, t.splatWidth - 1), cellZ = std::min(r, t.splatHeight - 1);
            engine::Color mix{0, 0, 0, 1};
            for (std::size_t l = 0; l < layerColours.size(); ++l) {
                const float w = t.Weight(cellX, cellZ, static_cast<int>(l));
                mix.r += layerColours[l].r * w;
                mix.g += layerColours[l].g * w;
                mix.b += layerColours[l].b * w;
            }
            // A gentle, fixed mottle so that wide fields do not read as one flat colour.
            const float mottle = 0.94f + 0.12f * Hash01(c, r);
            colours[at(i, j)] = {mix.r * mottle, mix.g * mottle, mix.b * mottle, 1};
        }
    // Two triangles per cell, front faces up, split along the diagonal the height field's
    // collider uses, so that what is drawn is what the wheels stand on.
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(columns - 1) * static_cast<std::size_t>(rows - 1) * 6);
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            const int a = static_cast<int>(at(i, j)), b = a + 1, d = a + columns, e = d + 1;
            for (int corner : {a, d, b, b, d, e}) triangles.push_back(corner);
        }
    if (step > 1) {
        // Deep enough to reach below the finer neighbour's highest dip under the straight edge.
        constexpr float kSkirtExtra = 0.5f;  // m
        float depth = kSkirtExtra;
        const auto sag = [&](int ca, int ra, int cb, int rb) {
            const int n = std::max(std::abs(cb - ca), std::abs(rb - ra));
            for (int k = 1; k < n; ++k) {
                const float f = static_cast<float>(k) / static_cast<float>(n);
                const int c = ca + (cb - ca) * k / n, r = ra + (rb - ra) * k / n;
                const float straight = engine::Mathf::Lerp(t.Height(ca, ra), t.Height(cb, rb), f);
                depth = std::max(depth, straight - t.Height(c, r) + kSkirtExtra);
            }
        };
        std::vector<std::size_t> border;  // the tile's rim, once round
        for (int i = 0; i + 1 < columns; ++i) border.push_back(at(i, 0));
        for (int j = 0; j + 1 < rows; ++j) border.push_back(at(columns - 1, j));
        for (int i = columns - 1; i > 0; --i) border.push_back(at(i, rows - 1));
        for (int j = rows - 1; j > 0; --j) border.push_back(at(0, j));
        const auto sampleOf = [&](std::size_t v) {
            return std::pair{cs[v % static_cast<std::size_t>(columns)], rs[v / static_cast<std::size_t>(columns)]};
        };
        for (std::size_t k = 0; k < border.size(); ++k) {
            const auto [ca, ra] = sampleOf(border[k]);
            const auto [cb, rb] = sampleOf(border[(k + 1) % border.size()]);
            sag(ca, ra, cb, rb);
        }
        const int firstLow = static_cast<int>(vertices.size());
        for (std::size_t v : border) {
            vertices.push_back(vertices[v] - engine::Vec3{0, depth, 0});
            normals.push_back(normals[v]);
            colours.push_back(colours[v]);
        }
        // Both faces: the skirt is seen from either side of the seam.
        const int n = static_cast<int>(border.size());
        for (int k = 0; k < n; ++k) {
            const int a = static_cast<int>(border[static_cast<std::size_t>(k)]), b = static_cast<int>(border[static_cast<std::size_t>((k + 1) % n)]);
            const int la = firstLow + k, lb = firstLow + (k + 1) % n;
            for (int corner : {a, b, la, la, b, lb, a, la, b, b, la, lb}) triangles.push_back(corner);
        }
    }
    auto mesh = std::make_shared<engine::Mesh>(std::move(name));
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetColors(colours);
    mesh->SetTriangles(triangles);
    mesh->UploadMeshData(true);  // drawn only: the terrain collider has the heightfield
    return mesh;
}

void Assembler::BuildTerrain(AssembledTrack& out) {
    const TrackTerrain& t = model_.terrain;
    if (t.columns < 2 || t.rows < 2 || t.splatLayers.empty()) {
        engine::Log::Error("Track '" + model_.name + "': the model has no ground (" + std::to_string(t.columns) + " × " +
                           std::to_string(t.rows) + " samples, " + std::to_string(t.splatLayers.size()) + " layers); built without terrain");
        return;
    }
    engine::GameObject& go = Child(root_.transform(), "Terrain", t.position);
    go.SetLayer(trackLayer_);
    auto& terrain = go.AddComponent<engine::Terrain>();
    terrain.terrainData.asset = TerrainDataOf(model_);
    auto& collider = go.AddComponent<engine::TerrainCollider>();
    // The base layer's friction for bodies sliding on the ground; the wheels read the
    // splat layer under them.
    collider.SetSharedMaterial(SurfaceMaterial(t.splatLayers.front()));
    BuildGroundTiles(go.transform());
    BuildGroundEdges(go.transform());
    out.terrain = &go;
}

void Assembler::BuildGroundTiles(engine::Transform& terrain) {
    const TrackTerrain& t = model_.terrain;
    const float tileSize = std::max(t.cellSize, 1e-3f) * static_cast<float>(kGroundTileCells);
    const int tileColumns = (t.columns - 2) / kGroundTileCells + 1, tileRows = (t.rows - 2) / kGroundTileCells + 1;
    // Tiles within kNearRoad of a surface the racers drive or run off onto keep every sample.
    std::vector<char> nearRoad(static_cast<std::size_t>(tileColumns) * static_cast<std::size_t>(tileRows), 0);
    const auto tileOf = [&](float world, float origin, int tiles) {
        return std::clamp(static_cast<int>(std::floor((world - origin) / tileSize)), 0, tiles - 1);
    };
    for (const TrackMesh& m : model_.meshes)
        for (const engine::Vec3& p : m.positions) {
            const int x0 = tileOf(p.x - kNearRoad, t.position.x, tileColumns), x1 = tileOf(p.x + kNearRoad, t.position.x, tileColumns);
            const int z0 = tileOf(p.z - kNearRoad, t.position.z, tileRows), z1 = tileOf(p.z + kNearRoad, t.position.z, tileRows);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) nearRoad[static_cast<std::size_t>(z * tileColumns + x)] = 1;
        }
    int tile = 0;
    for (int r0 = 0, row = 0; r0 + 1 < t.rows; r0 += kGroundTileCells, ++row)
        for (int c0 = 0, column = 0; c0 + 1 < t.columns; c0 += kGroundTileCells, ++column) {
            const std::string name = "Ground " + std::to_string(++tile);
            engine::GameObject& go = Child(terrain, name, terrain.position());
            go.SetLayer(trackLayer_);
            const int step = nearRoad[static_cast<std::size_t>(row * tileColumns + column)] != 0 ? 1 : kFarGroundStep;
            Render(go, [&] {
                return GroundTile(model_, c0, r0, std::min(c0 + kGroundTileCells, t.columns - 1), std::min(r0 + kGroundTileCells, t.rows - 1),
                                  step, model_.name + " " + name);
            });
        }
}

// Walls round the ground, so that a racer that leaves the track far enough meets an end
// of the world instead of falling off it (where no respawn ever finds it).
void Assembler::BuildGroundEdges(engine::Transform& terrain) {
    constexpr float kThickness = 2.0f;  // m
    constexpr float kReach = 20.0f;     // m below the lowest and above the highest ground
    const TrackTerrain& t = model_.terrain;
    const float height = t.size.y + 2 * kReach;
    const float midY = t.position.y + t.size.y * 0.5f;
    const float x0 = t.position.x, x1 = x0 + t.size.x, z0 = t.position.z, z1 = z0 + t.size.z;
    struct Wall {
        const char* name;
        engine::Vec3 centre, size;
    };
    const Wall walls[] = {
        {"Edge West", {x0 - kThickness * 0.5f, midY, (z0 + z1) * 0.5f}, {kThickness, height, t.size.z + 2 * kThickness}},
        {"Edge East", {x1 + kThickness * 0.5f, midY, (z0 + z1) * 0.5f}, {kThickness, height, t.size.z + 2 * kThickness}},
        {"Edge South", {(x0 + x1) * 0.5f, midY, z0 - kThickness * 0.5f}, {t.size.x, height, kThickness}},
        {"Edge North", {(x0 + x1) * 0.5f, midY, z1 + kThickness * 0.5f}, {t.size.x, height, kThickness}},
    };
    for (const Wall& w : walls) {
        engine::GameObject& go = Child(terrain, w.name, w.centre);
        go.SetLayer(trackLayer_);
        go.AddComponent<engine::BoxCollider>().size = w.size;
    }
}

// ------------------------------------------------------------------------ race markers

void Assembler::BuildRoute(AssembledTrack& out) {
    engine::GameObject& route = Child("Route");
    for (const RouteNode& node : model_.route) Child(route.transform(), node.name, node.position);
    // Added after the nodes so that its Awake takes them (its direct children) in order.
    route.AddComponent<WaypointCircuit>();
    out.route = &route;
}

void Assembler::BuildTriggers(AssembledTrack& out) {
    engine::GameObject& finish = Trigger(root_.transform(), "Finish Line", model_.finishLine);
    finish.tag = "FinishLine";
    out.finishLine = &finish;

    engine::GameObject& checkpoints = Child("Checkpoints");
    checkpoints.AddComponent<CheckpointContainer>();
    for (const TrackCheckpoint& cp : model_.checkpoints) {
        auto& gate = Trigger(checkpoints.transform(), cp.name, cp.box).AddComponent<Checkpoint>();
        gate.checkpointType =
            cp.type == TrackCheckpoint::Type::Speedtrap ? Checkpoint::CheckpointType::Speedtrap : Checkpoint::CheckpointType::TimeCheckpoint;
        gate.timeToAdd = cp.timeToAdd;
    }
    out.checkpoints = &checkpoints;

    engine::GameObject& brakeZones = Child("Brake Zones");
    for (std::size_t z = 0; z < model_.brakeZones.size(); ++z) {
        const BrakeZone& zone = model_.brakeZones[z];
        for (std::size_t b = 0; b < zone.boxes.size(); ++b) {
            const std::string name = "Brake Zone " + std::to_string(z + 1) + "." + std::to_string(b + 1);
            Trigger(brakeZones.transform(), name, zone.boxes[b]).AddComponent<Brakezone>().targetSpeed =
                zone.targetSpeed * options_.brakeSpeedPerKmh;
        }
    }

    engine::GameObject& nitroZones = Child("Nitro Zones");
    for (std::size_t k = 0; k < model_.nitroZones.size(); ++k)
        Trigger(nitroZones.transform(), "Nitro Zone " + std::to_string(k + 1), model_.nitroZones[k].box).tag = "NitroTrigger";
}

void Assembler::BuildGrid(AssembledTrack& out) {
    engine::GameObject& grid = Child("Grid");
    auto& container = grid.AddComponent<SpawnpointContainer>();
    for (const GridSlot& slot : model_.grid)
        container.spawnpoints.emplace_back(&Child(grid.transform(), slot.name, slot.pose.position, slot.pose.rotation));
    out.grid = &grid;
    out.timeTrialStart = &Child(root_.transform(), "Time Trial Start", model_.timeTrialStart.position, model_.timeTrialStart.rotation);
}

void Assembler::BuildCameras() {
    engine::Transform* parent = options_.cameraPositions;
    if (parent == nullptr) parent = &Child("Camera Positions").transform();
    for (std::size_t k = 0; k < model_.cameras.size(); ++k) {
        const CameraSpot& spot = model_.cameras[k];
        const std::string number = std::to_string(k + 1);
        Child(*parent, "Camera " + std::string(number.size() < 2 ? "0" : "") + number, spot.position,
              engine::LookRotation(spot.lookAt - spot.position));
    }
}

// ------------------------------------------------------------------------- decorations

// Low-poly, flat-shaded shapes in vertex colours, built once per track and shared by
// every decoration of a kind.
class ShapeMesh {
public:
    // A face with its corners in any winding; it is turned to face outward.
    void Face(std::initializer_list<engine::Vec3> corners, engine::Vec3 outward, engine::Color colour) {
        std::vector<engine::Vec3> c(corners);
        engine::Vec3 n = engine::Cross(c[1] - c[0], c[2] - c[0]);
        if (engine::Dot(n, outward) < 0) {
            std::reverse(c.begin(), c.end());
            n = -n;
        }
        n = engine::Normalized(n);
        const int first = static_cast<int>(vertices_.size());
        for (const engine::Vec3& p : c) {
            vertices_.push_back(p);
            normals_.push_back(n);
            colours_.push_back(colour);
        }
        for (int k = 1; k + 1 < static_cast<int>(c.size()); ++k) triangles_.insert(triangles_.end(), {first, first + k, first + k + 1});
    }
    // An upright box on its bottom face centre; no bottom face.
    void Box(engine::Vec3 base, engine::Vec3 size, engine::Color colour) {
        const engine::Vec3 h{size.x * 0.5f, size.y, size.z * 0.5f};
        const auto p = [&](float x, float y, float z) { return base + engine::Vec3{x * h.x, y * h.y, z * h.z}; };
        Face({p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1)}, {0, 1, 0}, colour);
        Face({p(-1, 0, 1), p(1, 0, 1), p(1, 1, 1), p(-1, 1, 1)}, {0, 0, 1}, colour);
        Face({p(-1, 0, -1), p(1, 0, -1), p(1, 1, -1), p(-1, 1, -1)}, {0, 0, -1}, colour);
        Face({p(1, 0, -1), p(1, 0, 1), p(1, 1, 1), p(1, 1, -1)}, {1, 0, 0}, colour);
        Face({p(-1, 0, -1), p(-1, 0, 1), p(-1, 1, 1), p(-1, 1, -1)}, {-1, 0, 0}, colour);
    }
    // An upright cone on its base centre; no base face.
    void Cone(engine::Vec3 base, float radius, float height, int sides, engine::Color colour) {
        const engine::Vec3 apex = base + engine::Vec3{0, height, 0};
        for (int k = 0; k < sides; ++k) {
            const float a0 = 2 * 3.14159265f * static_cast<float>(k) / static_cast<float>(sides);
            const float a1 = 2 * 3.14159265f * static_cast<float>(k + 1) / static_cast<float>(sides);
            const engine::Vec3 p0 = base + engine::Vec3{std::sin(a0) * radius, 0, std::cos(a0) * radius};
            const engine::Vec3 p1 = base + engine::Vec3{std::sin(a1) * radius, 0, std::cos(a1) * radius};
            const float mid = (a0 + a1) * 0.5f;
            Face({p0, p1, apex}, {std::sin(mid), radius / height, std::cos(mid)}, colour);
        }
    }
    // Another shape, turned by yaw degrees about the vertical, scaled and moved to position.
    void Append(const ShapeMesh& shape, engine::Vec3 position, float yaw, float scale) {
        const engine::Quat turn = engine::Euler(0, yaw, 0);
        const int first = static_cast<int>(vertices_.size());
        for (std::size_t k = 0; k < shape.vertices_.size(); ++k) {
            vertices_.push_back(position + engine::Rotate(turn, shape.vertices_[k] * scale));
            normals_.push_back(engine::Rotate(turn, shape.normals_[k]));
            colours_.push_back(shape.colours_[k]);
        }
        for (int index : shape.triangles_) triangles_.push_back(first + index);
    }
    bool empty() const { return triangles_.empty(); }
    std::shared_ptr<engine::Mesh> Finish(std::string name) const {
        auto mesh = std::make_shared<engine::Mesh>(std::move(name));
        mesh->SetVertices(vertices_);
        mesh->SetNormals(normals_);
        mesh->SetColors(colours_);
        mesh->SetTriangles(triangles_);
        mesh->UploadMeshData(true);  // drawn only
        return mesh;
    }

private:
    std::vector<engine::Vec3> vertices_, normals_;
    std::vector<engine::Color> colours_;
    std::vector<int> triangles_;
};

// Sizes at scale 1, m. A tree's canopy stays inside the 3 m the dresser keeps clear of
// the run-off; a stand fits its 6 m footprint radius and faces +Z (the road).
constexpr float kTrunkHeight = 2.0f, kTrunkWidth = 0.5f, kCrownRadius = 2.6f, kCrownHeight = 6.0f;
constexpr float kConeRadius = 0.3f, kConeHeight = 0.75f;
constexpr engine::Vec3 kStandSize{10.0f, 4.5f, 6.0f};

ShapeMesh TreeShape() {
    ShapeMesh m;
    m.Box({0, 0, 0}, {kTrunkWidth, kTrunkHeight, kTrunkWidth}, {0.40f, 0.28f, 0.18f, 1});
    // A fir in two tiers, the upper one lighter where the sun catches it.
    m.Cone({0, kTrunkHeight * 0.75f, 0}, kCrownRadius, kCrownHeight * 0.65f, 7, {0.14f, 0.36f, 0.17f, 1});
    m.Cone({0, kTrunkHeight * 0.75f + kCrownHeight * 0.35f, 0}, kCrownRadius * 0.7f, kCrownHeight * 0.65f, 7, {0.20f, 0.45f, 0.20f, 1});
    return m;
}

ShapeMesh ConeShape() {
    ShapeMesh m;
    m.Cone({0, 0, 0}, kConeRadius, kConeHeight, 8, {0.95f, 0.45f, 0.10f, 1});
    return m;
}

// Three tiers of seats rising away from the road, under a roof on the back wall.
ShapeMesh StandShape() {
    ShapeMesh m;
    const engine::Color seats{0.55f, 0.58f, 0.62f, 1}, roof{0.75f, 0.20f, 0.18f, 1};
    const float tier = kStandSize.z / 3;
    for (int k = 0; k < 3; ++k)
        m.Box({0, 0, kStandSize.z * 0.5f - tier * (static_cast<float>(k) + 0.5f)}, {kStandSize.x, 1.0f + static_cast<float>(k), tier}, seats);
    m.Box({0, kStandSize.y - 0.3f, 0}, {kStandSize.x, 0.3f, kStandSize.z}, roof);
    m.Box({0, 0, -kStandSize.z * 0.5f + 0.15f}, {kStandSize.x, kStandSize.y - 0.3f, 0.3f}, seats);
    return m;
}

// Trees and cones are many (thousands on a long circuit) and drawn only: they are merged
// into one mesh per kind and ground tile, so that a camera draws a few dozen batches
// instead of thousands of small objects. Stands keep an object each for their collider:
// only the stands, behind the barriers, are solid. Trees and cones beyond the run-off are
// drawn only: a bike wedged against a trunk is thrown out by the depenetration (tens of
// metres up, seen) or pinned with its wheels spinning, which no stuck check notices.
void Assembler::BuildDecorations() {
    engine::GameObject& parent = Child("Decorations");
    const TrackTerrain& t = model_.terrain;
    const float tileSize = std::max(t.cellSize, 1e-3f) * static_cast<float>(kGroundTileCells);
    const ShapeMesh tree = TreeShape(), cone = ConeShape();
    const std::shared_ptr<engine::Mesh> stand = look_ ? StandShape().Finish("Stand") : nullptr;
    // Batches by kind and tile, in a fixed order: (kind, tile row, tile column).
    std::map<std::tuple<int, int, int>, ShapeMesh> batches;
    int stands = 0;
    for (const Decoration& d : model_.decorations) {
        if (d.kind == Decoration::Kind::Stand) {
            engine::GameObject& go = Child(parent.transform(), "Stand " + std::to_string(++stands), d.position, engine::Euler(0, d.yaw, 0));
            go.transform().SetLocalScale({d.scale, d.scale, d.scale});
            Render(go, [&] { return stand; });
            auto& box = go.AddComponent<engine::BoxCollider>();
            box.size = kStandSize;
            box.center = {0, kStandSize.y * 0.5f, 0};
            continue;
        }
        if (!look_) continue;  // trees and cones are drawn only
        const int column = static_cast<int>(std::floor((d.position.x - t.position.x) / tileSize));
        const int row = static_cast<int>(std::floor((d.position.z - t.position.z) / tileSize));
        batches[{static_cast<int>(d.kind), row, column}].Append(d.kind == Decoration::Kind::Tree ? tree : cone, d.position, d.yaw, d.scale);
    }
    int trees = 0, cones = 0;
    for (const auto& [key, batch] : batches) {
        const bool isTree = std::get<0>(key) == static_cast<int>(Decoration::Kind::Tree);
        const std::string name = (isTree ? "Trees " + std::to_string(++trees) : "Cones " + std::to_string(++cones));
        engine::GameObject& go = Child(parent.transform(), name);
        Render(go, [&] { return batch.Finish(model_.name + " " + name); });
    }
}

AssembledTrack Assembler::Build() {
    AssembledTrack out;
    BuildMeshes();
    BuildDressing();
    BuildTerrain(out);
    BuildRoute(out);
    BuildTriggers(out);
    BuildGrid(out);
    BuildCameras();
    BuildDecorations();
    return out;
}

}  // namespace

// ------------------------------------------------------------------------ AssembleTrack

AssembledTrack AssembleTrack(const TrackModel& model, engine::GameObject& root, const TrackAssemblyOptions& options) {
    engine::Scene& scene = root.scene();
    scene.BeginBatch();
    AssembledTrack out = Assembler(model, root, options).Build();
    scene.EndBatch();
    return out;
}

void RegisterTrackSurfaceMaterials() {
    engine::Assets::RegisterLoader(std::string(engine::PhysicMaterial::kAssetType), [](const std::string& path) -> engine::Result<std::shared_ptr<void>> {
        const std::string_view name = std::string_view(path).starts_with(kPhysicMaterialFolder)
                                          ? std::string_view(path).substr(kPhysicMaterialFolder.size())
                                          : std::string_view{};
        const SurfaceLook* surface = FindSurface(name);
        if (surface == nullptr)
            return engine::LoadError{path, 0, 0, "",
                                     "no such physic material; the track surfaces are " + std::string(kPhysicMaterialFolder) + "{" +
                                         SurfaceNames() + "}"};
        auto material = std::make_shared<engine::PhysicMaterial>();
        material->name = std::string(surface->name);
        material->dynamicFriction = surface->dynamicFriction;
        material->staticFriction = surface->staticFriction;
        material->bounciness = surface->bounciness;
        return std::shared_ptr<void>(std::move(material));
    });
}

}  // namespace Velrun

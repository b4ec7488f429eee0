// A track model turned into scene objects: each record of the model becomes the object
// and components the race code and the wheels look for, in the model's place and order,
// and the track builder component reads, builds and hands over a track or says why not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/project_file.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/race/brakezone.h"
#include "game/race/checkpoint.h"
#include "game/race/checkpoint_container.h"
#include "game/race/race_manager.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/track/track_assembler.h"
#include "game/race/track/track_builder_component.h"
#include "game/race/waypoint_circuit.h"
#include "tests/engine/content/content_dir.h"
#include "tests/game/race/track/track_fixtures.h"

namespace Velrun::test {
namespace {

// A world with the game's layers and tags and the track surfaces' materials.
class AssembledTrack : public ::testing::Test {
protected:
    // Surface materials, layer and tag names, and preferences are all in place before a test body
    // runs. The preferences are held in memory, so a test neither reads nor changes saved ones.
    void SetUp() override {
        RegisterTrackSurfaceMaterials();
        const engine::Result<> settings = engine::LoadProjectSettings(engine::Resources::ContentRoot() / "project.json", world.settings);
        ASSERT_TRUE(settings) << settings.error->ToString();
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
    }

    // The shipped track's model, assembled under a fresh root.
    const TrackModel& Assemble(const std::string& file, const TrackAssemblyOptions& options = {}) {
        // The model handed back belongs to what Shipped returns, not to this fixture, so it can be
        // compared with the scene after assembly.
        const BuiltTrack& t = Shipped(file);
        EXPECT_TRUE(t.build.model.has_value()) << file;
        // A second call makes another root and overwrites root and built, while the earlier track
        // stays in the scene. Take what is needed from the first before calling again.
        root = &scene().CreateGameObject("Track");
        built = AssembleTrack(t.model(), *root, options);
        return t.model();
    }

    engine::Scene& scene() { return world.activeScene(); }
    // The path starts below root, so a track has to be assembled or built first, and the root's
    // own name is left out: "Road", not "Track/Road".
    engine::GameObject& Part(std::string_view path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    // This is a layer's index, as game objects hold it. A raycast mask needs the matching bit, 1u
    // << trackLayer().
    int trackLayer() const { return world.settings.NameToLayer("Track"); }

    engine::World world;
    engine::GameObject* root = nullptr;
    // Qualified because the fixture has the same name and would hide the game's type. It holds
    // pointers into the world's scene, and only Assemble fills it: after the builder fixture's
    // Build, parts are reached through Part.
    Velrun::AssembledTrack built;
};

// The comparison is a strict "less than", so a position that came out as NaN fails too.
void ExpectNear(engine::Vec3 a, engine::Vec3 b, const std::string& what) {
    EXPECT_LT(engine::Distance(a, b), 1e-3f) << what;
}

// The size is the collider's own while the position is the object's in the world. A failed ASSERT
// here leaves only this helper, and the calling test goes on with its next object.
void ExpectTriggerAt(const engine::GameObject& go, const TriggerBox& box, int layer) {
    const auto* collider = go.GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr) << go.name;
    EXPECT_TRUE(collider->isTrigger) << go.name;
    EXPECT_EQ(go.layer(), layer) << go.name;
    ExpectNear(go.transform().position(), box.center, go.name + " position");
    ExpectNear(collider->size, box.size, go.name + " size");
    // Facing is compared by the direction it gives rather than by quaternion parts, as q and -q
    // are the same rotation and would differ number by number.
    ExpectNear(go.transform().forward(), engine::Rotate(box.rotation, engine::kVecForward), go.name + " facing");
}

// The order is checked twice, in the hierarchy and in the circuit's own list, because the two are
// separate and both have to follow the model.
TEST_F(AssembledTrack, RouteNodesAreTheRouteObjectsChildrenInRouteOrder) {
    const TrackModel& model = Assemble("harbour_loop.json");
    ASSERT_NE(built.route, nullptr);
    auto* circuit = built.route->GetComponent<WaypointCircuit>();
    ASSERT_NE(circuit, nullptr);
    ASSERT_EQ(built.route->transform().childCount(), static_cast<int>(model.route.size()));
    ASSERT_EQ(circuit->Waypoints().size(), model.route.size());
    float loop = 0;
    for (std::size_t k = 0; k < model.route.size(); ++k) {
        const engine::GameObject& node = built.route->transform().GetChild(static_cast<int>(k))->gameObject();
        EXPECT_EQ(node.name, model.route[k].name);
        // Compared by address: a waypoint with the right name and place that is another object
        // still fails.
        EXPECT_EQ(circuit->Waypoints()[k].Get(), &node);
        ExpectNear(node.transform().position(), model.route[k].position, node.name);
        // The modulo closes the loop: after the last node comes node 0. Four nodes on the corners
        // of a 10 m square give 40 m, not the 30 m of an open path.
        loop += engine::Distance(model.route[k].position, model.route[(k + 1) % model.route.size()].position);
    }
    ASSERT_FALSE(circuit->distances.empty());
    // The last distance has to be the full lap including the closing stretch. The tolerance is
    // wider than for positions, since both sides are sums of many rounded lengths.
    EXPECT_NEAR(circuit->distances.back(), loop, 0.05f);
}

TEST_F(AssembledTrack, EveryTriggerKeepsItsModelsBoxAndMeaning) {
    // A factor of 0.5 makes the scaling visible: a zone of 120 in the model has to arrive as 60,
    // and a speed passed on unscaled would fail.
    const TrackModel& model = Assemble("sunvale_ring.json", {.cameraPositions = nullptr, .brakeSpeedPerKmh = 0.5f});
    ASSERT_NE(built.finishLine, nullptr);
    EXPECT_EQ(built.finishLine->tag, "FinishLine");
    ExpectTriggerAt(*built.finishLine, model.finishLine, trackLayer());

    ASSERT_NE(built.checkpoints, nullptr);
    EXPECT_NE(built.checkpoints->GetComponent<CheckpointContainer>(), nullptr);
    ASSERT_EQ(built.checkpoints->transform().childCount(), static_cast<int>(model.checkpoints.size()));
    for (std::size_t k = 0; k < model.checkpoints.size(); ++k) {
        const TrackCheckpoint& cp = model.checkpoints[k];
        const engine::GameObject& gate = built.checkpoints->transform().GetChild(static_cast<int>(k))->gameObject();
        EXPECT_EQ(gate.name, cp.name);
        ExpectTriggerAt(gate, cp.box, trackLayer());
        const auto* checkpoint = gate.GetComponent<Checkpoint>();
        ASSERT_NE(checkpoint, nullptr);
        // The game and the model have separate enums, so each is reduced to "is a speed trap" and
        // the answers are compared. This way the test does not depend on the numeric values of
        // either.
        EXPECT_EQ(checkpoint->checkpointType == Checkpoint::CheckpointType::Speedtrap, cp.type == TrackCheckpoint::Type::Speedtrap) << cp.name;
        EXPECT_EQ(checkpoint->timeToAdd, cp.timeToAdd) << cp.name;
    }

    const engine::Transform& brakes = Part("Brake Zones").transform();
    // Counts on across zones, because the boxes of all zones lie in one flat list under "Brake
    // Zones". Zones with 2 and 3 boxes take children 0 to 1 and 2 to 4.
    int box = 0;
    for (const BrakeZone& zone : model.brakeZones)
        for (const TriggerBox& b : zone.boxes) {
            // Checked before GetChild so that a missing box ends the test instead of asking for a
            // child that is not there.
            ASSERT_LT(box, brakes.childCount());
            const engine::GameObject& go = brakes.GetChild(box++)->gameObject();
            ExpectTriggerAt(go, b, trackLayer());
            ASSERT_NE(go.GetComponent<Brakezone>(), nullptr) << go.name;
            // Every box of a zone carries the whole zone's target speed, so a racer gets the same
            // figure whichever box it enters.
            EXPECT_FLOAT_EQ(go.GetComponent<Brakezone>()->targetSpeed, zone.targetSpeed * 0.5f) << go.name;
        }
    // The loop only proves that no box is missing; this line proves that there is none too many.
    EXPECT_EQ(box, brakes.childCount());

    const engine::Transform& nitro = Part("Nitro Zones").transform();
    ASSERT_EQ(nitro.childCount(), static_cast<int>(model.nitroZones.size()));
    for (std::size_t k = 0; k < model.nitroZones.size(); ++k) {
        const engine::GameObject& go = nitro.GetChild(static_cast<int>(k))->gameObject();
        EXPECT_EQ(go.tag, "NitroTrigger");
        ExpectTriggerAt(go, model.nitroZones[k].box, trackLayer());
    }
}

// As with the route, the container's list and the children have to agree slot by slot. Rotation is
// checked in full here, by the angle between the two quaternions, and not by the forward direction
// alone.
TEST_F(AssembledTrack, GridSlotsAndTimeTrialStartStandWhereTheModelPutsThem) {
    const TrackModel& model = Assemble("ridgeback_pass.json");
    ASSERT_NE(built.grid, nullptr);
    const auto* container = built.grid->GetComponent<SpawnpointContainer>();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(built.grid->transform().childCount(), static_cast<int>(model.grid.size()));
    ASSERT_EQ(container->spawnpoints.size(), model.grid.size());
    for (std::size_t k = 0; k < model.grid.size(); ++k) {
        const engine::Transform& slot = *built.grid->transform().GetChild(static_cast<int>(k));
        EXPECT_EQ(slot.gameObject().name, model.grid[k].name);
        EXPECT_EQ(container->spawnpoints[k].Get(), &slot.gameObject());
        ExpectNear(slot.position(), model.grid[k].pose.position, slot.gameObject().name);
        EXPECT_LT(engine::QuatAngle(slot.rotation(), model.grid[k].pose.rotation), 0.01f) << slot.gameObject().name;
    }
    ASSERT_NE(built.timeTrialStart, nullptr);
    ExpectNear(built.timeTrialStart->transform().position(), model.timeTrialStart.position, "time-trial start");
    EXPECT_LT(engine::QuatAngle(built.timeTrialStart->transform().rotation(), model.timeTrialStart.rotation), 0.01f);
}

TEST_F(AssembledTrack, EveryMeshIsDrawnAndCollidesAsItsSurface) {
    const TrackModel& model = Assemble("ridgeback_pass.json");
    for (const TrackMesh& mesh : model.meshes) {
        // A mesh's name is also its path directly under the root, so renaming a mesh in the model
        // moves the object this looks up.
        const engine::GameObject& go = Part(mesh.name);
        EXPECT_EQ(go.layer(), trackLayer()) << mesh.name;
        const auto* collider = go.GetComponent<engine::MeshCollider>();
        ASSERT_NE(collider, nullptr) << mesh.name;
        ASSERT_NE(collider->sharedMesh(), nullptr);
        // The collider has to keep the index list exactly, order included. The drawn mesh below is
        // only held to the same number of triangles, which leaves it free to arrange its vertices
        // differently.
        EXPECT_EQ(collider->sharedMesh()->indices, mesh.indices) << mesh.name;
        ASSERT_NE(collider->sharedMaterial(), nullptr) << mesh.name;
        // The surface travels by name from the model to the collider's physics material, so a
        // wrong material is seen here even when the shape is right.
        EXPECT_EQ(collider->sharedMaterial()->name, mesh.physicMaterial);
        const auto* filter = go.GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr) << mesh.name;
        EXPECT_EQ(filter->sharedMesh()->triangleCount(), static_cast<int>(mesh.triangleCount())) << mesh.name;
        ASSERT_NE(go.GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_TRUE(go.GetComponent<engine::MeshRenderer>()->hasMaterial());
    }
}

TEST_F(AssembledTrack, DressingIsDrawnButNeverCollidedWith) {
    const TrackModel& model = Assemble("ridgeback_pass.json");
    // Without this a model with no dressing would pass, as the loop below would have nothing to
    // look at.
    ASSERT_GE(model.dressing.size(), 3u) << "road markings, barrier panels and the start gantry";
    for (const TrackMesh& mesh : model.dressing) {
        const engine::GameObject& go = Part(mesh.name);
        // Asks for the base type, so a collider of whatever derived kind counts as a failure.
        EXPECT_EQ(go.GetComponent<engine::Collider>(), nullptr) << mesh.name;
        const auto* filter = go.GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr) << mesh.name;
        EXPECT_EQ(filter->sharedMesh()->triangleCount(), static_cast<int>(mesh.triangleCount())) << mesh.name;
        ASSERT_NE(go.GetComponent<engine::MeshRenderer>(), nullptr) << mesh.name;
        EXPECT_TRUE(go.GetComponent<engine::MeshRenderer>()->hasMaterial());
    }
}

// Every object of the track in a fixed order, each with what a run that never draws
// must keep of it (its collider) and what it may leave out (its drawing).
struct PartSummary {
    // The names from below the root down to the object, joined with "/". The root itself has an
    // empty path, which lets tracks under different roots be compared.
    std::string path;
    std::string collider;  // the collider's type, empty for none
    // True with either a mesh filter or a renderer, so half of the drawing left behind still
    // counts as drawn.
    bool drawn = false;
    bool operator==(const PartSummary&) const = default;
};

// Lists a parent before its children and the children in hierarchy order. The walk over two such
// lists in the test below relies on this fixed order.
void Summarise(const engine::Transform& t, const std::string& path, std::vector<PartSummary>& out) {
    const engine::GameObject& go = t.gameObject();
    const auto* collider = go.GetComponent<engine::Collider>();
    out.push_back({path, collider != nullptr ? std::string(collider->TypeName()) : std::string(),
                   go.GetComponent<engine::MeshFilter>() != nullptr || go.GetComponent<engine::MeshRenderer>() != nullptr});
    for (const engine::Transform* child : t.children()) Summarise(*child, path + "/" + child->gameObject().name, out);
}

TEST_F(AssembledTrack, RunThatNeverDrawsKeepsEveryObjectAndColliderButNoDrawing) {
    Assemble("harbour_loop.json");
    std::vector<PartSummary> drawn;
    Summarise(root->transform(), "", drawn);

    // The switch is static and outlives this test's world, so it is on for the one assembly only
    // and is put back before anything is checked.
    engine::Renderer::SetNeverDraws(true);
    Assemble("harbour_loop.json");
    engine::Renderer::SetNeverDraws(false);
    std::vector<PartSummary> undrawn;
    Summarise(root->transform(), "", undrawn);

    // If the first track had nothing to draw, the comparison would hold without showing that
    // drawing was left out.
    ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const PartSummary& p) { return p.drawn; }));
    // In the same order: every object, with its collider and without its drawing; an
    // object that is only drawn (no collider) may be left out altogether.
    std::size_t k = 0;
    // The index k moves only on a match. With Road, Markings, Grid drawn and Road, Grid undrawn,
    // Road takes k to 1, Markings differs from Grid and must be drawn-only, and Grid takes k to 2,
    // the end of the list.
    for (const PartSummary& d : drawn) {
        if (k < undrawn.size() && undrawn[k].path == d.path) {
            PartSummary expected = d;
            expected.drawn = false;
            EXPECT_EQ(undrawn[k++], expected) << d.path << " (collider " << d.collider << ")";
        } else {
            EXPECT_TRUE(d.drawn && d.collider.empty()) << d.path << " is missing but not drawn-only";
        }
    }
    // An object found only in the undrawn track never matches, so k stops in front of it and falls
    // short of the size. The message then names that object.
    EXPECT_EQ(k, undrawn.size()) << "objects the drawn track does not have, from " << (k < undrawn.size() ? undrawn[k].path : "");
}

// Ridgeback's ground is taller than wide and climbs 38 m: the square height map must be
// padded on the short side only, and the collider must not drift off its samples when the
// physics engine centres the height field on its height range.
TEST_F(AssembledTrack, TerrainAnswersTheModelsHeightsAndLayersWhereTheWheelsLook) {
    const TrackModel& model = Assemble("ridgeback_pass.json");
    const TrackTerrain& t = model.terrain;
    // A square ground would need no padding and would make this test pass for the wrong reason.
    ASSERT_NE(t.columns, t.rows);
    ASSERT_NE(built.terrain, nullptr);
    EXPECT_EQ(built.terrain->layer(), trackLayer());
    const auto* terrain = built.terrain->GetComponent<engine::Terrain>();
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(built.terrain->GetComponent<engine::TerrainCollider>(), nullptr);
    // The order of the layers matters as well as their names, because DominantLayerAt is compared
    // with the model's answer further down.
    ASSERT_EQ(terrain->terrainData->terrainLayers.size(), t.splatLayers.size());
    for (std::size_t l = 0; l < t.splatLayers.size(); ++l) {
        EXPECT_EQ(terrain->terrainData->terrainLayers[l].name, t.splatLayers[l]);
        EXPECT_EQ(terrain->terrainData->terrainLayers[l].texture, t.splatLayers[l]);
    }

    const TrackLayout& layout = *Shipped("ridgeback_pass.json").layout;
    int checked = 0;
    // Inside the edges: a ray exactly on the height field's border may slip past it.
    for (int r = 3; r < t.rows; r += 7)
        for (int c = 3; c < t.columns; c += 7) {
            // Heights in the model are relative to the ground's own base, so position.y is added
            // to get a world height. With a base of -5 and a stored height of 12, the sample lies
            // at 7.
            const engine::Vec3 sample{t.position.x + static_cast<float>(c) * t.cellSize, t.position.y + t.Height(c, r),
                                      t.position.z + static_cast<float>(r) * t.cellSize};
            // SampleHeight also answers relative to the base, hence the same addition on this
            // side.
            EXPECT_NEAR(t.position.y + terrain->SampleHeight(sample), sample.y, 1e-3f) << c << ", " << r;
            // Layers are asked for half a cell in from the sample, in the middle of a cell. On the
            // sample itself four cells meet, and rounding could pick a different one on each side.
            const engine::Vec3 cell = sample + engine::Vec3{t.cellSize * 0.5f, 0, t.cellSize * 0.5f};
            // Samples in the last column or row have no cell beyond them. With 101 columns the
            // last sample is 100 and the last cell starts at 99.
            if (c + 1 < t.columns && r + 1 < t.rows) {
                EXPECT_EQ(terrain->DominantLayerAt(cell), t.DominantLayerAt(cell.x, cell.z)) << c << ", " << r;
            }
            // Only the ray check is skipped near the track, where the road could be met before the
            // ground. Heights and layers have already been compared for this sample.
            if (!layout.ClearOfTrack(sample, 4)) continue;
            engine::RaycastHit hit;
            // The ray starts 50 above the sample and is 100 long, so a collider shifted up or down
            // by less than 50 is still hit and shows up as a wrong height rather than as a miss.
            ASSERT_TRUE(engine::Physics::Raycast(sample + engine::Vec3{0, 50, 0}, {0, -1, 0}, 100, hit, 1u << trackLayer()));
            if (dynamic_cast<engine::TerrainCollider*>(hit.collider) == nullptr) continue;  // a barrier or the like above the ground
            EXPECT_NEAR(hit.point.y, sample.y, 0.01f) << c << ", " << r;
            ++checked;
        }
    // The loop can pass over samples without testing a ray, so this makes sure that enough of them
    // really reached the terrain collider.
    EXPECT_GT(checked, 100);
}

// The ground is drawn in tiles that together span the whole ground at the model's heights.
// Tiles under and beside the road keep every cell (what is drawn there is what the wheels
// stand on); tiles far from it are coarser, with a skirt below their rim.
TEST_F(AssembledTrack, GroundTilesDrawTheWholeGroundFineNearTheRoadAndCoarseFarFromIt) {
    const TrackModel& model = Assemble("sunvale_ring.json");
    const TrackTerrain& t = model.terrain;
    ASSERT_NE(built.terrain, nullptr);
    int triangles = 0, tiles = 0, fineTilesWithRoad = 0;
    // Start values far outside the ground, so the first vertex replaces them. The tile bounds
    // below work the same way.
    float lowX = 1e9f, lowZ = 1e9f, highX = -1e9f, highZ = -1e9f;
    for (engine::Transform* child : built.terrain->transform().children()) {
        const auto* filter = child->gameObject().GetComponent<engine::MeshFilter>();
        // Children without a mesh are not tiles and take no part in the counts.
        if (filter == nullptr) continue;
        ++tiles;
        ASSERT_NE(child->gameObject().GetComponent<engine::MeshRenderer>(), nullptr);
        const engine::Mesh& mesh = *filter->sharedMesh();
        triangles += mesh.triangleCount();
        float tileLowX = 1e9f, tileLowZ = 1e9f, tileHighX = -1e9f, tileHighZ = -1e9f;
        for (const engine::Vec3& v : mesh.vertices()) {
            const engine::Vec3 world = child->TransformPoint(v);
            tileLowX = std::min(tileLowX, world.x), tileHighX = std::max(tileHighX, world.x);
            tileLowZ = std::min(tileLowZ, world.z), tileHighZ = std::max(tileHighZ, world.z);
            // Vertices are measured from the ground's corner, not the tile's, so dividing by the
            // cell size gives the sample's column and row in the whole ground. Rounding is needed:
            // 11.9999 over 4 has to give 3, where a plain cast would give 2.
            const int c = static_cast<int>(std::lround(v.x / t.cellSize)), r = static_cast<int>(std::lround(v.z / t.cellSize));
            const float ground = t.position.y + t.Height(c, r);
            // On the ground, or a skirt vertex well below it.
            if (std::fabs(world.y - ground) > 1e-3f) {
                // A vertex may be off the ground only downwards and by more than 0.4, so a coarse
                // tile with slightly wrong heights is not mistaken for one with a skirt.
                EXPECT_LT(world.y, ground - 0.4f) << child->gameObject().name << " " << c << ", " << r;
            }
        }
        lowX = std::min(lowX, tileLowX), highX = std::max(highX, tileHighX);
        lowZ = std::min(lowZ, tileLowZ), highZ = std::max(highZ, tileHighZ);
        const bool hasRoad = std::any_of(model.meshes.begin(), model.meshes.end(), [&](const TrackMesh& m) {
            return m.role == TrackMesh::Role::Road && std::any_of(m.positions.begin(), m.positions.end(), [&](const engine::Vec3& p) {
                       // Strictly inside, so a road vertex exactly on the rim two tiles share does
                       // not make either of them a road tile.
                       return p.x > tileLowX && p.x < tileHighX && p.z > tileLowZ && p.z < tileHighZ;
                   });
        });
        if (!hasRoad) continue;
        ++fineTilesWithRoad;
        // The tile's size in cells, found from its bounds: 64 m by 64 m with 2 m cells is 32 by
        // 32, or 1024 cells.
        const int cells = static_cast<int>(std::lround((tileHighX - tileLowX) / t.cellSize)) *
                          static_cast<int>(std::lround((tileHighZ - tileLowZ) / t.cellSize));
        // Two triangles for each cell and not one more, so 1024 cells need exactly 2048. This
        // rules out both a coarser grid and a skirt on a tile with road.
        EXPECT_EQ(mesh.triangleCount(), 2 * cells) << child->gameObject().name;
    }
    // The checks inside the loop say nothing when there are no tiles or none with road, so both
    // are counted.
    EXPECT_GT(tiles, 1);
    EXPECT_GT(fineTilesWithRoad, 1);
    // The fields away from the road are drawn with fewer triangles than the collider has
    // (a quarter fewer at least: Sunvale's ring leaves wide fields inside and around it).
    EXPECT_LT(triangles, 2 * (t.columns - 1) * (t.rows - 1) * 3 / 4);
    // The outer bounds of all tiles together have to meet the ground's edges. The far edge lies
    // columns - 1 cells away, as there is one cell fewer than there are samples.
    EXPECT_NEAR(lowX, t.position.x, 1e-2f);
    EXPECT_NEAR(lowZ, t.position.z, 1e-2f);
    EXPECT_NEAR(highX, t.position.x + static_cast<float>(t.columns - 1) * t.cellSize, 1e-2f);
    EXPECT_NEAR(highZ, t.position.z + static_cast<float>(t.rows - 1) * t.cellSize, 1e-2f);
}

TEST_F(AssembledTrack, WallsRoundTheGroundKeepRacersOnIt) {
    const TrackModel& model = Assemble("harbour_loop.json");
    const TrackTerrain& t = model.terrain;
    const engine::Vec3 centre = t.position + t.size * 0.5f;
    struct Side {
        const char* wall;
        engine::Vec3 inward;  // from outside the ground towards its centre
        float reach;          // m from the centre to this edge
    };
    for (const Side& side : {Side{"Edge West", {1, 0, 0}, t.size.x * 0.5f}, Side{"Edge East", {-1, 0, 0}, t.size.x * 0.5f},
                             Side{"Edge South", {0, 0, 1}, t.size.z * 0.5f}, Side{"Edge North", {0, 0, -1}, t.size.z * 0.5f}}) {
        // Below the base, halfway up and above the highest ground, measured from the base: a wall
        // has to stop a racer that has dropped or jumped as well.
        for (float height : {-10.0f, t.size.y * 0.5f, t.size.y + 10}) {
            // Starts 30 m outside the edge. The centre is already half the height up, so that half
            // is taken off again: with a height of 20 and -10 asked for, the offset is -20, which
            // ends 10 below the base.
            const engine::Vec3 outside = centre - side.inward * (side.reach + 30) + engine::Vec3{0, height - t.size.y * 0.5f, 0};
            engine::RaycastHit hit;
            // At 40 m the ray would end 10 m inside the edge, so a wall set too far in is not hit
            // at all. The inward vectors have length 1, which makes the hit distance metres.
            ASSERT_TRUE(engine::Physics::Raycast(outside, side.inward, 40, hit)) << side.wall << " at " << height;
            EXPECT_EQ(hit.collider->gameObject().name, side.wall);
            EXPECT_NEAR(hit.distance, 30 - 2, 0.05f) << side.wall;  // the wall's outer face, 2 m beyond the edge
        }
    }
}

TEST_F(AssembledTrack, CameraSpotsGoUnderTheGivenParentFacingTheRoad) {
    // Made before the track because the options carry a pointer to its transform, and the
    // assembler puts the spots there.
    engine::GameObject& positions = scene().CreateGameObject("Camera Positions");
    const TrackModel& model = Assemble("harbour_loop.json", {.cameraPositions = &positions.transform()});
    // With a parent given, the track must not make a holder of its own as well; the builder
    // component's test further down expects one under its root.
    EXPECT_EQ(root->transform().Find("Camera Positions"), nullptr);
    ASSERT_EQ(positions.transform().childCount(), static_cast<int>(model.cameras.size()));
    for (std::size_t k = 0; k < model.cameras.size(); ++k) {
        const engine::Transform& spot = *positions.transform().GetChild(static_cast<int>(k));
        ExpectNear(spot.position(), model.cameras[k].position, spot.gameObject().name);
        // The model stores a point to look at, not a direction. The difference is brought to
        // length 1 because forward() is a unit vector, and distance to that point must not count.
        ExpectNear(spot.forward(), engine::Normalized(model.cameras[k].lookAt - model.cameras[k].position), spot.gameObject().name + " facing");
    }
}

// Stands are objects of their own with a collider; trees and cones are drawn in batches
// with no collider, which hold a copy of the shape at every tree and cone of the model.
TEST_F(AssembledTrack, DecorationsStandWhereTheModelPutsThemAndOnlyTheStandsAreSolid) {
    const TrackModel& model = Assemble("harbour_loop.json");
    const engine::Transform& parent = Part("Decorations").transform();
    std::vector<const Decoration*> stands, drawnOnly;
    // Splitting keeps the model's order within each list, so the nth stand object can be held
    // against the nth stand of the model.
    for (const Decoration& d : model.decorations) (d.kind == Decoration::Kind::Stand ? stands : drawnOnly).push_back(&d);
    ASSERT_FALSE(stands.empty());
    ASSERT_FALSE(drawnOnly.empty());

    // World positions of the vertices of all batches together. A batch does not say which tree or
    // cone a vertex came from, so the match is made by place afterwards.
    std::vector<engine::Vec3> batched;
    std::size_t stand = 0;
    for (engine::Transform* child : parent.children()) {
        const engine::GameObject& go = child->gameObject();
        ASSERT_NE(go.GetComponent<engine::MeshRenderer>(), nullptr) << go.name;
        const auto* filter = go.GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr) << go.name;
        if (go.name.starts_with("Stand ")) {
            // Stops before reading past the list when there are more stand objects than stands;
            // the check after the loop catches too few.
            ASSERT_LT(stand, stands.size());
            const Decoration& d = *stands[stand++];
            ExpectNear(go.transform().position(), d.position, go.name);
            EXPECT_NEAR(go.transform().lossyScale().y, d.scale, 1e-4f) << go.name;
            EXPECT_NE(go.GetComponent<engine::Collider>(), nullptr) << go.name;
            continue;
        }
        EXPECT_TRUE(go.name.starts_with("Trees ") || go.name.starts_with("Cones ")) << go.name;
        EXPECT_EQ(go.GetComponent<engine::Collider>(), nullptr) << go.name;
        for (const engine::Vec3& v : filter->sharedMesh()->vertices()) batched.push_back(child->TransformPoint(v));
    }
    EXPECT_EQ(stand, stands.size());
    // Every tree and cone stands on its spot: its shape's lowest corners are there.
    for (const Decoration* d : drawnOnly) {
        // A vertex belongs to the spot if it is level with it to within 0.001 and less than 0.6
        // times the scale away on the ground. At scale 2 that is 1.2, so the search grows with the
        // shape.
        const bool found = std::any_of(batched.begin(), batched.end(), [&](engine::Vec3 v) {
            return std::fabs(v.y - d->position.y) < 1e-3f && std::hypot(v.x - d->position.x, v.z - d->position.z) < 0.6f * d->scale;
        });
        EXPECT_TRUE(found) << (d->kind == Decoration::Kind::Tree ? "tree" : "cone") << " at " << d->position.x << ", " << d->position.z;
    }
}

TEST_F(AssembledTrack, CollidersAndSurfaceRecordsShareOneMaterialPerSurface) {
    Assemble("harbour_loop.json");
    const auto asphalt = engine::Assets::Load<engine::PhysicMaterial>("PhysicMaterials/Asphalt");
    ASSERT_NE(asphalt, nullptr);
    // Compared as the same object, not by name, so a copy of the material made for one collider
    // would fail. Kerbs have no surface of their own and share the road's.
    EXPECT_EQ(Part("Road").GetComponent<engine::MeshCollider>()->sharedMaterial(), asphalt);
    EXPECT_EQ(Part("Kerbs").GetComponent<engine::MeshCollider>()->sharedMaterial(), asphalt);
    for (const char* name : {"Grass", "Dirt", "Barrier"})
        EXPECT_EQ(engine::Assets::Load<engine::PhysicMaterial>(std::string("PhysicMaterials/") + name)->name, name);

    // Capturing starts only now, so the single entry expected below can come from no load but the
    // unknown one.
    engine::LogCapture log;
    EXPECT_EQ(engine::Assets::Load<engine::PhysicMaterial>("PhysicMaterials/Ice"), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    // The message has to list the names that do exist, so that a misspelt surface can be put right
    // from the log alone.
    EXPECT_NE(log.Entries()[0].text.find("PhysicMaterials/{Asphalt, Grass, Dirt, Barrier}"), std::string::npos) << log.Entries()[0].text;
}

// The component in a scene with a race manager, woken in the project's execution order.
class AssembledTrackBuilder : public AssembledTrack {
protected:
    // The race manager is added first on purpose: only the execution order can make the builder
    // wake before it. Track and unit are set inside the batch, so they are there by the time
    // EndBatch wakes the components.
    TrackBuilder& Build(const std::string& track, TrackBuilder::SpeedUnit unit = TrackBuilder::SpeedUnit::MPH) {
        scene().BeginBatch();
        race = &scene().CreateGameObject("Race Manager").AddComponent<RaceManager>();
        builder = &scene().CreateGameObject("Track").AddComponent<TrackBuilder>();
        builder->track = track;
        builder->speedUnit = unit;
        // Points the inherited root at the builder's own object, which lets Part find what the
        // component built.
        root = &builder->gameObject();
        scene().EndBatch();
        return *builder;
    }
    // Both pointers are good until the objects are destroyed. The tests that build in a loop
    // destroy them at the end of a round, and the next Build sets them again.
    RaceManager* race = nullptr;
    TrackBuilder* builder = nullptr;
};

TEST_F(AssembledTrackBuilder, WakesBeforeTheRaceManagerAndHandsItTheTimeTrialStartAndCheckpointClock) {
    // Capturing begins before Build, since the messages of interest are written while the
    // components wake.
    engine::LogCapture log;
    Build("tracks/harbour_loop");
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    ASSERT_TRUE(race->pathContainer);
    // The manager has to hold the very objects under this track's root, so each reference is
    // compared by address with the part of that name.
    EXPECT_EQ(race->pathContainer.Get(), &Part("Route"));
    EXPECT_EQ(race->spawnpointContainer.Get(), &Part("Grid"));
    EXPECT_EQ(race->checkpointContainer.Get(), &Part("Checkpoints"));
    EXPECT_EQ(race->timeTrialStartPoint.Get(), &Part("Time Trial Start"));
    EXPECT_EQ(race->initialCheckpointTime, Shipped("harbour_loop.json").model().initialCheckpointTime);
    EXPECT_NE(root->transform().Find("Camera Positions"), nullptr);
}

TEST_F(AssembledTrackBuilder, BrakeZoneSpeedsAreInTheRacersDisplayUnit) {
    const float kmh = Shipped("harbour_loop.json").model().brakeZones.front().targetSpeed;
    struct Case {
        TrackBuilder::SpeedUnit unit;
        float expected;
    };
    // The model's speeds are in km/h. For KPH they stay as they are; for MPH they go through m/s,
    // so 90 becomes 25 and then 55.925.
    for (const Case& c : {Case{TrackBuilder::SpeedUnit::KPH, kmh}, Case{TrackBuilder::SpeedUnit::MPH, kmh / 3.6f * 2.237f}}) {
        Build("tracks/harbour_loop", c.unit);
        const engine::GameObject& zone = Part("Brake Zones").transform().GetChild(0)->gameObject();
        ASSERT_NE(zone.GetComponent<Brakezone>(), nullptr);
        EXPECT_NEAR(zone.GetComponent<Brakezone>()->targetSpeed, c.expected, 1e-3f) << engine::EnumName(c.unit);
        // Both objects go before the next round, so the next builder and race manager do not share
        // the scene with these. Destroying root takes its zones along.
        scene().DestroyImmediate(race->gameObject());
        scene().DestroyImmediate(*root);
    }
}

TEST_F(AssembledTrackBuilder, DescriptionThatCannotBeBuiltIsLoggedWithItsFileAndBuildsNothing) {
    engine::content_test::ContentDir dir;
    // The misspelt key stands on the third line of the text, after the brace and the name. The
    // case below expects that 3 after the file name, so adding a line above it changes the
    // expected message.
    dir.Write("tracks/typo.json", "{\n  \"name\": \"Typo\",\n  \"defaultWidht\": 12,\n  \"points\": []\n}\n");
    struct Case {
        std::string track;
        std::string message;  // part of the error line that names the problem
    };
    const std::vector<Case> cases{
        {"", "no track is set"},
        {"tracks/nowhere", "tracks/nowhere.json"},
        {"tracks/typo", "typo.json:3"},
    };
    for (const Case& c : cases) {
        // A new capture for each round, so an error from the case before cannot pass for this
        // one's.
        engine::LogCapture log;
        Build(c.track);
        bool reported = false;
        // One matching entry is enough and others may stand beside it. It has to be an error,
        // start with the component and its object, and name the problem, all in the same entry.
        for (const engine::LogEntry& e : log.Entries())
            reported = reported || (e.level == engine::LogLevel::Error && e.text.starts_with("TrackBuilder on 'Track': ") &&
                                    e.text.find(c.message) != std::string::npos);
        EXPECT_TRUE(reported) << "'" << c.track << "' logged:" << (log.Entries().empty() ? " nothing" : " " + log.Entries().front().text);
        // A failed build leaves nothing half done: no child objects, and no start point handed to
        // the race manager.
        EXPECT_EQ(root->transform().childCount(), 0) << c.track;
        EXPECT_FALSE(race->timeTrialStartPoint) << c.track;
        scene().DestroyImmediate(race->gameObject());
        scene().DestroyImmediate(*root);
    }
}

}  // namespace
}  // namespace Velrun::test

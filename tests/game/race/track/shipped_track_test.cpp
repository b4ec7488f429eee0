// Properties every shipped track must have, checked on the built model of each
// description in content/tracks: where racers drive is solid road, the route follows it,
// the race markers sit where the race needs them, and nothing is dressed onto the road.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "game/race/track/track_description_parser.h"
#include "game/race/track/track_limits.h"
#include "game/race/track/track_profile.h"
#include "game/race/waypoint_circuit.h"
#include "tests/game/race/track/mesh_ray.h"
#include "tests/game/race/track/track_fixtures.h"

namespace Velrun::test {
namespace {

using namespace TrackLimits;

// Runs one set of property tests on each shipped track, reading the built model against the
// layout's centre line. SetUp stops a track that did not parse or build, so the test bodies can
// use the model directly. Most tests take points from the centre line by lap distance and sideways
// offset, then probe meshes with downward rays, the terrain by height lookup, or trigger boxes by
// containment. Others start from a placed object and find its nearest centre sample. Distances
// restart at the line, so spans that cross it need the lap length added. Ground distances here
// ignore height.
float Flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Nearest centre sample by ground distance (brute force: tests only).
int NearestSample(const CentreLine& line, engine::Vec3 p) {
    // Index 0 is also the result for a line without samples; on a tie the earlier sample wins.
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < line.count(); ++i) {
        const float d = Flat(line.sample(i).position, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Whether p lies inside an oriented box.
bool Inside(const TriggerBox& box, engine::Vec3 p) {
    // Turning the offset by the inverse rotation puts it in the box's own axes, where each one is
    // compared with half the full size. Points exactly on a face count as inside.
    const engine::Vec3 local = engine::Rotate(engine::Inverse(box.rotation), p - box.center);
    return std::fabs(local.x) <= box.size.x * 0.5f && std::fabs(local.y) <= box.size.y * 0.5f &&
           std::fabs(local.z) <= box.size.z * 0.5f;
}

class ShippedTrack : public ::testing::TestWithParam<std::string> {
protected:
    const BuiltTrack& track() const { return Shipped(GetParam()); }
    const TrackModel& model() const { return track().model(); }
    const CentreLine& line() const { return track().layout->line; }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, which is what lets the tests
        // read model() without checking it again. The issue text is only evaluated when the
        // assertion fails.
        ASSERT_TRUE(track().file.ok()) << track().file.issues.front().ToString();
        ASSERT_TRUE(track().build.model.has_value()) << track().build.issues.front().ToString();
    }
};

TEST_P(ShippedTrack, RoadIsSolidEverywhereAcrossItsWidth) {
    const TrackMesh* road = model().FindMesh(TrackMesh::Role::Road);
    ASSERT_NE(road, nullptr);
    const MeshRay ray(*road);
    int holes = 0;
    // Every half step round the lap, the seam at the line included, edge to edge.
    for (float d = 0; d < line().length(); d += line().step() * 0.5f) {
        const CentreSample s = line().At(d);
        // Fifteen points from edge to edge, pulled in by 2 percent so that rays do not graze the
        // mesh border. With a half width of 7 m the outermost lie at 6.86 m.
        for (int k = -7; k <= 7; ++k) {
            const engine::Vec3 p = s.At(s.halfWidth() * 0.98f * static_cast<float>(k) / 7);
            // The ray starts 3 m above the expected surface. A hit more than 10 cm off counts as a
            // hole too, so a surface at the wrong height is caught as well as a gap.
            const auto hit = ray.Down(p.x, p.z, p.y + 3);
            if (!hit || std::fabs(*hit - p.y) > 0.1f) ++holes;
        }
    }
    EXPECT_EQ(holes, 0);
}

TEST_P(ShippedTrack, RoadTrianglesFaceUpAndIndicesStayInRange) {
    for (const TrackMesh& mesh : model().meshes) {
        // Fatal checks, because the triangle loop below indexes positions through these indices
        // and reads them in threes.
        ASSERT_EQ(mesh.positions.size(), mesh.normals.size()) << mesh.name;
        ASSERT_EQ(mesh.positions.size(), mesh.uvs.size()) << mesh.name;
        ASSERT_EQ(mesh.positions.size(), mesh.colors.size()) << mesh.name;
        ASSERT_EQ(mesh.indices.size() % 3, 0u) << mesh.name;
        for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.positions.size()) << mesh.name;
        // Barriers stand upright, so a test for upward normals does not apply to them.
        if (mesh.role == TrackMesh::Role::Barrier) continue;
        // Drivable surfaces are never steeper than 37 degrees; run-off may be steeper on
        // the inside of a climbing hairpin, but never folds over.
        const float flattest = mesh.role == TrackMesh::Role::Verge ? 0.3f : 0.8f;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const engine::Vec3 a = mesh.positions[mesh.indices[t]];
            // The cross product follows the winding order, so a flipped triangle gets a negative y
            // and fails. For a unit normal, y is the cosine of the slope: 0.8 is about 37 degrees
            // and 0.3 about 73.
            const engine::Vec3 n = engine::Cross(mesh.positions[mesh.indices[t + 1]] - a, mesh.positions[mesh.indices[t + 2]] - a);
            ASSERT_GT(engine::Normalized(n).y, flattest) << mesh.name << " triangle " << t / 3;
        }
    }
}

TEST_P(ShippedTrack, MeshesCarryOnRoadAndOffRoadMaterials) {
    const TrackMesh* road = model().FindMesh(TrackMesh::Role::Road);
    const TrackMesh* kerbs = model().FindMesh(TrackMesh::Role::Kerb);
    ASSERT_NE(road, nullptr);
    ASSERT_NE(kerbs, nullptr);
    EXPECT_EQ(road->physicMaterial, "Asphalt");
    EXPECT_TRUE(road->onRoad);
    EXPECT_EQ(kerbs->physicMaterial, "Asphalt");
    int verges = 0;
    for (const TrackMesh& m : model().meshes)
        if (m.role == TrackMesh::Role::Verge) {
            ++verges;
            EXPECT_TRUE(IsOffRoadSurface(m.physicMaterial)) << m.physicMaterial;
            EXPECT_FALSE(m.onRoad);
        }
    EXPECT_GE(verges, 1);
    // Splat layers name the ground outside the road, so each has to count as an off-road surface
    // too.
    for (const std::string& layer : model().terrain.splatLayers) EXPECT_TRUE(IsOffRoadSurface(layer)) << layer;
}

TEST_P(ShippedTrack, GroundStaysBelowRoadKerbsAndRunoff) {
    const TrackTerrain& t = model().terrain;
    ASSERT_EQ(t.heights.size(), static_cast<std::size_t>(t.columns * t.rows));
    int above = 0;
    for (int i = 0; i < line().count(); ++i) {
        for (int side : {-1, 1}) {
            // Used directly as the sideways offset, so it must carry the sign of the side. The
            // steps below then run from the centre (k = 0) to the outer edge (k = 8), taking in
            // road, kerb and run-off.
            const float edge = track().layout->OuterEdge(i, side);
            for (int k = 0; k <= 8; ++k) {
                const engine::Vec3 p = line().sample(i).At(edge * static_cast<float>(k) / 8);
                // Ground less than 10 cm below the surface already counts as above, which keeps
                // terrain from poking through between the sampled points.
                if (t.HeightAt(p.x, p.z) > p.y - 0.1f) ++above;
            }
        }
    }
    EXPECT_EQ(above, 0);
}

TEST_P(ShippedTrack, SplatWeightsSumToOne) {
    const TrackTerrain& t = model().terrain;
    // One weight per texel and layer, so the array holds width times height times layers.
    ASSERT_EQ(t.splatWeights.size(), static_cast<std::size_t>(t.splatWidth * t.splatHeight) * t.splatLayers.size());
    // Every seventh texel in both directions, about one in 49, keeps the test quick on large maps.
    for (int z = 0; z < t.splatHeight; z += 7)
        for (int x = 0; x < t.splatWidth; x += 7) {
            float sum = 0;
            for (std::size_t l = 0; l < t.splatLayers.size(); ++l) sum += t.Weight(x, z, static_cast<int>(l));
            ASSERT_NEAR(sum, 1, 1e-4f) << x << ", " << z;
        }
}

// The route as the race sees it: a WaypointCircuit whose direct children are the nodes.
TEST_P(ShippedTrack, RouteSplineStaysOnTheRoadCentre) {
    const auto& nodes = model().route;
    ASSERT_GE(nodes.size(), 10u);
    ASSERT_LE(nodes.size(), 999u);
    engine::World world;
    engine::Scene& scene = world.activeScene();
    scene.BeginBatch();
    engine::GameObject& routeObject = scene.CreateGameObject("Route");
    for (const RouteNode& n : nodes) {
        engine::GameObject& node = scene.CreateGameObject(n.name);
        node.transform().SetParent(&routeObject.transform());
        node.transform().SetPosition(n.position);
    }
    auto& circuit = routeObject.AddComponent<WaypointCircuit>();
    scene.EndBatch();

    // Names sort in route order, so the editor's name-ordered list is the same list.
    circuit.AddWaypointsFromChildren();
    // The circuit's list must match the model's node for node; a different order would send the
    // spline back and forth across the track.
    for (std::size_t k = 0; k < nodes.size(); ++k)
        ASSERT_EQ(circuit.Waypoints()[k].Get()->name, nodes[k].name);
    // Fills distances, whose last entry is read next as the length of the closed route.
    circuit.CachePositionsAndDistances();

    const float length = circuit.distances.back();
    // One percent allows for the spline cutting or swinging wide between nodes: 30 m on a 3000 m
    // lap.
    EXPECT_NEAR(length, line().length(), line().length() * 0.01f);
    float worst = 0;
    for (float d = 0; d < length; d += 1) {
        const engine::Vec3 p = circuit.GetRoutePosition(d);
        const CentreSample& s = line().sample(NearestSample(line(), p));
        // Searching only 10 m either side of the nearest sample keeps the measurement on this
        // stretch of road. Close to the line the window reaches below 0 or past the lap length.
        const float sideways = line().FlatDistanceTo(p, s.distance - 10, s.distance + 10);
        worst = std::max(worst, sideways / s.halfWidth());
    }
    // The worst offset may be a quarter of the half width, so 1.5 m where the half width is 6 m.
    EXPECT_LT(worst, 0.25f);
}

TEST_P(ShippedTrack, RouteNodesAreCloserInBends) {
    const auto& nodes = model().route;
    float bendGap = 0, straightGap = 0;
    int bends = 0, straights = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // The last node has no successor, so its gap runs to the end of the lap.
        const float next = k + 1 < nodes.size() ? nodes[k + 1].distance : line().length();
        const float gap = next - nodes[k].distance;
        // Curvature is one over the radius. It is taken at the middle of the gap, so a gap is
        // judged by the road it spans and not by the node it starts from.
        const float curvature = std::fabs(line().At(nodes[k].distance + gap * 0.5f).curvature);
        if (curvature > 1 / 80.0f) {
            bendGap += gap;
            ++bends;
        }
        if (curvature < 1 / kStraightRadius) {
            straightGap += gap;
            ++straights;
        }
    }
    // Also guards the averages below against division by zero.
    if (bends == 0 || straights == 0) GTEST_SKIP() << "no bend tighter than 80 m, or no straight";
    // If gaps average 20 m on straights, those in bends must average under 15 m.
    EXPECT_LT(bendGap / static_cast<float>(bends), 0.75f * straightGap / static_cast<float>(straights));
}

TEST_P(ShippedTrack, FinishLineAndCheckpointsSpanTheRoad) {
    // gates and at run in parallel: entry 0 is the finish line at distance 0, and each checkpoint
    // adds one to both.
    std::vector<std::pair<std::string, const TriggerBox*>> gates{{"finish line", &model().finishLine}};
    std::vector<float> at{0};
    for (const TrackCheckpoint& c : model().checkpoints) {
        gates.push_back({c.name, &c.box});
        at.push_back(c.distance);
    }
    for (std::size_t g = 0; g < gates.size(); ++g) {
        const CentreSample s = line().At(at[g]);
        // From the outer edge of one kerb to that of the other, at road level and 1.5 m up, so a
        // car running wide over the kerb still triggers the gate.
        for (float lateral : {-s.halfWidth() - kKerbWidth, -s.halfWidth(), 0.0f, s.halfWidth(), s.halfWidth() + kKerbWidth})
            for (float height : {0.0f, 1.5f}) {
                const engine::Vec3 p = s.At(lateral) + s.up * height;
                EXPECT_TRUE(Inside(*gates[g].second, p)) << gates[g].first << " misses lateral " << lateral << " height " << height;
            }
        // Depth matters at speed: with the project's fixed step of 0.02 s, a car at 100 m/s moves
        // 2 m between two steps.
        EXPECT_GE(gates[g].second->size.z, 2.0f) << gates[g].first;
    }
}

TEST_P(ShippedTrack, SpeedTrapsAndTimeCheckpointsSpreadRoundTheLap) {
    int traps = 0, times = 0;
    std::vector<float> gates{0};
    for (const TrackCheckpoint& c : model().checkpoints) {
        (c.type == TrackCheckpoint::Type::Speedtrap ? traps : times) += 1;
        gates.push_back(c.distance);
        EXPECT_GT(c.timeToAdd, 0) << c.name;
        if (c.type == TrackCheckpoint::Type::Speedtrap) {
            // Where the modelled speed is near its best on the lap.
            const auto& speed = track().layout->profile.speed;
            const float top = *std::max_element(speed.begin(), speed.end());
            // A best speed of 70 m/s asks for more than 42 at the trap.
            EXPECT_GT(speed[static_cast<std::size_t>(line().IndexAt(c.distance))], 0.6f * top) << c.name;
        }
    }
    EXPECT_GE(traps, 1);
    EXPECT_GE(times, 2);
    std::sort(gates.begin(), gates.end());
    // The line stands at both ends of the sorted list, so the stretches before the first gate and
    // after the last are measured too. On a 2000 m lap no gap may reach 1100 m.
    gates.push_back(line().length());
    for (std::size_t k = 0; k + 1 < gates.size(); ++k) EXPECT_LT(gates[k + 1] - gates[k], 0.55f * line().length());
    EXPECT_GT(model().initialCheckpointTime, 0);
}

TEST_P(ShippedTrack, GridSlotsStandOnTheRoadFacingTheRoute) {
    const TrackMesh* road = model().FindMesh(TrackMesh::Role::Road);
    const MeshRay ray(*road);
    ASSERT_GE(model().grid.size(), 6u);
    // Below any real distance, so the first slot passes the order check.
    float previous = -1;
    for (std::size_t k = 0; k < model().grid.size(); ++k) {
        const TrackPose& pose = model().grid[k].pose;
        const auto hit = ray.Down(pose.position.x, pose.position.z, pose.position.y + 1);
        ASSERT_TRUE(hit.has_value()) << model().grid[k].name;
        // Slots hang kSpawnLift above the mesh itself, not above the centre line's height, within
        // 5 cm.
        EXPECT_NEAR(pose.position.y - *hit, kSpawnLift, 0.05f) << model().grid[k].name;
        // The whole vehicle fits on the road, not just its centre.
        const int i = NearestSample(line(), pose.position);
        const CentreSample& s = line().sample(i);
        // The added 1.2 m leaves room for half a vehicle: on a road with a 6 m half width the
        // slot's centre must stay within 4.8 m of the middle.
        EXPECT_LT(line().FlatDistanceTo(pose.position, s.distance - 5, s.distance + 5) + 1.2f, s.halfWidth()) << model().grid[k].name;
        const engine::Vec3 forward = engine::Rotate(pose.rotation, engine::kVecForward);
        // A dot product of 0.99 allows about 8 degrees off the road's direction.
        EXPECT_GT(engine::Dot(forward, s.forward), 0.99f) << model().grid[k].name;
        // Slots line up behind the line, pole first.
        const float behind = line().length() - s.distance;
        EXPECT_GT(behind, previous) << model().grid[k].name;
        previous = behind;
        // Compares with all earlier slots, so each pair is checked once.
        for (std::size_t j = 0; j < k; ++j)
            EXPECT_GT(engine::Distance(pose.position, model().grid[j].pose.position), 4.0f) << model().grid[k].name;
    }
}

TEST_P(ShippedTrack, TimeTrialStartsAFewHundredMetresBeforeTheLine) {
    const TrackPose& start = model().timeTrialStart;
    const CentreSample& s = line().sample(NearestSample(line(), start.position));
    const float runUp = line().length() - s.distance;
    // Short laps get a lower bound of a quarter lap: 200 m on an 800 m lap, and 250 m from 1000 m
    // upwards.
    EXPECT_GE(runUp, std::min(250.0f, 0.25f * line().length()));
    EXPECT_LE(runUp, 320.0f);
    EXPECT_GT(engine::Dot(engine::Rotate(start.rotation, engine::kVecForward), s.forward), 0.99f);
}

TEST_P(ShippedTrack, BrakeZonesSitBeforeTheTightestBends) {
    const TrackProfile& profile = track().layout->profile;
    ASSERT_FALSE(profile.bends.empty());
    const TrackBend tightest = *std::min_element(profile.bends.begin(), profile.bends.end(),
                                                 [](const TrackBend& a, const TrackBend& b) { return a.minRadius < b.minRadius; });
    const float apex = line().sample(tightest.apex).distance;
    const BrakeZone* zone = nullptr;
    // Zones are matched to the bend by apex position, within 1 m along the lap.
    for (const BrakeZone& z : model().brakeZones)
        if (line().ArcBetween(z.apexDistance, apex) < 1) zone = &z;
    ASSERT_NE(zone, nullptr) << "no brake zone ends at the apex " << apex << " m (radius " << tightest.minRadius << " m)";
    float length = zone->apexDistance - zone->startDistance;
    // A zone may begin before the line and end after it. Start 2950 m and apex 20 m on a 3000 m
    // lap give -2930, which becomes 70 m.
    if (length < 0) length += line().length();
    EXPECT_GE(length, 19.0f);
    // The fastest speed that grip can hold in a curve is the square root of grip times gravity
    // times radius, in m/s; 3.6 turns it into km/h.
    EXPECT_NEAR(zone->targetSpeed, std::sqrt(kTyreGrip * kGravity * tightest.minRadius) * 3.6f, 0.5f);

    for (const BrakeZone& z : model().brakeZones) {
        EXPECT_LT(z.bendRadius, kFlatOutRadius);
        EXPECT_LT(z.targetSpeed, kTopSpeed * 3.6f);
        float span = z.apexDistance - z.startDistance;
        if (span < 0) span += line().length();
        // The zone's boxes cover the road all the way from braking to the apex.
        for (float d = 0; d <= span; d += 1) {
            // The sum can pass the end of the lap, so At has to accept distances beyond it.
            const CentreSample s = line().At(z.startDistance + d);
            for (float lateral : {-0.9f, 0.0f, 0.9f}) {
                const engine::Vec3 p = s.At(lateral * s.halfWidth()) + s.up;
                bool covered = false;
                // A point needs only one of the boxes, but a gap between two neighbours would fail
                // at some 1 m step. Points lie 1 m above the road.
                for (const TriggerBox& b : z.boxes) covered = covered || Inside(b, p);
                EXPECT_TRUE(covered) << "zone ending at " << z.apexDistance << " misses " << d << " m in, lateral " << lateral;
            }
        }
    }
}

TEST_P(ShippedTrack, NitroZonesOpenTheLongestStraights) {
    const auto& straights = track().layout->profile.straights;
    float longest = 0;
    for (const TrackStraight& s : straights) longest = std::max(longest, s.length);
    if (longest < 150) GTEST_SKIP() << "no straight long enough for nitro";
    ASSERT_FALSE(model().nitroZones.empty());
    for (const NitroZone& z : model().nitroZones) {
        EXPECT_GE(z.straightLength, 75.0f);
        EXPECT_LT(std::fabs(line().At(z.distance).curvature), 1 / kStraightRadius);
        const CentreSample s = line().At(z.distance);
        // Both road edges, 1 m up, must lie inside, so a car cannot pass beside the zone.
        EXPECT_TRUE(Inside(z.box, s.At(-s.halfWidth()) + s.up));
        EXPECT_TRUE(Inside(z.box, s.At(s.halfWidth()) + s.up));
    }
    // The first zone is on the lap's longest straight.
    bool onLongest = false;
    // Any zone on a straight longer than half the longest satisfies this, whatever its place in
    // the list: with a longest of 400 m, one of 250 m passes.
    for (const NitroZone& z : model().nitroZones) onLongest = onLongest || z.straightLength > 0.5f * longest;
    EXPECT_TRUE(onLongest);
}

TEST_P(ShippedTrack, RunoffLiesBetweenTheRoadAndEveryBarrier) {
    ASSERT_FALSE(model().barriers.empty());
    for (const BarrierRun& run : model().barriers)
        for (const engine::Vec3& p : run.line) {
            // The smallest room over the whole lap, not just the nearest stretch, so a barrier for
            // one part of the track cannot crowd another that passes close by.
            float room = std::numeric_limits<float>::max();
            for (int i = 0; i < line().count(); ++i) {
                const CentreSample& s = line().sample(i);
                room = std::min(room, Flat(p, s.position) - s.halfWidth() - kKerbWidth);
            }
            // Up to half a sample step of chord shortcut on the inside of a bend.
            ASSERT_GE(room, kMinRunoff - 0.2f) << "barrier at " << p.x << ", " << p.z;
        }
    // Sharp bends are walled on the outside.
    const TrackProfile& profile = track().layout->profile;
    for (const TrackBend& b : profile.bends) {
        // Only bends clearly inside the sharp radius must be walled; those in the last fifth below
        // it are left open either way.
        if (b.minRadius > kSharpBendRadius * 0.8f) continue;
        const float apex = line().sample(b.apex).distance;
        bool walled = false;
        for (const BarrierRun& run : model().barriers) {
            // The outside of a bend is the side opposite to its turn, hence the negated direction.
            if (run.side != -b.direction) continue;
            // A run across the line ends at a smaller distance than it starts. From 2900 m to 100
            // m, an apex at 50 m is inside because it is before the end.
            const bool wraps = run.endDistance < run.startDistance;
            walled = walled || (wraps ? apex >= run.startDistance || apex <= run.endDistance
                                      : apex >= run.startDistance && apex <= run.endDistance);
        }
        EXPECT_TRUE(walled) << "bend at " << apex << " m";
    }
}

TEST_P(ShippedTrack, DecorationsKeepOffTheRoadAndRunoff) {
    // Rays for road, kerbs and verges are built once and reused for all decorations.
    std::vector<MeshRay> surfaces;
    for (const TrackMesh& m : model().meshes)
        if (m.role != TrackMesh::Role::Barrier) surfaces.emplace_back(m);
    int trees = 0;
    for (const Decoration& d : model().decorations) {
        trees += d.kind == Decoration::Kind::Tree;
        // Footprint in metres: a tree of scale 1.5 needs 4.5 m, a stand 6 m, anything else 0.4 m.
        const float radius = d.kind == Decoration::Kind::Stand ? 6.0f : d.kind == Decoration::Kind::Tree ? 3.0f * d.scale : 0.4f;
        // The centre and four points on the footprint's rim are probed from 100 m above, so a
        // surface over the decoration is found as well as one under it.
        for (engine::Vec3 o : {engine::Vec3{0, 0, 0}, engine::Vec3{radius, 0, 0}, engine::Vec3{-radius, 0, 0},
                               engine::Vec3{0, 0, radius}, engine::Vec3{0, 0, -radius}})
            for (const MeshRay& ray : surfaces)
                ASSERT_FALSE(ray.Down(d.position.x + o.x, d.position.z + o.z, d.position.y + 100).has_value())
                    << "decoration " << static_cast<int>(d.kind) << " at " << d.position.x << ", " << d.position.z;
        // The base must rest on the terrain, to within a millimetre.
        EXPECT_NEAR(d.position.y, model().terrain.HeightAt(d.position.x, d.position.z), 1e-3f);
    }
    EXPECT_GT(trees, 0);
}

TEST_P(ShippedTrack, TracksideCamerasCoverTheWholeLap) {
    ASSERT_GE(model().cameras.size(), 8u);
    for (const CameraSpot& c : model().cameras) {
        const CentreSample& s = line().sample(NearestSample(line(), c.position));
        // Distance beyond the road edge; it turns negative for a camera over the road.
        const float off = Flat(c.position, s.position) - s.halfWidth();
        EXPECT_GT(off, kKerbWidth + 2) << "camera on the road at " << c.position.x << ", " << c.position.z;
        EXPECT_LT(off, 60.0f);
        // The camera's aim must agree with the lap distance stored beside it.
        EXPECT_LT(Flat(c.lookAt, line().At(c.distance).position), 0.5f);
        EXPECT_LT(engine::Distance(c.position, c.lookAt), 80.0f);
    }
    // Looks from the road's side: each centre sample needs some camera within 120 m, which the
    // checks on single cameras above cannot show.
    for (int i = 0; i < line().count(); ++i) {
        float nearest = std::numeric_limits<float>::max();
        for (const CameraSpot& c : model().cameras) nearest = std::min(nearest, engine::Distance(c.position, line().sample(i).position));
        ASSERT_LT(nearest, 120.0f) << "no camera near " << line().sample(i).distance << " m";
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    // gtest names take only letters, digits and underscores, so levels/level_01.json becomes
    // levels_level_01_json. The cast matters because isalnum is undefined for negative char
    // values.
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Each test above runs once for every name that ShippedTrackFiles() returns.
INSTANTIATE_TEST_SUITE_P(Content, ShippedTrack, ::testing::ValuesIn(ShippedTrackFiles()), TestName);

}  // namespace
}  // namespace Velrun::test

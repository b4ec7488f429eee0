/*
 * Checks route queries on closed loops whose answers can be worked out by hand. Where the scene is
 * batched, a test creates the nodes as children, adds the route component after them, and queries
 * only once the batch has ended. A query turns a distance into a segment, four control point
 * indices and a fraction between the middle two, and leaves these in public fields. The tests
 * therefore query first and read the fields straight after, since the next query overwrites them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/vector_math.h"
#include "game/race/waypoint_circuit.h"
#include "tests/game/race/waypoint_circuit_square.h"

namespace Velrun::test {
namespace {

using engine::Vec3;

// Compares axis by axis, so the tolerance bounds each coordinate and not the distance between the
// points. A tolerance of 0 demands equal values. The label tells apart the cases of a table that
// share this helper.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Four nodes give five table entries, because the loop is closed by repeating node 0 at the end
// with the full length as its distance. numPoints still counts the nodes alone.
TEST(WaypointCircuit, CachesNodePositionsAndCumulativeDistancesOfTheClosedLoop) {
    engine::World world;
    WaypointCircuit& route = BuildSquareRoute(world.activeScene());
    EXPECT_EQ(route.numPoints, 4);
    ASSERT_EQ(route.distances.size(), 5u);
    ASSERT_EQ(route.points.size(), 5u);
    const float expected[] = {0, 100, 200, 300, 400};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(route.distances[k], expected[k]) << k;
        // The remainder maps the fifth entry, k = 4, back to node 0. The tolerance is 0 because
        // the table should hold the node positions themselves, with no arithmetic in between.
        ExpectNear(route.points[k], kSquareNodes[k % 4], 0, "point " + std::to_string(k));
    }
    // This has to come before any query, since the query below is what fills the length from the
    // table.
    EXPECT_EQ(route.Length, 0) << "filled on the first query";
    route.GetRoutePosition(10);
    EXPECT_FLOAT_EQ(route.Length, 400);
}

// Expected values worked out from the Catmull-Rom polynomial on the square: halfway
// along a side the curve bulges 12.5 m outwards and runs parallel to the side; at a
// corner it runs diagonally.
TEST(WaypointCircuit, RoutePointsAlongTheSquareFollowTheSpline) {
    engine::World world;
    WaypointCircuit& route = BuildSquareRoute(world.activeScene());
    const float h = std::sqrt(0.5f);
    struct Case {
        float dist;
        Vec3 position;
        Vec3 direction;
    };
    // At 50 the controls are nodes 3, 0, 1 and 2, and the spline's halfway weights are -1/16,
    // 9/16, 9/16 and -1/16. That gives x = -(100 + 100) / 16 = -12.5 and z = 900 / 16 - 100 / 16 =
    // 50. Distances outside the loop wrap by whole laps of 400: -50 becomes 350, and 1250 becomes
    // 50.
    const Case cases[] = {
        {0, {0, 0, 0}, {-h, 0, h}},
        {50, {-12.5f, 0, 50}, {0, 0, 1}},
        {100, {0, 0, 100}, {h, 0, h}},
        {150, {50, 0, 112.5f}, {1, 0, 0}},
        {200, {100, 0, 100}, {h, 0, -h}},
        {350, {50, 0, -12.5f}, {-1, 0, 0}},
        {400, {0, 0, 0}, {-h, 0, h}},
        {-50, {50, 0, -12.5f}, {-1, 0, 0}},
        {1250, {-12.5f, 0, 50}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const RoutePoint p = route.GetRoutePoint(c.dist);
        const std::string what = "at " + std::to_string(c.dist);
        ExpectNear(p.position, c.position, 1e-3f, what);
        // Over 0.1 m the chord differs from the tangent by well under a thousandth.
        ExpectNear(p.direction, c.direction, 2e-3f, what);
        // The per-axis tolerance above would let a slightly short or long direction through, so
        // the unit length is checked separately and more tightly.
        EXPECT_NEAR(engine::Magnitude(p.direction), 1.0f, 1e-5f) << what;
    }
}

// A distance that falls exactly on a node belongs to the segment ending there. At 0 that is the
// segment from node 3 to node 0 with fraction 1, not the one from node 0 with fraction 0. At 250
// the segment runs from 200 to 300, so the fraction is (250 - 200) / 100 = 0.5.
TEST(WaypointCircuit, QueryAtZeroLandsExactlyOnNodeZeroFromTheLastSegment) {
    engine::World world;
    WaypointCircuit& route = BuildSquareRoute(world.activeScene());
    EXPECT_EQ(route.GetRoutePosition(0), kSquareNodes[0]);
    EXPECT_EQ(route.p1n, 3);
    EXPECT_EQ(route.p2n, 0);
    EXPECT_FLOAT_EQ(route.i, 1);
    route.GetRoutePosition(250);
    EXPECT_EQ(route.p0n, 1);
    EXPECT_EQ(route.p1n, 2);
    EXPECT_EQ(route.p2n, 3);
    EXPECT_EQ(route.p3n, 0);
    EXPECT_FLOAT_EQ(route.i, 0.5f);
}

// The outer two indices are the neighbours of the segment's ends, taken around the loop. With two
// nodes they fold back onto the same pair: at 50 the segment runs from 0 to 1, the node before 0
// is 1 and the node after 1 is 0, which gives 1, 0, 1, 0.
TEST(WaypointCircuit, ControlPointIndicesWrapAroundTheLoopOnSquareAndTwoNodeRoutes) {
    struct Case {
        float dist;
        int p0n, p1n, p2n, p3n;
    };
    engine::World world;
    WaypointCircuit& square = BuildSquareRoute(world.activeScene());
    // 0 and just short of a full loop both fall in the last segment, back to node 0.
    const Case squareCases[] = {{0, 2, 3, 0, 1}, {50, 3, 0, 1, 2}, {150, 0, 1, 2, 3}, {250, 1, 2, 3, 0}, {399, 2, 3, 0, 1}};
    for (const Case& c : squareCases) {
        square.GetRoutePosition(c.dist);
        // Arrays compare all four indices in one expectation. The extra parentheses are needed
        // because the macro would otherwise split its arguments at the commas inside the braces.
        EXPECT_EQ((std::array{square.p0n, square.p1n, square.p2n, square.p3n}), (std::array{c.p0n, c.p1n, c.p2n, c.p3n}))
            << "square at " << c.dist;
    }
    engine::Scene& scene = world.activeScene();
    scene.BeginBatch();
    engine::GameObject& routeObject = scene.CreateGameObject("Two");
    for (const float z : {0.0f, 100.0f}) scene.CreateGameObject("n", &routeObject.transform()).transform().SetPosition({0, 0, z});
    WaypointCircuit& two = routeObject.AddComponent<WaypointCircuit>();
    scene.EndBatch();
    const Case twoCases[] = {{0, 0, 1, 0, 1}, {50, 1, 0, 1, 0}, {150, 0, 1, 0, 1}};
    for (const Case& c : twoCases) {
        two.GetRoutePosition(c.dist);
        EXPECT_EQ((std::array{two.p0n, two.p1n, two.p2n, two.p3n}), (std::array{c.p0n, c.p1n, c.p2n, c.p3n}))
            << "two nodes at " << c.dist;
    }
}

// The fraction 0 must give the second point and 1 the third, whatever the outer two are. The
// points are all different, so an end that answers with another control point fails.
TEST(WaypointCircuit, CatmullRomPassesThroughItsInnerControlPoints) {
    const Vec3 p0{-3, 1, 0}, p1{0, 0, 0}, p2{4, 2, 1}, p3{9, -1, 5};
    EXPECT_EQ(WaypointCircuit::CatmullRom(p0, p1, p2, p3, 0), p1);
    ExpectNear(WaypointCircuit::CatmullRom(p0, p1, p2, p3, 1), p2, 1e-6f, "end");
    // On a straight evenly spaced line the uniform spline is the line itself.
    ExpectNear(WaypointCircuit::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.25f), {1.25f, 0, 0}, 1e-6f,
               "line");
}

TEST(WaypointCircuit, RouteWithoutNodeListTakesChildrenInChildOrder) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    s.BeginBatch();
    engine::GameObject& routeObject = s.CreateGameObject("Route");
    // These names are in neither text nor number order, so a list sorted either way would differ
    // from the child order expected below.
    const char* names[] = {"b", "10", "2", "A"};
    for (const char* n : names) s.CreateGameObject(n, &routeObject.transform());
    WaypointCircuit& route = routeObject.AddComponent<WaypointCircuit>();
    s.EndBatch();
    ASSERT_EQ(route.Waypoints().size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(route.Waypoints()[k]->name, names[k]);
}

TEST(WaypointCircuit, AddWaypointsFromChildrenSortsNamesAsTextNotNumbers) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    engine::GameObject& routeObject = s.CreateGameObject("Route");
    for (const char* n : {"Node2", "node10", "Node1", "b", "A"}) s.CreateGameObject(n, &routeObject.transform());
    WaypointCircuit& route = routeObject.AddComponent<WaypointCircuit>();
    route.AddWaypointsFromChildren();
    std::vector<std::string> order;
    for (const auto& node : route.Waypoints()) order.push_back(node->name);
    // Letter case is ignored, otherwise the capitals would all come before \"b\" and \"node10\".
    // Digits compare one character at a time, so \"node10\" falls between \"Node1\" and \"Node2\".
    EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "Node1", "node10", "Node2"}));
}

TEST(WaypointCircuit, RouteWithOneNodeReportsTheSceneErrorOnceAndAnswersThatNode) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    s.BeginBatch();
    engine::GameObject& routeObject = s.CreateGameObject("Lonely Route");
    s.CreateGameObject("0", &routeObject.transform()).transform().SetPosition({5, 0, 7});
    WaypointCircuit& route = routeObject.AddComponent<WaypointCircuit>();
    s.EndBatch();
    // The capture starts after set-up and before the first query, so the single entry expected
    // below has to cover both queries. The direction is zero because two points taken from one
    // node have no chord between them.
    engine::LogCapture log;
    const RoutePoint a = route.GetRoutePoint(30);
    route.GetRoutePoint(60);
    EXPECT_EQ(a.position, (Vec3{5, 0, 7}));
    EXPECT_EQ(a.direction, (Vec3{0, 0, 0}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.Entries()[0].text.find("'Lonely Route'"), std::string::npos);
}

// The first two nodes share a place, so the distance table starts 0, 0, 100, 200. A fraction taken
// across the zero-length step would divide zero by zero, and the resulting NaN would spread into
// the position.
TEST(WaypointCircuit, CoincidingNeighboursDoNotBreakTheInterpolation) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    s.BeginBatch();
    engine::GameObject& routeObject = s.CreateGameObject("Route");
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{0, 0, 100}})
        s.CreateGameObject("n", &routeObject.transform()).transform().SetPosition(p);
    WaypointCircuit& route = routeObject.AddComponent<WaypointCircuit>();
    s.EndBatch();
    for (float d : {0.0f, 0.05f, 50.0f, 150.0f}) {
        const Vec3 p = route.GetRoutePosition(d);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << d;
    }
}

// A query remembers the node it found for the next one; the answers must not depend on
// which queries came before. Each distance is asked of one route in sequence and of
// another just after a query half a loop away.
TEST(WaypointCircuit, AnswersDoNotDependOnTheQueriesBefore) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    WaypointCircuit& square = BuildSquareRoute(s);
    WaypointCircuit& other = BuildSquareRoute(s);
    // Two nodes in one place: the table has a step of zero length.
    s.BeginBatch();
    engine::GameObject& routeObject = s.CreateGameObject("Route");
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{0, 0, 100}, Vec3{100, 0, 100}})
        s.CreateGameObject("n", &routeObject.transform()).transform().SetPosition(p);
    WaypointCircuit& stepped = routeObject.AddComponent<WaypointCircuit>();
    engine::GameObject& otherObject = engine::Instantiate(routeObject);
    s.EndBatch();
    WaypointCircuit& otherStepped = *otherObject.GetComponent<WaypointCircuit>();

    // The list approaches table entries from both sides, steps backwards, as from 200 to 199.9,
    // and wraps, as with -0.1 and 450. A remembered node that is no longer the right one would
    // show up at one of these moves.
    const float distances[] = {0, 0.05f, 99.95f, 100, 100.05f, 100.1f, 200, 199.9f, 250, 399.9f, 400, -0.1f, -100, 450, 300, 300.1f, 0};
    for (auto [route, fresh] : {std::pair{&square, &other}, std::pair{&stepped, &otherStepped}}) {
        for (float d : distances) {
            SCOPED_TRACE(d);
            const Vec3 p = route->GetRoutePosition(d);
            // The length is already filled by the query on the line above. On the square this
            // moves the second route 200 m away, so its remembered node is far from the one needed
            // next.
            fresh->GetRoutePosition(d + route->Length / 2);
            EXPECT_EQ(p, fresh->GetRoutePosition(d));
            EXPECT_EQ(std::tie(route->p0n, route->p1n, route->p2n, route->p3n), std::tie(fresh->p0n, fresh->p1n, fresh->p2n, fresh->p3n));
            // Exact equality is intended: the same segment and the same arithmetic must give the
            // same value, whichever way the segment was found.
            EXPECT_EQ(route->i, fresh->i);
        }
    }
}

}  // namespace
}  // namespace Velrun::test

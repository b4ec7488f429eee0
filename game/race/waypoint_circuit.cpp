#include "game/race/waypoint_circuit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"

namespace Velrun {

namespace {

// Text order of node names as an editor lists them: letters compare without regard to
// case first, digits as characters (so "10" comes before "2"); names equal but for case
// fall back to plain character order so the result never depends on the input order.
bool NameLess(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const int ca = std::tolower(static_cast<unsigned char>(a[k]));
        const int cb = std::tolower(static_cast<unsigned char>(b[k]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

WaypointCircuit::WaypointCircuit() { waypointList.circuit = this; }

void WaypointCircuit::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "waypointList", waypointList);
    engine::Field(v, "distances", distances);
    engine::Field(v, "numPoints", numPoints);
    engine::Field(v, "points", points);
    engine::Field(v, "Length", Length);
    engine::Field(v, "p0n", p0n);
    engine::Field(v, "p1n", p1n);
    engine::Field(v, "p2n", p2n);
    engine::Field(v, "p3n", p3n);
    engine::Field(v, "i", i);
    engine::Field(v, "P0", P0);
    engine::Field(v, "P1", P1);
    engine::Field(v, "P2", P2);
    engine::Field(v, "P3", P3);
    engine::Field(v, "showPath", showPath);
    engine::Field(v, "pathSmoothness", pathSmoothness);
    engine::Field(v, "pathColor", pathColor);
}

void WaypointCircuit::Awake() {
    if (waypointList.items.empty())
        for (engine::Transform* child : transform().children()) waypointList.items.emplace_back(&child->gameObject());
    if (waypointList.items.size() > 1) CachePositionsAndDistances();
    numPoints = static_cast<int>(waypointList.items.size());
}

void WaypointCircuit::CachePositionsAndDistances() {
    const auto& nodes = waypointList.items;
    const std::size_t n = nodes.size();
    points.assign(n + 1, engine::Vec3{0, 0, 0});
    distances.assign(n + 1, 0.0f);
    if (n == 0) return;
    float sum = 0;
    for (std::size_t k = 0; k <= n; ++k) {
        engine::GameObject* a = nodes[k % n].Get();
        engine::GameObject* b = nodes[(k + 1) % n].Get();
        // A missing node adds no length; the table keeps rising, as the route search needs.
        distances[k] = sum;
        if (a == nullptr || b == nullptr) continue;
        const engine::Vec3 pa = a->transform().position();
        points[k] = pa;
        sum += engine::Distance(pa, b->transform().position());
    }
}

bool WaypointCircuit::ReportUnprepared() {
    if (!*reportedUnprepared_) {
        *reportedUnprepared_ = true;
        engine::Log::Error("route '" + name() + "' has " + std::to_string(waypointList.items.size()) +
                           " node(s) and no length; give it at least two child nodes at different places");
    }
    return false;
}

engine::Vec3 WaypointCircuit::GetRoutePosition(float dist) {
    if (!Prepared()) {
        for (const auto& node : waypointList.items)
            if (engine::GameObject* go = node.Get()) return go->transform().position();
        return transform().position();
    }
    if (Length == 0) Length = distances.back();

    float d = dist - std::floor(dist / Length) * Length;
    d = engine::Mathf::Clamp(d, 0, Length);

    // The first node at or past d (n when d lies beyond them all, as with a Length set by
    // hand past the table); the table rises along the route, so a binary search finds
    // what a scan from the start would. Queries come in pairs a few metres apart (a point
    // and the one 0.1 m on for its direction): the node of the last query is tried first,
    // and it is the answer exactly when the entry before it lies below d and its own does not.
    const int n = numPoints;
    int k = *lastNode_;
    const auto at = [this](int node) { return distances[static_cast<std::size_t>(node)]; };
    if (k < 0 || k > n || (k < n && at(k) < d) || (k > 0 && !(at(k - 1) < d))) {
        const auto first = distances.begin();
        k = static_cast<int>(std::lower_bound(first, first + n, d) - first);
        *lastNode_ = k;
    }

    // k lies in 0..n and n is at least 2, so each index wraps at most once: the wraps are
    // a compare each instead of four divisions per query.
    p1n = k >= 1 ? k - 1 : k - 1 + n;
    i = engine::Mathf::InverseLerp(distances[static_cast<std::size_t>(p1n)], distances[static_cast<std::size_t>(k)], d);
    p0n = k >= 2 ? k - 2 : k - 2 + n;
    p3n = k + 1 < n ? k + 1 : k + 1 - n;
    p2n = k < n ? k : k - n;

    P0 = points[static_cast<std::size_t>(p0n)];
    P1 = points[static_cast<std::size_t>(p1n)];
    P2 = points[static_cast<std::size_t>(p2n)];
    P3 = points[static_cast<std::size_t>(p3n)];
    return CatmullRom(P0, P1, P2, P3, i);
}

RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
    const engine::Vec3 p = GetRoutePosition(dist);
    const engine::Vec3 q = GetRoutePosition(dist + 0.1f);
    return RoutePoint{p, engine::Normalized(q - p)};
}

void WaypointCircuit::AddWaypointsFromChildren() {
    std::vector<engine::Transform*> children = transform().children();
    std::stable_sort(children.begin(), children.end(), [](const engine::Transform* a, const engine::Transform* b) {
        return NameLess(a->gameObject().name, b->gameObject().name);
    });
    waypointList.items.clear();
    for (engine::Transform* child : children) waypointList.items.emplace_back(&child->gameObject());
}

}  // namespace Velrun

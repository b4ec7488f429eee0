#include "game/race/progress_tracker.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/race/waypoint_circuit.h"

namespace Velrun {

namespace {

// The progress point may lead the racer by this much before it is pulled back, m.
constexpr float kProgressLead = 5;
// Share of the gap to the racer that the progress distance closes per frame.
constexpr float kProgressCatchUp = 0.5f;
// A racer still racing stays below the finished racers' 100 %, even when its distance
// says more than the whole race (a lap that did not count, because a route node was
// missed, has to be driven again): otherwise it would rank above racers that finished.
constexpr float kMostWhileRacing = 99.99f;
// The most the progress distance moves in one frame without statistics to say, m.
constexpr float kMostProgressPerFrame = 10;

}  // namespace

void ProgressTracker::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "circuit", circuit);
    engine::Field(v, "lookAheadForTargetOffset", lookAheadForTargetOffset);
    engine::Field(v, "lookAheadForTargetFactor", lookAheadForTargetFactor);
    engine::Field(v, "lookAheadForSpeedOffset", lookAheadForSpeedOffset);
    engine::Field(v, "lookAheadForSpeedFactor", lookAheadForSpeedFactor);
    engine::Field(v, "target", target);
    engine::Field(v, "_statistics", _statistics);
    engine::Field(v, "progressDistance", progressDistance);
    engine::Field(v, "raceCompletion", raceCompletion);
    engine::Field(v, "lastPosition", lastPosition);
    engine::Field(v, "speed", speed);
    engine::Field(v, "progressPoint", progressPoint);
}

void ProgressTracker::Awake() {
    target = &gameObject().scene().CreateGameObject("pt");
    circuit = engine::FindObjectOfType<WaypointCircuit>();
    if (!circuit)
        engine::Log::Error("progress tracker of '" + gameObject().name +
                           "' found no route; add a WaypointCircuit with the route nodes as its children");
    _statistics = GetComponentInParent<Statistics>();
    if (Statistics* stats = _statistics.Get()) stats->target = target;
    // The speed estimate starts from where the racer stands, not from the origin (which
    // would read as hundreds of m/s on the first frame and throw the look-ahead far out).
    lastPosition = transform().position();
}

void ProgressTracker::Start() {
    engine::GameObject* point = target.Get();
    if (point == nullptr) return;
    point->name = gameObject().name + " Progress Tracker";
    // The racer's statistics may look at the point before this tracker's first update:
    // it must not stand at the world origin (where it could reach a route node out of turn).
    if (WaypointCircuit* route = circuit.Get(); route != nullptr && RaceManager::instance)
        PlaceLookAhead(*route, *point);
}

void ProgressTracker::PlaceLookAhead(WaypointCircuit& route, engine::GameObject& point) {
    const engine::Vec3 ahead =
        route.GetRoutePosition(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed);
    const RoutePoint facing =
        route.GetRoutePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed);
    point.transform().SetPositionAndRotation(ahead, engine::LookRotation(facing.direction));
}

void ProgressTracker::OnDestroy() {
    if (engine::GameObject* point = target.Get()) point->scene().Destroy(*point);
}

void ProgressTracker::Update() {
    RaceManager* race = RaceManager::instance.Get();
    WaypointCircuit* route = circuit.Get();
    engine::GameObject* point = target.Get();
    if (race == nullptr || route == nullptr || point == nullptr) return;

    const engine::Vec3 position = transform().position();
    const float t = engine::Time::deltaTime();
    if (t > 0) speed = engine::Mathf::Lerp(speed, engine::Distance(lastPosition, position) / t, t);

    PlaceLookAhead(*route, *point);

    progressPoint = route->GetRoutePoint(progressDistance);
    const engine::Vec3 delta = progressPoint.position - position;
    const float lead = engine::Dot(delta, progressPoint.direction);
    // A racer far off the route (cutting across a bend, tens of metres from it) would
    // move its progress, and the look-ahead point with it, by half that gap in one frame:
    // past a route node without coming near it, so that the lap could never count. Moved
    // at most the node's register distance per frame, the point sweeps over every node.
    const Statistics* registering = _statistics.Get();
    const float most = registering != nullptr ? registering->registerDistance : kMostProgressPerFrame;
    const float step = std::min(engine::Magnitude(delta) * kProgressCatchUp, most);
    if (lead < 0) progressDistance += step;
    if (lead > kProgressLead) progressDistance -= step;

    lastPosition = position;

    // A finished racer counts as complete; a knocked-out one keeps the completion it went
    // out with.
    const Statistics* stats = _statistics.Get();
    if (stats != nullptr && stats->finishedRace) {
        raceCompletion = 100;
    } else if (stats == nullptr || !stats->knockedOut) {
        const float raceLength = route->Length * static_cast<float>(race->totalLaps);
        if (raceLength > 0) {
            const float percent = progressDistance / raceLength * 100;
            raceCompletion = std::min(engine::Mathf::RoundHalfEven(percent * 100) / 100, kMostWhileRacing);
        }
    }
}

}  // namespace Velrun

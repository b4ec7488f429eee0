// Cost of one physics step of a race-like scene, and of the ray casts the wheels and
// the AI sensors make: six vehicles (four cars on four wheels, two motorbikes on two:
// 20 wheels) driving round a 2 km closed-loop road mesh of 20,000 triangles between
// barrier walls.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace {

using namespace engine;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStep = 0.02f;        // s
constexpr int kSegments = 2500;       // along the loop: 0.8 m each
constexpr int kLanes = 4;             // quads across the road
constexpr float kHalfWidth = 6.0f;    // m
constexpr float kWallOffset = 7.0f;   // m from the centre line
constexpr float kWallHeight = 1.2f;   // m
constexpr float kCruise = 30.0f;      // m/s

// The centre line: a wavy loop about 2 km round with gentle hills.
Vec3 Centre(float t) {
    const float a = 2 * kPi * t;
    const float r = 318 + 25 * std::sin(3 * a);
    return {r * std::cos(a), 6 * std::sin(2 * a) + 2 * std::sin(5 * a), r * std::sin(a)};
}
Vec3 Tangent(float t) { return Normalized(Centre(t + 1e-4f) - Centre(t - 1e-4f)); }
Vec3 Side(float t) { return Normalized(Cross(kVecUp, Tangent(t))); }

// Adds the triangle facing along `facing` (front faces are the clockwise side).
void AddFacing(PhysicsMesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 facing) {
    const Vec3 n = Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (Dot(n, facing) >= 0) m.indices.insert(m.indices.end(), {a, b, c});
    else m.indices.insert(m.indices.end(), {a, c, b});
}

std::shared_ptr<PhysicsMesh> Road() {
    auto m = std::make_shared<PhysicsMesh>();
    m->name = "Road";
    for (int i = 0; i < kSegments; ++i) {
        const float t = static_cast<float>(i) / kSegments;
        for (int j = 0; j <= kLanes; ++j) m->vertices.push_back(Centre(t) + Side(t) * (-kHalfWidth + 2 * kHalfWidth * static_cast<float>(j) / kLanes));
    }
    const auto at = [](int i, int j) { return static_cast<uint32_t>((i % kSegments) * (kLanes + 1) + j); };
    for (int i = 0; i < kSegments; ++i)
        for (int j = 0; j < kLanes; ++j) {
            AddFacing(*m, at(i, j), at(i + 1, j), at(i, j + 1), kVecUp);
            AddFacing(*m, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), kVecUp);
        }
    return m;
}

std::shared_ptr<PhysicsMesh> Barriers() {
    auto m = std::make_shared<PhysicsMesh>();
    m->name = "Barriers";
    for (int i = 0; i < kSegments; ++i) {
        const float t = static_cast<float>(i) / kSegments;
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 foot = Centre(t) + Side(t) * (side * kWallOffset);
            m->vertices.push_back(foot - Vec3(0, 0.5f, 0));
            m->vertices.push_back(foot + Vec3(0, kWallHeight, 0));
        }
    }
    const auto at = [](int i, int k) { return static_cast<uint32_t>((i % kSegments) * 4 + k); };
    for (int i = 0; i < kSegments; ++i) {
        const float t = static_cast<float>(i) / kSegments;
        for (int side = 0; side < 2; ++side) {
            const Vec3 inward = Side(t) * (side == 0 ? 1.0f : -1.0f);
            const int k = side * 2;
            AddFacing(*m, at(i, k), at(i + 1, k), at(i, k + 1), inward);
            AddFacing(*m, at(i, k + 1), at(i + 1, k), at(i + 1, k + 1), inward);
        }
    }
    return m;
}

// A vehicle and the line it follows.
struct Driver {
    Rigidbody* rb;
    std::vector<WheelCollider*> steered, driven;
    float t;     // where on the loop it is, 0..1
    float lane;  // m off the centre line

    void Drive() {
        const Vec3 p = rb->transform().position();
        // Nearest loop parameter by a few Newton-like steps along the tangent.
        for (int k = 0; k < 2; ++k) t += Dot(p - Centre(t), Tangent(t)) / 2000.0f;
        t -= std::floor(t);
        const Vec3 target = Centre(t + 12.0f / 2000) + Side(t + 12.0f / 2000) * lane;
        const Vec3 local = rb->transform().InverseTransformDirection(target - p);
        const float steer = Mathf::Clamp(std::atan2(local.x, local.z) * Mathf::Rad2Deg, -25, 25);
        const float speed = Dot(rb->velocity(), rb->transform().forward());
        const float torque = Mathf::Clamp((kCruise - speed) * 300, -200, 600);
        for (WheelCollider* w : steered) w->steerAngle = steer;
        for (WheelCollider* w : driven) w->motorTorque = torque;
    }
};

WheelCollider& Wheel(Scene& s, Transform& root, Vec3 local, float mass, float spring, float damper) {
    GameObject& go = s.CreateGameObject("Wheel", &root);
    go.transform().SetLocalPosition(local);
    WheelCollider& w = go.AddComponent<WheelCollider>();
    w.radius = 0.35f;
    w.mass = mass;
    w.suspensionSpring.spring = spring;
    w.suspensionSpring.damper = damper;
    w.wheelDampingRate = 1;
    return w;
}

Driver Vehicle(Scene& s, bool bike, float t, float lane) {
    GameObject& root = s.CreateGameObject(bike ? "Bike" : "Car");
    const Vec3 forward = Tangent(t);
    root.transform().SetPositionAndRotation(Centre(t) + Side(t) * lane + Vec3(0, 0.5f, 0), LookRotation(forward));
    GameObject& chassis = s.CreateGameObject("Chassis", &root.transform());
    chassis.transform().SetLocalPosition({0, bike ? 0.5f : 0.45f, 0});
    chassis.AddComponent<BoxCollider>().size = bike ? Vec3{0.4f, 0.6f, 1.6f} : Vec3{1.8f, 0.8f, 4.2f};
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    Driver d{&rb, {}, {}, t, lane};
    if (bike) {
        rb.mass = 250;
        rb.constraints = RigidbodyConstraints::FreezeRotationZ;
        rb.maxAngularVelocity = 2;
        rb.SetCenterOfMass({0, 0.3f, 0.2f});
        d.steered.push_back(&Wheel(s, root.transform(), {0, 0, 0.75f}, 150, 60000, 4500));
        d.driven.push_back(&Wheel(s, root.transform(), {0, 0, -0.65f}, 150, 60000, 4500));
    } else {
        rb.mass = 1500;
        rb.SetCenterOfMass({0, 0.1f, 0});
        for (float x : {-0.8f, 0.8f}) d.steered.push_back(&Wheel(s, root.transform(), {x, 0, 1.3f}, 50, 25000, 2000));
        for (float x : {-0.8f, 0.8f}) d.driven.push_back(&Wheel(s, root.transform(), {x, 0, -1.3f}, 50, 25000, 2000));
    }
    rb.drag = 0.01f;
    rb.angularDrag = 0;
    rb.SetVelocity(forward * kCruise);
    return d;
}

struct Race {
    World world;
    std::vector<Driver> drivers;
    PhysicsWorld* physics = nullptr;

    Race() {
        Scene& s = world.activeScene();
        s.CreateGameObject("Road").AddComponent<MeshCollider>().SetSharedMesh(Road());
        s.CreateGameObject("Barriers").AddComponent<MeshCollider>().SetSharedMesh(Barriers());
        for (int i = 0; i < 6; ++i) drivers.push_back(Vehicle(s, i >= 4, 0.01f * static_cast<float>(i), i % 2 == 0 ? -2.5f : 2.5f));
        physics = &PhysicsWorld::Of(s);
        for (int i = 0; i < 100; ++i) Step();  // settled and up to speed
    }
    void Step() {
        for (Driver& d : drivers) d.Drive();
        physics->FixedStep(kStep);
    }
};

void BM_PhysicsStepSixVehiclesOnTrack(benchmark::State& state) {
    Race race;
    for (auto _ : state) race.Step();
    float speed = 0;
    int onRoad = 0;
    for (const Driver& d : race.drivers) {
        speed += glm::length(d.rb->velocity()) / 6;
        const Vec3 off = d.rb->transform().position() - Centre(d.t);
        onRoad += std::fabs(Dot(off, Side(d.t))) < kWallOffset && std::fabs(off.y) < 2;
    }
    state.counters["mean_speed_mps"] = speed;
    state.counters["on_road"] = onRoad;
    state.counters["wheels"] = 20;
}
BENCHMARK(BM_PhysicsStepSixVehiclesOnTrack)->Unit(benchmark::kMicrosecond);

// Origins spread along the road for the ray benchmarks.
std::vector<float> Stations() {
    std::vector<float> t(997);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(i) / static_cast<float>(t.size());
    return t;
}

void BM_RaycastDownOntoTrack(benchmark::State& state) {
    Race race;
    const std::vector<float> stations = Stations();
    std::size_t i = 0;
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        const float t = stations[i++ % stations.size()];
        hits += race.physics->Raycast(Centre(t) + Side(t) * 1.0f + Vec3(0, 1, 0), {0, -1, 0}, 1.5f, hit);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastDownOntoTrack);

void BM_RaycastSensorAlongTrack(benchmark::State& state) {
    Race race;
    const std::vector<float> stations = Stations();
    std::size_t i = 0;
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        const float t = stations[i++ % stations.size()];
        // 18 m ahead at 1 m height, turned 30° towards the barrier as the side sensors are.
        const Vec3 dir = AngleAxis(30, kVecUp) * Tangent(t);
        hits += race.physics->Raycast(Centre(t) + Vec3(0, 1, 0), dir, 18, hit);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastSensorAlongTrack);

// A racer's seven sensor rays from points along the road (never the same point twice, so
// that no answer is kept from an earlier fan), cast one by one (0) or as a batch (1). The
// world steps (untimed) after every six racers' six frames, as in a race, so that what is
// kept between steps stays as short as in a race.
void BM_SensorFanAlongTrack(benchmark::State& state) {
    Race race;
    const bool batch = state.range(0) != 0;
    const Quat turns[4] = {AngleAxis(30, kVecUp), AngleAxis(-30, kVecUp), AngleAxis(90, kVecUp), AngleAxis(-90, kVecUp)};
    double station = 0;
    int hits = 0;
    std::array<PhysicsWorld::Ray, 7> rays;
    std::array<RaycastHit, 7> found;
    int fans = 0;
    for (auto _ : state) {
        if (++fans % 36 == 0) {
            state.PauseTiming();
            race.Step();
            state.ResumeTiming();
        }
        station = std::fmod(station + std::numbers::phi - 1, 1.0);
        const float t = static_cast<float>(station);
        const Vec3 origin = Centre(t) + Vec3(0, 1, 0);
        const Vec3 forward = Tangent(t), side = Side(t);
        rays = {{{origin, forward, 18}, {origin + side, forward, 18}, {origin - side, forward, 18}, {origin, turns[0] * forward, 18},
                 {origin, turns[1] * forward, 18}, {origin, turns[2] * forward, 10}, {origin, turns[3] * forward, 10}}};
        if (batch) {
            hits += race.physics->RaycastEach(rays, found);
        } else {
            for (std::size_t k = 0; k < rays.size(); ++k)
                hits += race.physics->Raycast(rays[k].origin, rays[k].direction, rays[k].maxDistance, found[k]);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_fan"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SensorFanAlongTrack)->Arg(0)->Arg(1);

}  // namespace

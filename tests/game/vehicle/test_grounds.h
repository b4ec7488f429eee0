#pragma once
// Driving grounds for vehicle scenarios, built in code on the "Track" layer: a flat
// square and a banked oval. Both are static triangle meshes with their front faces up
// (a huge box gives wrong wheel rays, see design.md §10).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/project_file.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheels.h"

namespace Velrun::test {

inline constexpr float kStep = 0.02f;  // s, the project's fixed step; tests run one step per frame

// The game's layers and collision rules (content/project.json): "Track" under the road,
// "IgnoreCollision" that passes through racers but still drives on "Track".
inline void UseProjectSettings(engine::World& world) {
    const engine::Result<> loaded =
        engine::LoadProjectSettings(engine::Resources::ContentRoot() / "project.json", world.settings);
    if (!loaded) engine::Log::Error(loaded.error->ToString());
}

namespace grounds_detail {

// Appends the triangle with its front face (clockwise corners seen from the front)
// towards +Y, whatever order the corners come in.
inline void AddUpTriangle(engine::PhysicsMesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    const engine::Vec3& pa = mesh.vertices[a];
    const engine::Vec3 n = engine::Cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
    if (n.y >= 0) mesh.indices.insert(mesh.indices.end(), {a, b, c});
    else mesh.indices.insert(mesh.indices.end(), {a, c, b});
}

// A grid of rows × columns vertices (row-major) as two triangles per cell.
inline void AddGridTriangles(engine::PhysicsMesh& mesh, uint32_t first, int rows, int columns, bool closeRows) {
    const auto at = [&](int r, int c) { return first + static_cast<uint32_t>((r % rows) * columns + c); };
    const int lastRow = closeRows ? rows : rows - 1;
    for (int r = 0; r < lastRow; ++r)
        for (int c = 0; c + 1 < columns; ++c) {
            AddUpTriangle(mesh, at(r, c), at(r + 1, c), at(r, c + 1));
            AddUpTriangle(mesh, at(r, c + 1), at(r + 1, c), at(r + 1, c + 1));
        }
}

inline engine::GameObject& TrackObject(engine::Scene& s, const char* name, std::shared_ptr<engine::PhysicsMesh> mesh) {
    engine::GameObject& go = s.CreateGameObject(name);
    const int track = engine::Settings().NameToLayer("Track");
    if (track >= 0) go.SetLayer(track);
    go.AddComponent<engine::MeshCollider>().SetSharedMesh(std::move(mesh));
    return go;
}

}  // namespace grounds_detail

// A flat square of size × size metres at y = 0, centred on centre (x, z).
inline engine::GameObject& FlatGround(engine::Scene& s, float size = 3000, int cells = 60, engine::Vec3 centre = {0, 0, 0}) {
    auto mesh = std::make_shared<engine::PhysicsMesh>();
    mesh->name = "FlatGround";
    const float cell = size / static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.push_back({centre.x - size / 2 + static_cast<float>(x) * cell, centre.y,
                                      centre.z - size / 2 + static_cast<float>(z) * cell});
    grounds_detail::AddGridTriangles(*mesh, 0, cells + 1, cells + 1, false);
    return grounds_detail::TrackObject(s, "Flat Ground", std::move(mesh));
}

// No ground and no gravity: only a vehicle's own forces move it, so they can be read
// off its velocity exactly.
inline void WeightlessSpace(engine::Scene& s) { engine::PhysicsWorld::Of(s).SetGravity({0, 0, 0}); }

enum class Ground {
    Flat,        // FlatGround with its defaults
    None,        // nothing yet: the test builds its own
    Weightless,  // no ground and no gravity (WeightlessSpace)
};

// A world with the game's layers and collision rules, and the ground a test drives on.
struct TestScene {
    engine::World world;
    engine::Scene& s = world.activeScene();
    explicit TestScene(Ground ground = Ground::Flat) {
        UseProjectSettings(world);
        if (ground == Ground::Flat) FlatGround(s);
        if (ground == Ground::Weightless) WeightlessSpace(s);
    }
};

// A closed oval driven anticlockwise seen from above (left turns): the right straight
// runs along +Z at x = +turnRadius from z = −straight/2 to +straight/2, the top turn
// swings round (0, 0, +straight/2) to the left straight at x = −turnRadius, the bottom
// turn back. The turns are banked (outer edge higher) by bankAngle, blended in and out
// over `transition` metres of the straights; the inner edge stays at y = 0.
struct BankedOval {
    float straight = 300;     // m, length of each straight
    float turnRadius = 80;    // m, radius of the centre line in the turns
    float width = 16;         // m
    float bankAngle = 15;     // degrees in the turns
    float transition = 40;    // m of straight over which the banking fades
    float sampleSpacing = 2;  // m between cross-sections of the mesh

    float Length() const { return 2 * straight + 2 * engine::Mathf::Pi * turnRadius; }

    // Centre-line point on the ground plane (y = 0) and direction of travel.
    void CentreLine(float distance, engine::Vec3& point, engine::Vec3& direction) const {
        const float d = engine::Mathf::Repeat(distance, Length());
        const float arc = engine::Mathf::Pi * turnRadius;
        const float halfStraight = straight / 2;
        if (d < straight) {
            point = {turnRadius, 0, -halfStraight + d};
            direction = {0, 0, 1};
        } else if (d < straight + arc) {
            const float phi = (d - straight) / turnRadius;
            point = {turnRadius * std::cos(phi), 0, halfStraight + turnRadius * std::sin(phi)};
            direction = {-std::sin(phi), 0, std::cos(phi)};
        } else if (d < 2 * straight + arc) {
            point = {-turnRadius, 0, halfStraight - (d - straight - arc)};
            direction = {0, 0, -1};
        } else {
            const float phi = (d - 2 * straight - arc) / turnRadius;
            point = {-turnRadius * std::cos(phi), 0, -halfStraight - turnRadius * std::sin(phi)};
            direction = {std::sin(phi), 0, -std::cos(phi)};
        }
    }

    // Bank angle (degrees) at a distance along the lap.
    float BankAt(float distance) const {
        const float d = engine::Mathf::Repeat(distance, Length());
        const float arc = engine::Mathf::Pi * turnRadius;
        // Distance into the nearest turn (negative while on a straight).
        const float turns[2][2] = {{straight, straight + arc}, {2 * straight + arc, 2 * straight + 2 * arc}};
        float inside = -straight;
        for (const auto& t : turns) {
            const float toStart = d - t[0];
            const float toEnd = t[1] - d;
            inside = std::max(inside, std::min(toStart, toEnd));
        }
        // The lap's start (d = 0) sits just after the end of the bottom turn.
        inside = std::max(inside, -d);
        const float blend = engine::Mathf::Clamp01((inside + transition) / transition);
        return bankAngle * blend;
    }

    // A point on the surface: lateral > 0 is towards the outside of the turns.
    engine::Vec3 SurfacePoint(float distance, float lateral) const {
        engine::Vec3 p;
        engine::Vec3 dir;
        CentreLine(distance, p, dir);
        const engine::Vec3 outward{dir.z, 0, -dir.x};  // to the right of travel
        const float bank = BankAt(distance) * engine::Mathf::Deg2Rad;
        const float across = lateral + width / 2;  // from the inner edge
        return p + outward * (lateral * std::cos(bank)) + engine::Vec3(0, across * std::sin(bank), 0);
    }

    // Where a vehicle stands on the centre line, and its heading there.
    engine::Vec3 StartPoint(float distance = 0) const { return SurfacePoint(distance, 0); }

    engine::GameObject& Build(engine::Scene& s) const {
        auto mesh = std::make_shared<engine::PhysicsMesh>();
        mesh->name = "BankedOval";
        const int rows = std::max(8, static_cast<int>(Length() / sampleSpacing));
        constexpr int kColumns = 5;
        for (int r = 0; r < rows; ++r) {
            const float d = Length() * static_cast<float>(r) / static_cast<float>(rows);
            for (int c = 0; c < kColumns; ++c)
                mesh->vertices.push_back(SurfacePoint(d, width * (static_cast<float>(c) / (kColumns - 1) - 0.5f)));
        }
        grounds_detail::AddGridTriangles(*mesh, 0, rows, kColumns, true);
        return grounds_detail::TrackObject(s, "Banked Oval", std::move(mesh));
    }
};

// A test car on four ray-cast wheels with its Car_Controller, on the Default layer:
// 1500 kg, wheelbase 2.6 m, track 1.6 m, wheels of 0.34 m radius and 0.3 m travel,
// a Wheels component on every wheel. The root stands at the wheel centres, 0.49 m
// above the ground at rest. Tune the controller before the first frame (its set-up
// runs then). The controller starts controllable. Without a controller (another drive
// component is added instead) car is null.
struct TestCar {
    engine::GameObject* root = nullptr;
    Car_Controller* car = nullptr;
    engine::Rigidbody* rb = nullptr;
    std::array<engine::WheelCollider*, 4> wheels{};  // FL, FR, RL, RR
    std::array<Wheels*, 4> effects{};                // the Wheels on each

    static constexpr float kRideHeight = 0.49f;  // m: root above the ground at rest
    static constexpr float kWheelbase = 2.6f;    // m
    static constexpr float kTrack = 1.6f;        // m

    float Speed() const { return engine::Magnitude(rb->velocity()); }  // m/s
    float ForwardSpeed() const { return engine::Dot(rb->velocity(), root->transform().forward()); }
    float Heading() const { return root->transform().eulerAngles().y; }  // degrees
    int GroundedWheels() const {
        int n = 0;
        for (const engine::WheelCollider* w : wheels) n += w->isGrounded() ? 1 : 0;
        return n;
    }
};

// groundPoint: where the car stands; rotation turns it (yaw for the heading).
inline TestCar BuildTestCar(engine::Scene& s, engine::Vec3 groundPoint = {0, 0, 0}, engine::Quat rotation = engine::kQuatIdentity,
                            const char* name = "Test Car", bool withController = true) {
    TestCar t;
    t.root = &s.CreateGameObject(name);
    t.root->transform().SetPositionAndRotation(groundPoint + rotation * engine::Vec3(0, TestCar::kRideHeight, 0), rotation);
    engine::GameObject& body = s.CreateGameObject("Body", &t.root->transform());
    body.transform().SetLocalPosition({0, 0.45f, 0});
    body.AddComponent<engine::BoxCollider>().size = {1.8f, 0.6f, 4.2f};
    t.rb = &t.root->AddComponent<engine::Rigidbody>();
    t.rb->mass = 1500;
    const float x = TestCar::kTrack / 2;
    const float z = TestCar::kWheelbase / 2;
    const engine::Vec3 at[4] = {{-x, 0, z}, {x, 0, z}, {-x, 0, -z}, {x, 0, -z}};
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (std::size_t i = 0; i < 4; ++i) {
        engine::GameObject& w = s.CreateGameObject(names[i], &t.root->transform());
        w.transform().SetLocalPosition(at[i]);
        engine::WheelCollider& collider = w.AddComponent<engine::WheelCollider>();
        collider.radius = 0.34f;
        collider.suspensionDistance = 0.3f;
        t.wheels[i] = &collider;
        t.effects[i] = &w.AddComponent<Wheels>();
    }
    if (!withController) return t;
    Car_Controller& car = t.root->AddComponent<Car_Controller>();
    car.FL_WheelCollider = t.wheels[0];
    car.FR_WheelCollider = t.wheels[1];
    car.RL_WheelCollider = t.wheels[2];
    car.RR_WheelCollider = t.wheels[3];
    car.centerOfMass = {0, 0.05f, 0};
    car.controllable = true;
    t.car = &car;
    return t;
}

}  // namespace Velrun::test

#pragma once
// Small scenes for the AI driver's tests: flat ground (a mesh on the "Track" layer),
// an AI driver on a body with Statistics and a look-ahead point of its own, other racers
// (bodies with a box and a Statistics on the root), walls, nitro and brake zones, and
// optionally a race manager on a square route (for the stuck check and respawns).
//
// The driver's drive component is disabled: it never runs its own physics and serves as
// the holder of the speed read-out the test sets and of the inputs the driver writes.
// Drivers start on Custom difficulty with randomBehaviour off, so their tuning is what
// the test sets.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/math/rotation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/preference_store.h"
#include "game/control/opponent_control.h"
#include "game/race/brakezone.h"
#include "game/race/checkpoint_container.h"
#include "game/race/race_manager.h"
#include "game/race/spawnpoint_container.h"
#include "game/race/statistics.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/engine/physics/physics_scene.h"
#include "tests/game/race/waypoint_circuit_square.h"

namespace Velrun::opponent_test {

inline constexpr float kFrame = 0.02f;  // s: one frame, one physics step
inline constexpr std::uint64_t kSeed = 20261223;
inline constexpr int kIgnoreCollisionLayer = 8;
inline constexpr int kTrackLayer = 9;
inline constexpr float kRideHeight = 0.5f;  // m: racers' origins above the ground
inline constexpr engine::Vec3 kBodySize{0.8f, 0.8f, 2};  // m: a racer's box, centred on its origin

enum class Vehicle { None, Motorbike, Car, PackageCar };

struct Driver {
    engine::GameObject* root = nullptr;
    OpponentControl* ai = nullptr;
    Statistics* stats = nullptr;
    engine::GameObject* target = nullptr;  // the look-ahead point, 20 m ahead facing the same way
    Motorbike_Controller* bike = nullptr;
    Car_Controller* car = nullptr;
    VehiclePhysicsCar* packageCar = nullptr;

    void SetSpeed(float speed) {
        if (bike) bike->currentSpeed = speed;
        if (car) car->currentSpeed = speed;
        if (packageCar) packageCar->speed = speed;
        if (!bike && !car && !packageCar) ai->currentSpeed = speed;
    }
    engine::Vec3 Position() const { return root->transform().position(); }
};

class OpponentScene {
public:
    explicit OpponentScene(bool withRace = false) {
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::SeedGlobalRandom(kSeed);
        world.time.fixedDeltaTime = kFrame;
        world.settings.layers[kIgnoreCollisionLayer] = "IgnoreCollision";
        world.settings.layers[kTrackLayer] = "Track";
        world.SetActiveScene(std::make_unique<engine::Scene>("AI Test", 2));
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        engine::GameObject& ground = s.CreateGameObject("Ground");
        ground.AddComponent<engine::MeshCollider>().SetSharedMesh(engine::test::GridMesh(400, 8));
        ground.SetLayer(kTrackLayer);
        if (withRace) {
            test::BuildSquareRoute(s);
            s.CreateGameObject("Grid").AddComponent<SpawnpointContainer>();
            s.CreateGameObject("Checkpoints").AddComponent<CheckpointContainer>();
            race = &s.CreateGameObject("Race Manager").AddComponent<RaceManager>();
            race->loadRacePreferences = false;
        }
        s.EndBatch();
    }

    // An AI driver at position (on the ground: y is the ride height) heading degrees
    // (0 = +Z, 90 = +X). tune runs before the driver wakes. A dynamic body has no gravity.
    Driver AddDriver(engine::Vec3 position = {0, kRideHeight, 0}, float heading = 0, Vehicle vehicle = Vehicle::Motorbike,
                     const std::function<void(OpponentControl&)>& tune = {}, bool dynamic = false) {
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        Driver d;
        const engine::Quat facing = engine::Euler(0, heading, 0);
        d.target = &s.CreateGameObject("Look-ahead point");
        d.target->transform().SetPositionAndRotation(position + facing * engine::Vec3{0, 0, 20}, facing);
        d.root = &AddBody("Driver", position, heading, dynamic);
        d.stats = &d.root->AddComponent<Statistics>();
        d.stats->target = d.target;
        switch (vehicle) {
            case Vehicle::Motorbike: d.bike = &Holder<Motorbike_Controller>(*d.root); break;
            case Vehicle::Car: d.car = &Holder<Car_Controller>(*d.root); break;
            case Vehicle::PackageCar: d.packageCar = &Holder<VehiclePhysicsCar>(*d.root); break;
            case Vehicle::None: break;
        }
        d.ai = &d.root->AddComponent<OpponentControl>();
        d.ai->difficulty = OpponentControl::AiDifficulty::Custom;
        d.ai->randomBehaviour = false;
        if (tune) tune(*d.ai);
        s.EndBatch();
        return d;
    }

    // Another racer: a body with a box child and a Statistics on the root.
    engine::GameObject& AddRacer(std::string name, engine::Vec3 position, bool dynamic = false) {
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        engine::GameObject& root = AddBody(std::move(name), position, 0, dynamic);
        root.AddComponent<Statistics>();
        s.EndBatch();
        return root;
    }

    // A body like a racer's but without a Statistics: a loose crate, a barrel.
    engine::GameObject& AddObstacleBody(std::string name, engine::Vec3 position) {
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        engine::GameObject& root = AddBody(std::move(name), position, 0, false);
        s.EndBatch();
        return root;
    }

    engine::GameObject& AddWall(std::string name, engine::Vec3 centre, engine::Vec3 size) {
        return engine::test::StaticBox(world.activeScene(), std::move(name), centre, size);
    }

    // Trigger boxes across the road (20 m wide, 4 m high) of the given length along Z.
    engine::GameObject& AddNitroZone(float z, float length = 4) {
        engine::GameObject& zone = AddTrigger("Nitro zone", z, length);
        zone.tag = "NitroTrigger";
        return zone;
    }
    Brakezone& AddBrakeZone(float z, float length, float targetSpeed) {
        Brakezone& zone = AddTrigger("Brake zone", z, length).AddComponent<Brakezone>();
        zone.targetSpeed = targetSpeed;
        return zone;
    }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Tick(kFrame);
    }
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Moves a kinematic racer along +Z by metres per frame for n frames, as driving would.
    void Drive(const Driver& d, float metresPerFrame, int n) {
        for (int k = 0; k < n; ++k) {
            d.root->transform().SetPosition(d.Position() + engine::Vec3{0, 0, metresPerFrame});
            world.Tick(kFrame);
        }
    }

    engine::World world;
    RaceManager* race = nullptr;

private:
    engine::GameObject& AddBody(std::string name, engine::Vec3 position, float heading, bool dynamic) {
        engine::Scene& s = world.activeScene();
        engine::GameObject& root = s.CreateGameObject(std::move(name));
        root.transform().SetPositionAndRotation(position, engine::Euler(0, heading, 0));
        auto& body = root.AddComponent<engine::Rigidbody>();
        body.isKinematic = !dynamic;
        body.useGravity = false;
        body.angularDrag = 0;
        s.CreateGameObject("Body", &root.transform()).AddComponent<engine::BoxCollider>().size = kBodySize;
        return root;
    }

    template <class T>
    T& Holder(engine::GameObject& root) {
        T& holder = root.AddComponent<T>();
        holder.SetEnabled(false);
        return holder;
    }

    engine::GameObject& AddTrigger(std::string name, float z, float length) {
        engine::GameObject& zone = world.activeScene().CreateGameObject(std::move(name));
        zone.transform().SetPosition({0, 2, z + length / 2});
        auto& box = zone.AddComponent<engine::BoxCollider>();
        box.size = {20, 4, length};
        box.isTrigger = true;
        return zone;
    }
};

}  // namespace Velrun::opponent_test

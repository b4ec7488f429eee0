#pragma once
// Ray-cast-wheel vehicles with the game's settings: a 1500 kg car (wheels 50 kg,
// spring 25000, damper 2000) and a 250 kg motorbike (wheels 150 kg, spring 60000,
// damper 4500, roll frozen). Both rest with the root 0.5 m above flat ground.

#include <array>

#include "engine/math/rotation.h"
#include "engine/physics/wheel_collider.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {

inline constexpr float kWheelRadius = 0.35f;  // m
inline constexpr float kTravel = 0.3f;        // m; at rest half of it is used
inline constexpr float kRideHeight = 0.5f;    // m: root above the ground at rest

inline WheelCollider& AddWheel(Scene& s, Transform& root, const char* name, Vec3 local, float mass, float spring, float damper) {
    GameObject& go = s.CreateGameObject(name, &root);
    go.transform().SetLocalPosition(local);
    WheelCollider& w = go.AddComponent<WheelCollider>();
    w.radius = kWheelRadius;
    w.suspensionDistance = kTravel;
    w.mass = mass;
    w.suspensionSpring.spring = spring;
    w.suspensionSpring.damper = damper;
    w.wheelDampingRate = 1;
    return w;
}

struct Car {
    Rigidbody* rb = nullptr;
    std::array<WheelCollider*, 4> wheels{};  // FL, FR, RL, RR

    void Drive(float torque) { wheels[2]->motorTorque = wheels[3]->motorTorque = torque; }
    void Brake(float torque) {
        for (WheelCollider* w : wheels) w->brakeTorque = torque;
    }
    void Steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
    float Speed() const { return glm::length(rb->velocity()); }
};

// Placed so that it rests on the ground plane through groundPoint with normal up of
// the rotation.
inline Car MakeCar(Scene& s, Vec3 groundPoint = {0, 0, 0}, Quat rotation = kQuatIdentity) {
    GameObject& root = s.CreateGameObject("Car");
    root.transform().SetPositionAndRotation(groundPoint + rotation * Vec3(0, kRideHeight, 0), rotation);
    GameObject& chassis = s.CreateGameObject("Chassis", &root.transform());
    chassis.transform().SetLocalPosition({0, 0.45f, 0});
    chassis.AddComponent<BoxCollider>().size = {1.8f, 0.8f, 4.2f};
    Car car;
    car.rb = &root.AddComponent<Rigidbody>();
    car.rb->mass = 1500;
    car.rb->drag = 0;
    car.rb->angularDrag = 0;
    car.rb->SetCenterOfMass({0, 0.1f, 0});
    const Vec3 at[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) car.wheels[static_cast<std::size_t>(i)] = &AddWheel(s, root.transform(), names[i], at[i], 50, 25000, 2000);
    return car;
}

struct Bike {
    Rigidbody* rb = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;
};

inline Bike MakeBike(Scene& s, Vec3 groundPoint = {0, 0, 0}) {
    GameObject& root = s.CreateGameObject("Bike");
    root.transform().SetPosition(groundPoint + Vec3(0, kRideHeight, 0));
    GameObject& chassis = s.CreateGameObject("Chassis", &root.transform());
    chassis.transform().SetLocalPosition({0, 0.5f, 0});
    chassis.AddComponent<BoxCollider>().size = {0.4f, 0.6f, 1.6f};
    Bike bike;
    bike.rb = &root.AddComponent<Rigidbody>();
    bike.rb->mass = 250;
    bike.rb->drag = 0.01f;
    bike.rb->angularDrag = 0;
    bike.rb->maxAngularVelocity = 2;
    bike.rb->constraints = RigidbodyConstraints::FreezeRotationZ;
    bike.rb->SetCenterOfMass({0, 0.3f, 0.2f});
    bike.front = &AddWheel(s, root.transform(), "Front", {0, 0, 0.75f}, 150, 60000, 4500);
    bike.rear = &AddWheel(s, root.transform(), "Rear", {0, 0, -0.65f}, 150, 60000, 4500);
    return bike;
}

}  // namespace engine::test

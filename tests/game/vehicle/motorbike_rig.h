#pragma once
// A motorbike built in code for scenario tests: a Motorbike_Controller with its
// defaults on a 250 kg body, two ray-cast wheels (each with a Wheels component), a
// rider body collider, a chassis node with both visual wheels, and optional extras
// (audio sources, handlebars, brake lights, nitro group) that a test asks for. Tests
// run one fixed step per frame (kStep).

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/particle_system.h"
#include "game/vehicle/motorbike_controller.h"
#include "game/vehicle/wheels.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {

inline constexpr float kRigMass = 250;          // kg, bike and rider
inline constexpr float kRigWheelRadius = 0.32f;  // m
inline constexpr float kRigTravel = 0.2f;        // m of suspension travel
inline constexpr float kRigWheelbase = 1.4f;     // m
// Root above the ground at rest: the wheel centre hangs (1 − target) of the travel
// below its fully compressed point, which is level with the root.
inline constexpr float kRigRideHeight = kRigWheelRadius + kRigTravel * 0.5f;

struct RigOptions {
    bool audio = false;       // engine and nitro audio sources
    bool handlebars = false;
    bool brakelights = false;
    int nitroParticles = 0;   // particle systems under a nitro group
    bool rearWheels = true;   // a Wheels component on the rear wheel collider
};

struct TestBike {
    engine::GameObject* root = nullptr;
    Motorbike_Controller* bike = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::WheelCollider* front = nullptr;
    engine::WheelCollider* rear = nullptr;
    engine::GameObject* chassis = nullptr;
    engine::Transform* frontVisual = nullptr;
    engine::Transform* rearVisual = nullptr;

    float Speed() const { return engine::Magnitude(body->velocity()); }  // m/s
    float ForwardSpeed() const { return engine::Dot(body->velocity(), root->transform().forward()); }
    void Inputs(float throttle, float brake, float steer) {
        bike->motorInput = throttle;
        bike->brakeInput = brake;
        bike->steerInput = steer;
    }
};

inline engine::WheelCollider& AddRigWheel(engine::Scene& s, engine::Transform& root, const char* name, float z, bool wheels = true) {
    engine::GameObject& go = s.CreateGameObject(name, &root);
    go.transform().SetLocalPosition({0, 0, z});
    auto& wheel = go.AddComponent<engine::WheelCollider>();
    wheel.radius = kRigWheelRadius;
    wheel.suspensionDistance = kRigTravel;
    if (wheels) go.AddComponent<Wheels>();
    return wheel;
}

// A bike standing on the ground point (y of the ground), facing the heading (degrees,
// 0 = +Z, positive to the right).
inline TestBike MakeTestBike(engine::Scene& s, engine::Vec3 groundPoint = {0, 0, 0}, float heading = 0, RigOptions options = {}) {
    TestBike t;
    t.root = &s.CreateGameObject("Bike");
    engine::Transform& root = t.root->transform();
    root.SetPositionAndRotation(groundPoint + engine::Vec3(0, kRigRideHeight, 0), engine::Euler(0, heading, 0));

    engine::GameObject& rider = s.CreateGameObject("RiderBody", &root);
    rider.transform().SetLocalPosition({0, 0.55f, -0.1f});
    rider.AddComponent<engine::BoxCollider>().size = {0.5f, 0.8f, 1.5f};

    t.chassis = &s.CreateGameObject("Chassis", &root);
    t.frontVisual = &s.CreateGameObject("FrontWheelVisual", &t.chassis->transform()).transform();
    t.frontVisual->SetLocalPosition({0, -kRigTravel * 0.5f, kRigWheelbase / 2});
    t.rearVisual = &s.CreateGameObject("RearWheelVisual", &t.chassis->transform()).transform();
    t.rearVisual->SetLocalPosition({0, -kRigTravel * 0.5f, -kRigWheelbase / 2});

    t.body = &t.root->AddComponent<engine::Rigidbody>();
    t.body->mass = kRigMass;
    t.front = &AddRigWheel(s, root, "FrontWheel", kRigWheelbase / 2);
    t.rear = &AddRigWheel(s, root, "RearWheel", -kRigWheelbase / 2, options.rearWheels);

    t.bike = &t.root->AddComponent<Motorbike_Controller>();
    Motorbike_Controller& b = *t.bike;
    b.centerOfMass = {0, 0.25f, 0};
    b.frontWheelCollider = t.front;
    b.rearWheelCollider = t.rear;
    b.frontWheelTransform = t.frontVisual;
    b.rearWheelTransform = t.rearVisual;
    b.chassis = t.chassis;
    if (options.audio) {
        engine::GameObject& engineSound = s.CreateGameObject("EngineSound", &root);
        b.engineAudioSource = &engineSound.AddComponent<engine::AudioSource>();
        engine::GameObject& nitroSound = s.CreateGameObject("NitroSound", &root);
        b.nitroAudioSource = &nitroSound.AddComponent<engine::AudioSource>();
    }
    if (options.handlebars) b.handlebars = &s.CreateGameObject("Handlebars", &t.chassis->transform());
    if (options.brakelights) b.brakelightGroup = &s.CreateGameObject("BrakeLights", &t.chassis->transform());
    if (options.nitroParticles > 0) {
        engine::GameObject& group = s.CreateGameObject("Nitro", &root);
        group.SetActive(false);
        for (int i = 0; i < options.nitroParticles; ++i)
            s.CreateGameObject("Flame", &group.transform()).AddComponent<engine::ParticleSystem>();
        b.nitroGroup = &group;
    }
    return t;
}

// Frames of one fixed step each.
inline void Steps(engine::World& world, int n) {
    for (int i = 0; i < n; ++i) world.Tick(kStep);
}

}  // namespace Velrun::test

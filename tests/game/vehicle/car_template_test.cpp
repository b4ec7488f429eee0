// The two car templates: they load through Resources with everything a racer needs,
// drive, and perform like the cars they stand for. Each performance figure is printed
// and recorded as a test property beside the test's verdict.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/audio_clip_loader.h"
#include "engine/audio/audio_source.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "game/app/register_game_components.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/race/progress_tracker.h"
#include "game/race/statistics.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

constexpr float kKph = 3.6f;

void RegisterEverything() {
    engine::RegisterEngineComponents();
    engine::RegisterAudioClipLoader();
    RegisterGameComponents();
}

struct CarKind {
    const char* name;          // template name under Cars/, PlayerVehicles/, OpponentVehicles/
    Car_Controller::Propulsion propulsion;
    float topSpeed;            // km/h
    // What real cars of the kind do (road tests): 0-100 km/h (s), 100-0 braking (m),
    // skid-pad lateral acceleration (g).
    float zeroToHundredLow, zeroToHundredHigh;
    float brakingLow, brakingHigh;
    float lateralLow, lateralHigh;
};

// A front-drive hatchback and a rear-drive sports coupe.
const CarKind kCars[] = {
    {"Wren16", Car_Controller::Propulsion::FWD, 190, 8.5f, 11, 34, 42, 0.8f, 1.0f},
    {"SolanoGT", Car_Controller::Propulsion::RWD, 250, 4.3f, 5.8f, 31, 38, 0.9f, 1.1f},
};

// A template copied into a flat world, facing +Z from far down the ground.
struct Proving {
    engine::World world;
    engine::GameObject* car = nullptr;
    Car_Controller* controller = nullptr;
    engine::Rigidbody* rb = nullptr;

    explicit Proving(const std::string& path, engine::Vec3 at = {0, 0, -1400}) {
        RegisterEverything();
        UseProjectSettings(world);
        FlatGround(world.activeScene(), 3000, 60);
        const engine::GameObject* original = engine::Resources::Load<engine::GameObject>(path);
        if (original == nullptr) return;
        car = &world.activeScene().Instantiate(*original, at + engine::Vec3(0, 0.45f, 0), engine::kQuatIdentity);
        controller = car->GetComponent<Car_Controller>();
        rb = car->GetComponent<engine::Rigidbody>();
        world.RunFor(1, kStep);
    }
    float Speed() const { return engine::Magnitude(rb->velocity()); }
    float ForwardSpeed() const { return engine::Dot(rb->velocity(), car->transform().forward()); }
    void Tick() { world.Tick(kStep); }
};

void Report(const char* what, const char* car, float value, const char* unit) {
    std::printf("[ figure   ] %-9s %-28s %7.2f %s\n", car, what, value, unit);
    ::testing::Test::RecordProperty(std::string(car) + " " + what, std::to_string(value) + " " + unit);
}

TEST(CarTemplate, PlayerAndOpponentTemplatesLoadWithEverythingARacerNeeds) {
    RegisterEverything();
    for (const CarKind& kind : kCars) {
        for (const std::string folder : {"PlayerVehicles/", "OpponentVehicles/"}) {
            SCOPED_TRACE(folder + kind.name);
            const engine::GameObject* t = engine::Resources::Load<engine::GameObject>(folder + kind.name);
            ASSERT_NE(t, nullptr);
            const bool player = folder == "PlayerVehicles/";
            EXPECT_EQ(t->tag, player ? "Player" : "Untagged");
            EXPECT_NE(t->GetComponent<Statistics>(), nullptr);
            EXPECT_NE(t->GetComponent<ProgressTracker>(), nullptr);
            EXPECT_EQ(t->GetComponent<PlayerControl>() != nullptr, player);
            EXPECT_EQ(t->GetComponent<OpponentControl>() != nullptr, !player);
            ASSERT_NE(t->GetComponent<engine::Rigidbody>(), nullptr);
            const Car_Controller* car = t->GetComponent<Car_Controller>();
            ASSERT_NE(car, nullptr);
            EXPECT_EQ(car->_propulsion, kind.propulsion);
            EXPECT_FLOAT_EQ(car->topSpeed, kind.topSpeed);
            EXPECT_EQ(car->_speedUnit, Car_Controller::SpeedUnit::KPH);
            std::vector<engine::WheelCollider*> wheels;
            t->GetComponentsInChildren(wheels, true);
            ASSERT_EQ(wheels.size(), 4u);
            for (const engine::WheelCollider* w : wheels) {
                EXPECT_NE(w->GetComponent<Wheels>(), nullptr) << w->gameObject().name;
                const engine::AudioSource* skid = w->GetComponent<engine::AudioSource>();
                ASSERT_NE(skid, nullptr) << w->gameObject().name;
                EXPECT_TRUE(skid->clip) << "skid loop";
            }
            EXPECT_EQ(car->FL_WheelCollider.Get(), wheels[0]);
            EXPECT_EQ(car->RR_WheelCollider.Get(), wheels[3]);
            std::vector<engine::BoxCollider*> boxes;
            t->GetComponentsInChildren(boxes, true);
            EXPECT_GE(boxes.size(), 1u);
            ASSERT_TRUE(car->engineAudioSource);
            ASSERT_TRUE(car->nitroAudioSource);
            EXPECT_TRUE(car->engineSound);
            EXPECT_TRUE(car->nitroSound);
            EXPECT_EQ(car->crashSounds.size(), 3u);
            EXPECT_TRUE(car->brakelightGroup);
            EXPECT_TRUE(car->steeringWheel);
            EXPECT_TRUE(car->nitroGroup);
        }
    }
}

TEST(CarTemplate, EachCarDrivesSteersAndStopsOnItsOwnWheels) {
    for (const CarKind& kind : kCars) {
        SCOPED_TRACE(kind.name);
        Proving p(std::string("PlayerVehicles/") + kind.name);
        ASSERT_NE(p.controller, nullptr);
        EXPECT_EQ(p.car->name, std::string(kind.name) + "(Clone)");
        int grounded = 0;
        for (const engine::Handle<engine::WheelCollider>& w : p.controller->wheelcolliderList) grounded += w->isGrounded() ? 1 : 0;
        EXPECT_EQ(grounded, 4) << "resting on all four";
        EXPECT_LT(p.Speed(), 0.05f);
        p.controller->motorInput = 1;
        for (int i = 0; i < 250; ++i) p.Tick();
        EXPECT_GT(p.ForwardSpeed(), 12);
        const float heading = p.car->transform().eulerAngles().y;
        p.controller->motorInput = 0.3f;
        p.controller->steerInput = -0.5f;
        for (int i = 0; i < 100; ++i) p.Tick();
        EXPECT_LT(engine::Mathf::DeltaAngle(heading, p.car->transform().eulerAngles().y), -20) << "a left turn";
        p.controller->steerInput = 0;
        p.controller->motorInput = 0;
        p.controller->brakeInput = 1;
        for (int i = 0; i < 250 && p.ForwardSpeed() > 0.05f; ++i) p.Tick();
        EXPECT_LT(p.ForwardSpeed(), 0.05f) << "stopped";
        EXPECT_GT(p.car->transform().up().y, 0.99f) << "upright";
    }
}

TEST(CarTemplate, AccelerationAndBrakingMatchRealCarsOfTheKind) {
    for (const CarKind& kind : kCars) {
        SCOPED_TRACE(kind.name);
        Proving p(std::string("Cars/") + kind.name);
        ASSERT_NE(p.controller, nullptr);
        p.controller->motorInput = 1;
        float zeroToHundred = -1;
        float toTopSpeed = -1;
        for (int i = 1; i <= 5000 && toTopSpeed < 0; ++i) {
            p.Tick();
            const float t = static_cast<float>(i) * kStep;
            if (zeroToHundred < 0 && p.Speed() * kKph >= 100) zeroToHundred = t;
            if (p.controller->currentSpeed >= kind.topSpeed - 1) toTopSpeed = t;
        }
        Report("0-100 km/h", kind.name, zeroToHundred, "s");
        Report("0 to top speed", kind.name, toTopSpeed, "s");
        EXPECT_GE(zeroToHundred, kind.zeroToHundredLow);
        EXPECT_LE(zeroToHundred, kind.zeroToHundredHigh);
        EXPECT_GT(toTopSpeed, 0) << "reaches its top speed";

        // Braking from 100 km/h: lift off above it, brake hard the step it passes 100.
        p.controller->motorInput = 0;
        while (p.Speed() * kKph > 100) p.Tick();
        const engine::Vec3 start = p.car->transform().position();
        p.controller->brakeInput = 1;
        int steps = 0;
        while (p.ForwardSpeed() > 0.05f && steps < 1000) {
            p.Tick();
            ++steps;
        }
        const float distance = engine::Distance(start, p.car->transform().position());
        Report("braking 100-0 km/h", kind.name, distance, "m");
        EXPECT_GE(distance, kind.brakingLow);
        EXPECT_LE(distance, kind.brakingHigh);
    }
}

// Circles a 50 m skid pad anticlockwise, raising the speed (through the top speed the
// limiter holds) a little every few seconds while the car keeps to the circle. Returns
// the steady lateral acceleration (g) at the fastest speed held on the circle.
float SkidPadLimit(Proving& p) {
    constexpr float kRadius = 50;
    const engine::Vec3 centre = p.car->transform().position() + engine::Vec3(-kRadius, 0, 0);
    Car_Controller& car = *p.controller;
    float best = 0;
    for (float kph = 40; kph < 160; kph += 2) {
        car.topSpeed = car.topspeedCache = kph;
        car.motorInput = 1;
        float worst = 0;
        float lateral = 0;
        for (int i = 0; i < 200; ++i) {  // 4 s at each speed, the last 2 s judged
            const engine::Vec3 pos = p.car->transform().position();
            engine::Vec3 radial = pos - centre;
            radial.y = 0;
            const float r = engine::Magnitude(radial);
            // Tangent of an anticlockwise circle (driving with the centre on the left).
            const engine::Vec3 tangent = engine::Normalized(engine::Cross(radial, engine::kVecUp));
            const engine::Vec3 aim = tangent * 10.0f - radial / r * (r - kRadius);
            const float error = engine::SignedAngle(p.car->transform().forward(), aim, engine::kVecUp);
            car.steerInput = engine::Mathf::Clamp(error / 10, -1, 1);
            p.Tick();
            if (i >= 100) {
                worst = std::max(worst, std::fabs(r - kRadius));
                lateral += p.Speed() * p.Speed() / r / 9.81f / 100;
            }
        }
        if (worst > 1.5f) break;  // it no longer holds the circle
        best = lateral;
    }
    return best;
}

TEST(CarTemplate, LateralGripOnASkidPadMatchesRealCarsOfTheKind) {
    for (const CarKind& kind : kCars) {
        SCOPED_TRACE(kind.name);
        Proving p(std::string("Cars/") + kind.name, {0, 0, 0});
        ASSERT_NE(p.controller, nullptr);
        const float g = SkidPadLimit(p);
        Report("skid pad r 50 m", kind.name, g, "g");
        EXPECT_GE(g, kind.lateralLow);
        EXPECT_LE(g, kind.lateralHigh);
    }
}

}  // namespace
}  // namespace Velrun::test

// The two car templates: they load through Resources with everything a racer needs, and
// they drive, steer and stop on their own wheels. Their driving figures:
// template_figures_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/math/mathf.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/race/progress_tracker.h"
#include "game/race/statistics.h"
#include "tests/game/vehicle/proving_ground.h"

namespace Velrun::test {
namespace {

// Two tests run over the same table of cars, so a new car gets both by adding a row. The first
// reads the loaded templates in place, as const objects, and never puts them in a scene. The
// second drives an instance through a proving run: rest, full throttle, a turn under light
// throttle, then braking, where each stage starts from the state the last one left. Both register
// the racer content before anything is loaded.
struct CarKind {
    const char* name;  // template name under Cars/, PlayerVehicles/, OpponentVehicles/
    Car_Controller::Propulsion propulsion;
    float topSpeed;    // km/h
};

// A front-drive hatchback and a rear-drive sports coupe.
const CarKind kCars[] = {
    {"Wren16", Car_Controller::Propulsion::FWD, 190},
    {"SolanoGT", Car_Controller::Propulsion::RWD, 250},
};

TEST(CarTemplate, PlayerAndOpponentTemplatesLoadWithEverythingARacerNeeds) {
    RegisterRacerContent();
    for (const CarKind& kind : kCars) {
        // The elements are strings, not literals, so that folder and name can be joined with + and
        // compared with ==.
        for (const std::string folder : {"PlayerVehicles/", "OpponentVehicles/"}) {
            SCOPED_TRACE(folder + kind.name);
            const engine::GameObject* t = engine::Resources::Load<engine::GameObject>(folder + kind.name);
            ASSERT_NE(t, nullptr);
            const bool player = folder == "PlayerVehicles/";
            EXPECT_EQ(t->tag, player ? "Player" : "Untagged");
            EXPECT_NE(t->GetComponent<Statistics>(), nullptr);
            EXPECT_NE(t->GetComponent<ProgressTracker>(), nullptr);
            // Comparing presence with a bool checks both directions: a player template must have
            // PlayerControl and lack OpponentControl, and an opponent template the reverse. A
            // template carrying both would fail.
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
            // Asserted because wheels[0] and wheels[3] are read below.
            ASSERT_EQ(wheels.size(), 4u);
            for (const engine::WheelCollider* w : wheels) {
                EXPECT_NE(w->GetComponent<Wheels>(), nullptr) << w->gameObject().name;
                const engine::AudioSource* skid = w->GetComponent<engine::AudioSource>();
                ASSERT_NE(skid, nullptr) << w->gameObject().name;
                EXPECT_TRUE(skid->clip) << "skid loop";
            }
            // The search order of the children is expected to match FL, FR, RL, RR. The first and
            // last are checked, which catches a reversed list or handles wired to the wrong
            // corner.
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
    RegisterRacerContent();
    for (const CarKind& kind : kCars) {
        SCOPED_TRACE(kind.name);
        ProvingRun<Car_Controller> p(std::string("PlayerVehicles/") + kind.name, {0, 0, -1400}, 0);
        ASSERT_NE(p.drive, nullptr);
        Car_Controller& car = *p.drive;
        EXPECT_EQ(p.racer->name, std::string(kind.name) + "(Clone)");
        // Counted before any input is given, so it tells how the car settles and not how it
        // drives.
        int grounded = 0;
        for (const engine::Handle<engine::WheelCollider>& w : car.wheelcolliderList) grounded += w->isGrounded() ? 1 : 0;
        EXPECT_EQ(grounded, 4) << "resting on all four";
        EXPECT_LT(p.Speed(), 0.05f);
        car.motorInput = 1;
        p.Step(250);
        EXPECT_GT(p.ForwardSpeed(), 12);
        // Taken after the straight run and before any steer, so that the change measured below
        // belongs to the turn.
        const float heading = p.Root().eulerAngles().y;
        car.motorInput = 0.3f;
        car.steerInput = -0.5f;
        p.Step(100);
        // DeltaAngle takes the short way round, which matters where the heading wraps: from 0 to
        // 330 degrees it gives -30, where plain subtraction would give 330. Negative means left,
        // as with the steer input.
        EXPECT_LT(engine::Mathf::DeltaAngle(heading, p.Root().eulerAngles().y), -20) << "a left turn";
        car.steerInput = 0;
        car.motorInput = 0;
        car.brakeInput = 1;
        // The loop ends as soon as the car has stopped, because a brake held at a standstill
        // drives the car backwards. The limit of 250 steps ends it for a car that does not stop.
        for (int i = 0; i < 250 && p.ForwardSpeed() > 0.05f; ++i) p.Step();
        EXPECT_LT(p.ForwardSpeed(), 0.05f) << "stopped";
        // The y part of the up axis is the cosine of the tilt, so 0.99 allows about 8 degrees.
        EXPECT_GT(p.Root().up().y, 0.99f) << "upright";
    }
}

}  // namespace
}  // namespace Velrun::test

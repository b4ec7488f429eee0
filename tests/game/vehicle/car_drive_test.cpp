// Car_Controller on the road: either driven axle, the speed-dependent steer range,
// reversing, the speed limit, brakes and handbrake, the steer helper.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

using Propulsion = Car_Controller::Propulsion;

// A settled test car on a big flat ground, already set up, facing +Z (or the heading).
struct Road : TestScene {
    TestCar t;
    // The driven axle is chosen before the first step, and the half second lets the car come to
    // rest on its wheels before a test touches it. The default start leaves a long run ahead along
    // +Z.
    explicit Road(Propulsion propulsion = Propulsion::RWD, float heading = 0, engine::Vec3 at = {0, 0, -1200}) {
        t = BuildTestCar(s, at, engine::Euler(0, heading, 0));
        t.car->_propulsion = propulsion;
        world.RunFor(0.5f, kStep);
    }
    void Run(float seconds) { world.RunFor(seconds, kStep); }
};

TEST(CarDrive, EitherAxleDrivesTheCarStraightAhead) {
    for (const Propulsion propulsion : {Propulsion::RWD, Propulsion::FWD}) {
        SCOPED_TRACE(engine::EnumName(propulsion));
        Road road(propulsion);
        TestCar& t = road.t;
        t.car->engineTorque = 600;  // within the grip of the lighter, front axle
        t.car->motorInput = 1;
        const float seconds = 6;
        road.Run(seconds);
        const bool front = propulsion == Propulsion::FWD;
        // The engine torque goes in full to each driven wheel and is not shared between the two,
        // and the other axle must get exactly none.
        EXPECT_FLOAT_EQ(t.wheels[0]->motorTorque, front ? 600 : 0);
        EXPECT_FLOAT_EQ(t.wheels[1]->motorTorque, front ? 600 : 0);
        EXPECT_FLOAT_EQ(t.wheels[2]->motorTorque, front ? 0 : 600);
        EXPECT_FLOAT_EQ(t.wheels[3]->motorTorque, front ? 0 : 600);
        // Two wheels × 600 N·m over 0.34 m on 1500 kg is 2.35 m/s²; the launch, four
        // wheels spinning up, tyre slip and rolling losses take some of it.
        const float ideal = 2 * 600 / 0.34f / 1500 * seconds;
        // The ideal speed is about 14.1 m/s after six seconds, so the accepted range is roughly
        // 11.3 to 14.1. Reaching the ideal would mean more drive than two wheels can give.
        EXPECT_GT(t.ForwardSpeed(), 0.8f * ideal);
        EXPECT_LT(t.ForwardSpeed(), ideal);
        EXPECT_NEAR(t.rb->velocity().x, 0, 0.05f);
        // The read-out is a whole number in display units: 12 m/s is 26.84 and shows as 27.
        EXPECT_EQ(t.car->currentSpeed, engine::Mathf::RoundHalfEven(t.Speed() * 2.237f)) << "miles per hour by default";
        EXPECT_GE(t.car->currentGear, 2);
    }
}

struct SteerCase {
    float speed;     // display unit
    float expected;  // degrees of steer range
};

TEST(CarDrive, SteerRangeNarrowsWithSpeedToHalfAtTwiceTheTopSpeed) {
    // The range falls linearly from 30° to 15° as the speed goes from 0 to 300, twice the top
    // speed of 150. At 75 it is 30 - 15 × 75 / 300 = 26.25, and beyond 300 it stays at 15.
    const SteerCase cases[] = {{0, 30}, {75, 26.25f}, {150, 22.5f}, {300, 15}, {450, 15}};
    Road road;
    Car_Controller& car = *road.t.car;
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.speed);
        // Drive is called directly with no world step, so it works with the speed written here and
        // not with that of the standing car. The limit of 1000 keeps even the 450 case below the
        // limiter.
        car.currentSpeed = c.speed;
        car.speedLimit = 1000;
        car.steerInput = 0.5f;
        car.Drive();
        EXPECT_FLOAT_EQ(car.currentSteerAngle, c.expected);
        EXPECT_FLOAT_EQ(road.t.wheels[0]->steerAngle, c.expected * 0.5f);
        EXPECT_FLOAT_EQ(road.t.wheels[1]->steerAngle, c.expected * 0.5f);
        EXPECT_FLOAT_EQ(road.t.wheels[2]->steerAngle, 0) << "rear wheels do not steer";
    }
}

TEST(CarDrive, SteeringRightTurnsTheCarRightOnAnArcSetByTheWheels) {
    Road road;
    TestCar& t = road.t;
    t.rb->SetVelocity({0, 0, 10});
    t.car->motorInput = 0.3f;
    road.Run(1);
    t.car->steerInput = 0.25f;
    // These two seconds let the turn become steady, so that the entry into the bend is not part of
    // the measured angle.
    road.Run(2);
    const float before = t.Heading();
    const float seconds = 2;
    road.Run(seconds);
    // DeltaAngle takes the short way round, so a heading that passes the wrap still gives the true
    // turn, as long as the car turns less than 180° in the window.
    const float turned = engine::Mathf::DeltaAngle(before, t.Heading());
    EXPECT_GT(turned, 0) << "a positive steer turns right";
    // Below the grip the car follows its front wheels: yaw rate v / R with R = L / tan δ.
    const float steer = t.wheels[0]->steerAngle * engine::Mathf::Deg2Rad;
    const float expected = t.Speed() * std::tan(steer) / TestCar::kWheelbase * seconds * engine::Mathf::Rad2Deg;
    // Speed and steer angle are read once at the end and treated as constant over the whole
    // window, and tyre slip widens the arc, hence the wide margin.
    EXPECT_NEAR(turned, expected, 0.3f * expected);
}

TEST(CarDrive, HoldingTheBrakeAtStandstillReversesUpToTheReverseLimit) {
    // The car faces +Z but will travel backwards for 25 seconds, so it starts at the far end to
    // have room behind it.
    Road road(Propulsion::RWD, 0, {0, 0, 1000});
    TestCar& t = road.t;
    t.car->brakeInput = 1;
    road.Run(0.1f);
    EXPECT_TRUE(t.car->reversing);
    // The reverse limit is half the normal 150. The drive torque below is negative because the
    // same wheels push the car backwards.
    EXPECT_FLOAT_EQ(t.car->speedLimit, 75);
    EXPECT_FLOAT_EQ(t.wheels[2]->motorTorque, -800);
    EXPECT_FLOAT_EQ(t.wheels[2]->brakeTorque, 0) << "reversing does not brake";
    road.Run(25);
    EXPECT_LT(t.ForwardSpeed(), 0);
    EXPECT_LE(t.car->currentSpeed, 76);
    EXPECT_GE(t.car->currentSpeed, 72) << "and gets there";

    t.car->brakeInput = 0;
    // The car is still rolling backwards fast at this point, so the flag and the limit must follow
    // the released pedal and not the direction of travel.
    road.Run(0.04f);
    EXPECT_FALSE(t.car->reversing);
    EXPECT_FLOAT_EQ(t.car->speedLimit, 150);
}

TEST(CarDrive, TopSpeedIsHeldByTheLimiter) {
    Road road;
    TestCar& t = road.t;
    // Set-up has already run with the default top speed, so the limit and the cached value are
    // written as well, to make all three agree from the next step.
    t.car->topSpeed = 60;
    t.car->speedLimit = 60;
    t.car->topspeedCache = 60;
    t.car->motorInput = 1;
    road.Run(20);
    EXPECT_LE(t.car->currentSpeed, 61);
    // The lower bound matters as much as the upper one: the limiter has to hold the speed near 60
    // and not let it sag.
    EXPECT_GE(t.car->currentSpeed, 59);
}

struct BrakeCase {
    const char* what;
    Propulsion propulsion;
    float brake, handbrake;
    std::array<float, 4> brakeTorque;  // FL, FR, RL, RR
};

TEST(CarDrive, BrakeTorqueGoesToTheDrivenAxleAndTheHandbrakeToTheRear) {
    // A full brake puts 2000 on each driven wheel and a full handbrake 6000 on each rear wheel,
    // both scaled by the input: 0.5 × 2000 = 1000 and 0.05 × 6000 = 300. On a rear-drive car with
    // both pulled the handbrake value replaces the brake's, giving 6000 and not 8000.
    const BrakeCase cases[] = {
        {"rear drive braking", Propulsion::RWD, 0.5f, 0, {0, 0, 1000, 1000}},
        {"front drive braking", Propulsion::FWD, 1, 0, {2000, 2000, 0, 0}},
        {"handbrake with the brake", Propulsion::RWD, 1, 1, {0, 0, 6000, 6000}},
        {"half handbrake on a front-drive car", Propulsion::FWD, 0, 0.5f, {0, 0, 3000, 3000}},
        {"a touch of handbrake leaves the brake working", Propulsion::FWD, 1, 0.05f, {2000, 2000, 300, 300}},
    };
    for (const BrakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Road road(c.propulsion);
        TestCar& t = road.t;
        // The car has to be rolling forwards, because the brake at a standstill means reverse and
        // would put no brake torque on the wheels.
        t.rb->SetVelocity({0, 0, 10});
        t.car->motorInput = 1;
        road.Run(0.5f);
        t.car->motorInput = 0;
        t.car->brakeInput = c.brake;
        t.car->handbrakeInput = c.handbrake;
        road.Run(0.1f);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(t.wheels[i]->brakeTorque, c.brakeTorque[i]) << "wheel " << i;
        const std::size_t driven = c.propulsion == Propulsion::FWD ? 0 : 2;
        // The drive is checked only where the foot brake is in charge, which includes the case
        // with a handbrake of 0.05.
        if (c.brake > 0 && c.handbrake < 0.1f) {
            EXPECT_FLOAT_EQ(t.wheels[driven]->motorTorque, 0) << "braking cuts the drive";
        }
    }
}

TEST(CarDrive, ReleasingTheHandbrakeWhileBrakingFreesTheRearWheelsOfAFrontDriveCar) {
    Road road(Propulsion::FWD);
    TestCar& t = road.t;
    t.rb->SetVelocity({0, 0, 15});
    road.Run(0.2f);
    t.car->brakeInput = 1;
    t.car->handbrakeInput = 1;
    road.Run(0.2f);
    EXPECT_FLOAT_EQ(t.wheels[2]->brakeTorque, 6000);
    t.car->handbrakeInput = 0;
    road.Run(0.04f);
    // On a front-drive car the foot brake never reaches the rear wheels, so nothing else would
    // overwrite a handbrake torque left there, and the wheels would stay locked.
    EXPECT_FLOAT_EQ(t.wheels[2]->brakeTorque, 0);
    EXPECT_FLOAT_EQ(t.wheels[3]->brakeTorque, 0);
    EXPECT_FLOAT_EQ(t.wheels[0]->brakeTorque, 2000);
}

TEST(CarDrive, FootBrakeAddsItsForceButNotWithTheHandbrakePulled) {
    // From 20 m/s for half a second: the foot brake's 15000 N alone is 10 m/s² on 1500 kg.
    float slowedBy[2] = {};
    // The index doubles as the handbrake input, so entry 0 is the foot brake alone and entry 1
    // both together.
    for (int handbrake = 0; handbrake < 2; ++handbrake) {
        Road road;
        TestCar& t = road.t;
        t.rb->SetVelocity({0, 0, 20});
        road.Run(0.5f);
        const float before = t.ForwardSpeed();
        t.car->brakeInput = 1;
        t.car->handbrakeInput = static_cast<float>(handbrake);
        road.Run(0.5f);
        slowedBy[handbrake] = before - t.ForwardSpeed();
    }
    // The body force alone takes off 10 × 0.5 = 5 m/s, and the braked wheels must add to that.
    // With the handbrake pulled the loss has to stay between 0.5 and 3.5 m/s, which leaves no room
    // for that force.
    EXPECT_GT(slowedBy[0], 0.5f * 10.0f);
    EXPECT_LT(slowedBy[1], 0.5f * 7.0f) << "locked rear wheels alone slow the car less";
    EXPECT_GT(slowedBy[1], 0.5f * 1.0f);
}

TEST(CarDrive, BrakeLightsShowWhileTheBrakeIsPressedBeyondAThird) {
    TestScene scene;
    engine::World& world = scene.world;
    // The car is built without the settling run of Road, because the lights must be assigned
    // before the first step, in which set-up hides them.
    TestCar t = BuildTestCar(scene.s);
    engine::GameObject& lights = world.activeScene().CreateGameObject("Brake Lights", &t.root->transform());
    t.car->brakelightGroup = &lights;
    world.Tick(kStep);
    EXPECT_FALSE(lights.activeSelf()) << "hidden at set-up";
    for (const auto& [brake, lit] : {std::pair{0.3f, false}, std::pair{0.31f, true}, std::pair{0.0f, false}}) {
        t.car->brakeInput = brake;
        world.Tick(kStep);
        EXPECT_EQ(lights.activeSelf(), lit) << brake;
    }
}

TEST(CarDrive, SteerHelperTurnsTheVelocityByHalfTheSharedYawChange) {
    Road road(Propulsion::RWD, 30);
    Car_Controller& car = *road.t.car;
    // The heading is read back and not assumed to be 30, since settling may have turned the car a
    // little.
    const float yaw = road.t.Heading();
    const engine::Vec3 travel = engine::Euler(0, yaw, 0) * engine::Vec3(0, 0, 10);

    road.t.rb->SetVelocity(travel);
    // This is the heading remembered from the previous step, so the helper sees a car that has
    // turned 4° since then.
    car.currentRotation = yaw - 4;
    car.SteerHelper();
    EXPECT_NEAR(engine::Heading(road.t.rb->velocity()) - yaw, 1.6f, 0.01f) << "4° × 0.8 × 0.5";
    EXPECT_FLOAT_EQ(car.currentRotation, yaw);

    road.t.rb->SetVelocity(travel);
    // A 12° jump leaves the velocity alone, yet the remembered heading is still brought up to
    // date, so the next call does not see the same jump again.
    car.currentRotation = yaw - 12;
    car.SteerHelper();
    EXPECT_NEAR(engine::Heading(road.t.rb->velocity()), yaw, 0.01f) << "jumps of 10° or more are not followed";
    EXPECT_FLOAT_EQ(car.currentRotation, yaw);
}

}  // namespace
}  // namespace Velrun::test

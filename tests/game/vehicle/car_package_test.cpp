// The vehicle-physics package's car (stand-in): it drives on the game's wheels with the
// inputs the player or the AI write, reports speed in the package's units, coasts while
// it may not be controlled, and leaves its fields alone without its parts.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/standins/vehicle_physics_settings.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// The speed unit is a static setting shared by all package cars, so it is written before the car
// exists and put back on destruction. Without that, a test in miles would change the readings of
// the tests after it.
struct PackageRoad : TestScene {
    TestCar t;
    VehiclePhysicsCar* car = nullptr;

    explicit PackageRoad(VehiclePhysicsSettings::Units units = VehiclePhysicsSettings::Units::KMH) {
        VehiclePhysicsSettings::units = units;
        t = BuildTestCar(s, {0, 0, -1200}, engine::kQuatIdentity, "Package Car", false);
        car = &t.root->AddComponent<VehiclePhysicsCar>();
        // The wheels are handed over in the order FL, FR, RL, RR and before the first step, since
        // a car that starts without them is reported and does not drive.
        for (engine::WheelCollider* w : t.wheels) car->wheelColliders.emplace_back(w);
        car->externalController = true;
        world.RunFor(0.5f, kStep);
    }
    ~PackageRoad() { VehiclePhysicsSettings::units = VehiclePhysicsSettings::Units::KMH; }
    void Run(float seconds) { world.RunFor(seconds, kStep); }
};

TEST(CarPackage, ThrottleDrivesAllFourWheelsAndSpeedReadsInThePackagesUnits) {
    for (const auto units : {VehiclePhysicsSettings::Units::KMH, VehiclePhysicsSettings::Units::MPH}) {
        SCOPED_TRACE(engine::EnumName(units));
        PackageRoad road(units);
        road.car->throttleInput = 1;
        road.Run(5);
        for (engine::WheelCollider* w : road.t.wheels) EXPECT_FLOAT_EQ(w->motorTorque, 500);
        // Five seconds at 3.9 m/s² would give about 19.6 m/s, so 15 leaves room for the launch and
        // rolling losses.
        EXPECT_GT(road.t.ForwardSpeed(), 15) << "4 × 500 N·m on 1500 kg: about 3.9 m/s²";
        const float factor = units == VehiclePhysicsSettings::Units::MPH ? 2.237f : 3.6f;
        EXPECT_NEAR(road.car->speed, road.t.Speed() * factor, 0.2f) << "not rounded";
        EXPECT_GE(road.car->currentGear, 2);
    }
}

TEST(CarPackage, MaximumSpeedIsHeld) {
    PackageRoad road;
    road.car->maxspeed = 60;
    road.car->throttleInput = 1;
    road.Run(15);
    EXPECT_LE(road.car->speed, 60.5f);
    EXPECT_GE(road.car->speed, 58);
}

TEST(CarPackage, SteerBrakeAndReverseFromTheInputs) {
    PackageRoad road;
    road.car->throttleInput = 0.5f;
    road.car->steerInput = 0.5f;
    road.Run(2);
    EXPECT_GT(road.t.Heading(), 5) << "a positive steer turns right";
    // The upper bound stops a left turn from passing if its heading reads as 350 and not as -10.
    EXPECT_LT(road.t.Heading(), 180);
    EXPECT_GT(road.t.wheels[0]->steerAngle, 0);
    EXPECT_FLOAT_EQ(road.t.wheels[2]->steerAngle, 0);

    road.car->throttleInput = 0;
    road.car->steerInput = 0;
    road.car->brakeInput = 1;
    // This is short enough that the car is still rolling forwards when the brake torque is read.
    // Held longer, the same input turns into reverse.
    road.Run(0.1f);
    EXPECT_FLOAT_EQ(road.t.wheels[0]->brakeTorque, 2500);
    road.Run(8);
    EXPECT_LT(road.t.ForwardSpeed(), -1) << "held at a standstill, the brake reverses";
    // The speed read-out is positive in reverse too, so it can be compared with the limit
    // directly.
    EXPECT_LE(road.car->speed, road.car->maxReverseSpeed + 0.5f);
    EXPECT_EQ(road.car->currentGear, -1);

    road.car->brakeInput = 0;
    road.car->handbrakeInput = 1;
    road.Run(0.1f);
    EXPECT_FLOAT_EQ(road.t.wheels[2]->brakeTorque, 5000);
    EXPECT_FLOAT_EQ(road.t.wheels[0]->brakeTorque, 0);
}

TEST(CarPackage, WithoutTheControlFlagTheCarCoasts) {
    PackageRoad road;
    road.car->throttleInput = 1;
    road.Run(3);
    const float moving = road.t.ForwardSpeed();
    // The throttle stays at 1 and full steer is added, so zero torque and a straight heading show
    // that the inputs are ignored and not merely absent.
    road.car->canControl = false;
    road.car->steerInput = 1;
    road.Run(2);
    for (engine::WheelCollider* w : road.t.wheels) {
        EXPECT_FLOAT_EQ(w->motorTorque, 0);
        EXPECT_FLOAT_EQ(w->brakeTorque, 0);
        EXPECT_FLOAT_EQ(w->steerAngle, 0);
    }
    EXPECT_LT(road.t.ForwardSpeed(), moving);
    // Losing less than 2 m/s in two seconds fits rolling losses but not braking.
    EXPECT_GT(road.t.ForwardSpeed(), moving - 2) << "rolling on, not braked";
    EXPECT_NEAR(road.t.Heading(), 0, 0.5f);
}

TEST(CarPackage, WithoutItsWheelsTheCarIsReportedAndLeavesItsSpeedAlone) {
    engine::LogCapture log;
    engine::World world;
    engine::GameObject& go = world.activeScene().CreateGameObject("Bare Car");
    go.AddComponent<engine::Rigidbody>();
    VehiclePhysicsCar& car = go.AddComponent<VehiclePhysicsCar>();
    // An arbitrary value that a standing car would never show, so any write to the field is
    // noticed.
    car.speed = 91.5f;
    world.RunFor(0.5f, kStep);
    EXPECT_FLOAT_EQ(car.speed, 91.5f);
    // The body is present, so the message must name only the wheels as missing, and it must appear
    // once over the whole half second, not once per step.
    EXPECT_EQ(log.Count("VehiclePhysicsCar on 'Bare Car' needs a Rigidbody on its object and four wheelColliders (FL, FR, RL, RR); "
                        "it has a Rigidbody and 0 wheel entries. The car will not drive"),
              1);
}

}  // namespace
}  // namespace Velrun::test

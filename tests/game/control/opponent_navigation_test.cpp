/*
 * Checks how an AI driver turns the route into throttle, brake and steering. Each frame it reads
 * the vehicle's speed, derives a required speed from how sharply the route bends or the racer
 * spins, and compares the two; separately it steers towards a look-ahead point that may be shifted
 * sideways by noise. The results go to whichever drive component the racer has. Most tests switch
 * the noise off, place the target, set a speed and run one frame, so the expected inputs can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "tests/game/control/opponent_scene.h"

namespace Velrun::opponent_test {
namespace {

constexpr float kTopSpeed = 100;  // display unit

// Path following without noise: no wander, no throttle noise, plain gains.
void Steady(OpponentControl& ai) {
    ai.maxWanderDistance = 0;
    ai.accelerationWander = 0;
}

// Puts the racer at the origin with heading 0. The three vehicle pointers are tested one by one
// because a driver has only the component for its own kind, and the package car's limit has a
// different field name.
Driver SteadyDriver(OpponentScene& scene, Vehicle vehicle = Vehicle::Motorbike, float speed = 0) {
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, vehicle, Steady);
    if (d.bike) d.bike->topSpeed = kTopSpeed;
    if (d.car) d.car->topSpeed = kTopSpeed;
    if (d.packageCar) d.packageCar->maxspeed = kTopSpeed;
    d.SetSpeed(speed);
    return d;
}

TEST(OpponentNavigation, TurnsCautiousAsTheRouteBendsAwayFromItsHeading) {
    struct Case {
        float bend;  // degrees between the look-ahead point's facing and the racer's
        float requiredSpeed;
    };
    // Caution grows linearly to 1 at 45 degrees and lowers the required speed from 100 to 30. At
    // 22.5 degrees it is 0.5, giving 100 - 0.5 * 70 = 65. Beyond 45 it is capped, and the sign of
    // the bend does not matter.
    for (const Case c : {Case{0, 100}, Case{22.5f, 65}, Case{45, 30}, Case{-45, 30}, Case{90, 30}, Case{180, 30}}) {
        OpponentScene scene;
        Driver d = SteadyDriver(scene);
        d.target->transform().SetRotation(engine::Euler(0, c.bend, 0));
        scene.Frames(1);
        EXPECT_NEAR(d.ai->aproachingAngle, std::fabs(c.bend), 1e-3f);
        EXPECT_NEAR(d.ai->cautionRequired, std::min(std::fabs(c.bend) / 45, 1.0f), 1e-5f);
        EXPECT_NEAR(d.ai->requiredSpeed, c.requiredSpeed, 1e-3f) << c.bend;
    }
}

TEST(OpponentNavigation, SpinningCallsForFullCautionEvenOnAStraight) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, Steady, true);
    d.bike->topSpeed = kTopSpeed;
    // A spin of 1.5 rad/s is expected to read as 45 degrees, the angle at which caution is full.
    // The route itself is straight, so the low required speed can only come from the spin.
    d.root->GetComponent<engine::Rigidbody>()->SetAngularVelocity({0, 1.5f, 0});
    scene.Frames(1);
    EXPECT_NEAR(d.ai->spinningAngle, 45, 1e-3f);
    // Not compared with exactly zero, since the spinning body may turn a little during the frame.
    EXPECT_LT(d.ai->aproachingAngle, 1);
    EXPECT_FLOAT_EQ(d.ai->cautionRequired, 1);
    EXPECT_NEAR(d.ai->requiredSpeed, 30, 1e-3f);
}

TEST(OpponentNavigation, ThrottleAndBrakeFollowTheSpeedError) {
    struct Case {
        const char* what;
        float speed;
        float accelerationSensitivity, brakeSensitivity;
        float motor, brake;
    };
    // The route is straight, so the required speed is 100. Each input is the speed error times its
    // gain, limited to 1: (100 - 90) * 0.02 = 0.2 throttle and (110 - 100) * 0.05 = 0.5 brake.
    // Only one of the two is above zero in any row.
    const Case cases[] = {
        {"far below: full throttle", 0, 1, 1, 1, 0},
        {"just below: part throttle", 99.5f, 1, 1, 0.5f, 0},
        {"gain per unit", 90, 0.02f, 1, 0.2f, 0},
        {"above: the brake gain", 110, 1, 0.05f, 0, 0.5f},
        {"far above: full brake", 200, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpponentScene scene;
        Driver d = SteadyDriver(scene, Vehicle::Motorbike, c.speed);
        d.ai->accelerationSensitivity = c.accelerationSensitivity;
        d.ai->brakeSensitivity = c.brakeSensitivity;
        scene.Frames(1);
        EXPECT_NEAR(d.bike->motorInput, c.motor, 1e-5f);
        EXPECT_NEAR(d.bike->brakeInput, c.brake, 1e-5f);
        EXPECT_GE(d.bike->brakeInput, 0);
    }
}

TEST(OpponentNavigation, HardDriversHaveNoThrottleNoise) {
    OpponentScene scene;
    Driver d = SteadyDriver(scene, Vehicle::Motorbike, 99.5f);
    d.ai->SetDifficulty(OpponentControl::AiDifficulty::Hard);
    // A non-zero rate would make the noise vary from frame to frame. The throttle stays at exactly
    // (100 - 99.5) * 1 = 0.5 because Hard sets the noisy share to zero.
    d.ai->accelerationFluctationRate = 1;
    for (int frame = 0; frame < 200; ++frame) {
        scene.Frames(1);
        ASSERT_EQ(d.ai->throttle, 0.5f) << "frame " << frame;
    }
}

TEST(OpponentNavigation, ThrottleNoiseScalesTheShareItIsGiven) {
    OpponentScene scene;
    Driver d = SteadyDriver(scene, Vehicle::Motorbike, 99.5f);
    // Rate 0 and a whole-number seed sample the noise on a lattice point, where it is 0.5.
    d.ai->accelerationWander = 0.75f;
    d.ai->accelerationFluctationRate = 0;
    d.ai->randomValue = 42;
    scene.Frames(3);
    // The share 0.75 is scaled by the noise and the remaining 0.25 is untouched: 0.5 * (0.25 + 0.5
    // * 0.75) = 0.3125.
    EXPECT_NEAR(d.ai->throttle, 0.5f * (0.25f + 0.5f * 0.75f), 1e-6f);

    // A non-zero rate moves the sampling point with time. With noise between 0 and 1 the throttle
    // can then range from 0.5 * 0.25 = 0.125 up to the full 0.5.
    d.ai->accelerationFluctationRate = 1;
    float lowest = 1, highest = 0;
    for (int frame = 0; frame < 500; ++frame) {
        scene.Frames(1);
        lowest = std::min(lowest, d.ai->throttle);
        highest = std::max(highest, d.ai->throttle);
    }
    EXPECT_GE(lowest, 0.5f * 0.25f) << "at most the noisy share is taken away";
    EXPECT_LE(highest, 0.5f);
    EXPECT_GT(highest - lowest, 0.05f) << "the throttle does vary";
}

TEST(OpponentNavigation, SteersForTheLookAheadPointInItsOwnFrame) {
    struct Case {
        float heading;       // the racer's
        engine::Vec3 local;  // the look-ahead point in the racer's frame
        float angle;         // expected heading error, degrees
    };
    // The same local point must give the same angle whatever the racer's heading. The case at 300
    // degrees checks that a target straight ahead reads as 0 and not as some multiple of a turn.
    for (const Case c : {Case{0, {10, 0, 10}, 45}, Case{0, {-10, 0, 10}, -45}, Case{90, {10, 0, 10}, 45},
                         Case{300, {0, 0, 20}, 0}, Case{0, {-20, 0, 0}, -90}}) {
        OpponentScene scene;
        Driver d = scene.AddDriver({5, kRideHeight, 5}, c.heading, Vehicle::Motorbike, Steady);
        const engine::Quat facing = engine::Euler(0, c.heading, 0);
        // The local offset is rotated into world space and added to the racer's position, which is
        // away from the origin so that a mix-up of position and direction would show.
        d.target->transform().SetPosition(d.Position() + facing * c.local);
        scene.Frames(1);
        EXPECT_NEAR(d.ai->targetAngle, c.angle, 1e-3f);
        // The steering gain here is 0.01 per degree, so 45 degrees give 0.45 and -90 give -0.9.
        EXPECT_NEAR(d.ai->newSteer, c.angle * 0.01f, 1e-5f);
        EXPECT_NEAR(d.bike->steerInput, c.angle * 0.01f, 1e-5f);
    }
}

TEST(OpponentNavigation, AStandingMotorbikeSteersTheNormalWay) {
    OpponentScene scene;
    // Zero is the boundary case: it must count as moving forward, or a bike on the start line
    // would steer away from its target.
    Driver d = SteadyDriver(scene, Vehicle::Motorbike, 0);
    d.target->transform().SetPosition({10, kRideHeight, 10});
    scene.Frames(1);
    EXPECT_NEAR(d.bike->steerInput, 0.45f, 1e-5f);
}

TEST(OpponentNavigation, AVehicleReadingANegativeSpeedSteersTheOtherWay) {
    OpponentScene scene;
    // The target is 45 degrees to the right, as in the test above, but at speed -5 the steer must
    // change sign, because a vehicle rolling backwards turns the other way.
    Driver d = SteadyDriver(scene, Vehicle::PackageCar, -5);
    d.target->transform().SetPosition({10, kRideHeight, 10});
    scene.Frames(1);
    EXPECT_NEAR(d.packageCar->steerInput, -0.45f, 1e-5f);
}

TEST(OpponentNavigation, SteerSentStaysWithinFullLockWithAvoidanceAdded) {
    OpponentScene scene;
    Driver d = SteadyDriver(scene);
    d.target->transform().SetPosition({20, kRideHeight, 0});  // 90° right: full lock with the gain below
    // 90 * 0.02 = 1.8 is cut to 1 before avoidance is added. The racer on the left then adds 0.05
    // to the right, so the sum of 1.05 has to be limited a second time before it is sent.
    d.ai->steerSensitivity = 0.02f;
    scene.AddRacer("Beside on the left", {-2, kRideHeight, 0});
    scene.Frames(2);
    EXPECT_FLOAT_EQ(d.ai->newSteer, 1);
    EXPECT_NEAR(d.ai->avoidanceSteer, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(d.bike->steerInput, 1);
}

TEST(OpponentNavigation, WandersSidewaysAlongTheTargetsRightWithinTheLimit) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) {
        ai.wanderRate = 0.25f;
        ai.maxWanderDistance = 3;
    });
    // Turned by 30 degrees so that the target's right differs from the world's x axis; a shift
    // along the wrong axis would otherwise go unnoticed.
    d.target->transform().SetRotation(engine::Euler(0, 30, 0));
    // Starts inverted at the two limits, so the first offset inside them sets both ends.
    float lowest = 3, highest = -3;
    for (int frame = 0; frame < 1000; ++frame) {
        scene.Frames(1);
        const engine::Vec3 shift = d.ai->offsetTargetPos - d.target->transform().position();
        const float offset = engine::Dot(shift, d.target->transform().right());
        // The projection onto the right vector equals the full length only if the shift has no
        // forward or vertical part.
        ASSERT_NEAR(engine::Magnitude(shift), std::fabs(offset), 1e-4f) << "the shift is along the target's right";
        ASSERT_LE(std::fabs(offset), 3 + 1e-4f);
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
    }
    EXPECT_GT(highest - lowest, 1) << "the wander moves";
}

TEST(OpponentNavigation, ReversingBrakesFullyAndSteersTheOtherWay) {
    OpponentScene scene;
    Driver d = SteadyDriver(scene, Vehicle::Motorbike, 20);
    d.target->transform().SetPosition({10, kRideHeight, 10});
    // At speed 20 with 100 required the driver would normally be on full throttle. Reversing
    // overrides that with full brake, and turns the 0.45 steer into -0.45.
    d.ai->reverse = true;
    scene.Frames(1);
    EXPECT_EQ(d.bike->motorInput, 0);
    EXPECT_EQ(d.bike->brakeInput, 1);
    EXPECT_NEAR(d.bike->steerInput, -0.45f, 1e-5f);
}

TEST(OpponentNavigation, FeedsWhicheverDriveComponentTheRacerHas) {
    for (const Vehicle vehicle : {Vehicle::Motorbike, Vehicle::Car, Vehicle::PackageCar}) {
        SCOPED_TRACE(static_cast<int>(vehicle));
        OpponentScene scene;
        Driver d = SteadyDriver(scene, vehicle, 50);
        d.target->transform().SetPosition({10, kRideHeight, 10});
        // Set to 1 beforehand so that the zero checked at the end shows the driver releasing the
        // handbrake.
        if (d.car) d.car->handbrakeInput = 1;
        if (d.packageCar) d.packageCar->handbrakeInput = 1;
        scene.Frames(1);
        EXPECT_FLOAT_EQ(d.ai->currentSpeed, 50);
        EXPECT_FLOAT_EQ(d.ai->topSpeed, kTopSpeed);
        struct Inputs {
            float motor, brake, steer, handbrake;
        };
        // Gathers the inputs into one shape, so that the same checks serve all three vehicles. The
        // motorbike's handbrake is a fixed 0 here, which makes that check count only for the two
        // cars.
        const Inputs sent = d.bike ? Inputs{d.bike->motorInput, d.bike->brakeInput, d.bike->steerInput, 0}
                            : d.car ? Inputs{d.car->motorInput, d.car->brakeInput, d.car->steerInput, d.car->handbrakeInput}
                                    : Inputs{d.packageCar->throttleInput, d.packageCar->brakeInput, d.packageCar->steerInput,
                                             d.packageCar->handbrakeInput};
        EXPECT_FLOAT_EQ(sent.motor, 1);
        EXPECT_FLOAT_EQ(sent.brake, 0);
        EXPECT_NEAR(sent.steer, 0.45f, 1e-5f);
        EXPECT_EQ(sent.handbrake, 0);
    }
}

TEST(OpponentNavigation, ThePackageCarIsDrivenFromOutsideAndOnlyWhileItMayBe) {
    OpponentScene scene;
    Driver d = SteadyDriver(scene, Vehicle::PackageCar, 0);
    EXPECT_TRUE(d.packageCar->externalController);
    d.packageCar->canControl = false;
    // 0.7 is neither 0 nor the full throttle a standing driver asks for, so it survives only if
    // nothing is written while `canControl` is false. Once control is back, a single frame brings
    // it to 1.
    d.packageCar->throttleInput = 0.7f;
    scene.Frames(3);
    EXPECT_FLOAT_EQ(d.packageCar->throttleInput, 0.7f);
    d.packageCar->canControl = true;
    scene.Frames(1);
    EXPECT_FLOAT_EQ(d.packageCar->throttleInput, 1);
}

TEST(OpponentNavigation, KnockedOutOrInABrakeZoneTheTopSpeedIsTheBrakeSpeed) {
    for (const bool knockedOut : {true, false}) {
        OpponentScene scene;
        Driver d = SteadyDriver(scene);
        if (knockedOut) d.stats->knockedOut = true;
        else d.ai->brakezone = true;
        // Replaces the vehicle's own limit of 100. The route is straight, so caution takes nothing
        // off and the required speed is 40 as well.
        d.ai->brakeSpeed = 40;
        scene.Frames(1);
        EXPECT_FLOAT_EQ(d.ai->topSpeed, 40);
        EXPECT_FLOAT_EQ(d.ai->requiredSpeed, 40);
    }
}

TEST(OpponentNavigation, SwitchedOffItLetsGoOfTheControls) {
    for (const Vehicle vehicle : {Vehicle::Motorbike, Vehicle::Car, Vehicle::PackageCar}) {
        OpponentScene scene;
        Driver d = SteadyDriver(scene, vehicle, 0);
        d.target->transform().SetPosition({10, kRideHeight, 10});
        // These frames first put throttle and steering on the vehicle. Zeros after the switch-off
        // then mean that the inputs were cleared, not that they were never set.
        scene.Frames(2);
        d.ai->SetEnabled(false);  // the racer's race is over
        scene.Frames(2);
        const std::array<float, 3> held = d.bike ? std::array{d.bike->motorInput, d.bike->brakeInput, d.bike->steerInput}
                                          : d.car ? std::array{d.car->motorInput, d.car->brakeInput, d.car->steerInput}
                                                  : std::array{d.packageCar->throttleInput, d.packageCar->brakeInput,
                                                               d.packageCar->steerInput};
        EXPECT_EQ(held, (std::array<float, 3>{0, 0, 0})) << static_cast<int>(vehicle);
    }
}

TEST(OpponentNavigation, WithoutStatisticsNothingIsSent) {
    OpponentScene scene;
    engine::Scene& s = scene.world.activeScene();
    // The racer is put together by hand inside a batch, without the Statistics that the other
    // drivers have. All five frames must pass without a crash and leave the bike's inputs at zero.
    s.BeginBatch();
    engine::GameObject& racer = s.CreateGameObject("No statistics");
    auto& bike = racer.AddComponent<Motorbike_Controller>();
    bike.SetEnabled(false);
    racer.AddComponent<OpponentControl>();
    s.EndBatch();
    scene.Frames(5);
    EXPECT_EQ(bike.motorInput, 0);
    EXPECT_EQ(bike.brakeInput, 0);
    EXPECT_EQ(bike.steerInput, 0);
}

TEST(OpponentNavigation, PositionDifferenceIsTheDistance) {
    // The points differ by (3, 4, 0), which makes the distance exactly 5.
    EXPECT_FLOAT_EQ(OpponentControl::PositionDifference({1, 2, 3}, {4, 6, 3}), 5);
    EXPECT_FLOAT_EQ(OpponentControl::PositionDifference({1, 2, 3}, {1, 2, 3}), 0);
}

}  // namespace
}  // namespace Velrun::opponent_test

// Motorbike drive: top speed and its limiter, the gear table in motion, the speed
// read-out, the steer range, steer help, boost, downforce and the frozen state.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// A speed whose read-out product |v| × factor is exactly `reading` in float arithmetic.
float ExactSpeedFor(float reading, float factor) {
    // Division and multiplication each round, so multiplying this quotient back can miss the
    // reading by a bit. The neighbouring floats are tried as well, since a product just above 12.5
    // would no longer be a tie and would round to 13.
    float v = reading / factor;
    for (int k = 0; k < 64; ++k) {
        for (float candidate : {v, std::nextafter(v, 0.0f), std::nextafter(v, 1e9f)})
            if (std::sqrt(candidate * candidate) * factor == reading) return candidate;
        v = std::nextafter(v, k % 2 == 0 ? 1e9f : 0.0f);
    }
    // No candidate hit the reading exactly; callers must check for a positive result before using
    // it.
    return -1;
}

TEST(MotorbikeDrive, ReachesItsTopSpeedAndHoldsIt) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {0, 0, -1400});
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    int frames = 0;
    // The cap of 750 steps is 15 s at 0.02 s each, so a bike that never gets there fails the
    // assertion below instead of looping for ever.
    while (t.bike->currentSpeed < t.bike->topSpeed && frames < 750) {
        Steps(sc.world, 1);
        ++frames;
    }
    ASSERT_GE(t.bike->currentSpeed, 150) << "150 mph within 15 s";
    float highest = 0;
    float previous = t.bike->currentSpeed;
    for (int i = 0; i < 250; ++i) {
        Steps(sc.world, 1);
        const float reading = t.bike->currentSpeed;
        highest = std::max(highest, reading);
        EXPECT_GE(reading, 149) << "held at full throttle";
        // The limiter works from the read-out of the step before, so an overshoot to 151 can show
        // for one frame. The next step scales the velocity to 150 / 2.237, about 67.05 m/s, which
        // must read exactly 150.
        if (previous > 150) {
            EXPECT_EQ(reading, 150) << "one frame above the limit is scaled back at the next step";
        }
        previous = reading;
    }
    EXPECT_LE(highest, 151);
    EXPECT_LE(t.Speed(), 151 / 2.237f);
    EXPECT_EQ(t.bike->currentGear, 5) << "the top gear of a six-entry table";
}

TEST(MotorbikeDrive, SpeedReadOutRoundsHalvesToEven) {
    struct Case {
        Motorbike_Controller::SpeedUnit unit;
        float exact;
        float reading;
    };
    using Unit = Motorbike_Controller::SpeedUnit;
    // The two values tell the rounding rules apart: rounding halves up would turn 12.5 into 13,
    // and rounding them down would turn 13.5 into 13. Only halves to even gives 12 and 14.
    const Case cases[] = {
        {Unit::MPH, 12.5f, 12}, {Unit::MPH, 13.5f, 14}, {Unit::KPH, 12.5f, 12}, {Unit::KPH, 13.5f, 14},
    };
    TestScene sc(Ground::Weightless);
    TestBike t = MakeTestBike(sc.s);
    Steps(sc.world, 1);
    for (const Case& c : cases) {
        t.bike->_speedUnit = c.unit;
        const float v = ExactSpeedFor(c.exact, Motorbike_Controller::SpeedFactor(c.unit));
        ASSERT_GT(v, 0) << c.exact;
        // CalculateSpeed is called straight after the velocity is set, with no step between,
        // because damping would move the product off the exact half.
        t.body->SetVelocity({0, 0, v});
        EXPECT_EQ(t.bike->CalculateSpeed(), c.reading) << c.exact << " " << engine::EnumName(c.unit);
        EXPECT_EQ(t.bike->currentSpeed, c.reading);
        t.body->SetVelocity({0, 0, -v});
        EXPECT_EQ(t.bike->CalculateSpeed(), c.reading) << "backwards reads the same";
    }
    t.bike->_speedUnit = Unit::MPH;
    // Moving sideways shows that the read-out takes the velocity's whole magnitude, not its
    // forward part.
    t.body->SetVelocity({10, 0, 0});
    EXPECT_EQ(t.bike->CalculateSpeed(), 22) << "10 m/s × 2.237";
    t.bike->_speedUnit = Unit::KPH;
    EXPECT_EQ(t.bike->CalculateSpeed(), 36) << "10 m/s × 3.6";
}

TEST(MotorbikeDrive, GearsFollowTheTableWithItsHysteresis) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    // An upshift needs the rear wheel to turn forwards, so the bike is driven briefly first;
    // without this the rows below would stay in gear 1.
    Steps(sc.world, 10);
    ASSERT_GT(t.rear->rpm(), 0) << "the rear wheel turns forwards";
    Motorbike_Controller& b = *t.bike;
    struct Step {
        float speed;
        int gear;
    };
    // One call per row, in order: up at entry g, down below entry g − 1, at most one
    // step each way per call.
    const Step steps[] = {{24, 1}, {25, 2}, {24.9f, 1}, {80, 2}, {80, 3}, {80, 4}, {80, 4}, {49, 3}, {49, 2},
                          {1000, 3}, {1000, 4}, {1000, 5}, {1000, 5}, {0, 4}};
    // Each row starts from the gear the last one left. At 80 the gear climbs 2, 3, 4 and then
    // holds, since the entry of gear 5 is higher; at 49 it drops to 3, then 2.
    b.currentGear = 1;
    for (const Step& s : steps) {
        // The read-out is written by hand and ShiftGears called directly, since a physics step
        // would replace the speed and could shift by itself.
        b.currentSpeed = s.speed;
        b.ShiftGears();
        EXPECT_EQ(b.currentGear, s.gear) << "at " << s.speed;
    }
}

TEST(MotorbikeDrive, GearsChangeOneAtATimeOnTheWayToTopSpeed) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {0, 0, -1400});
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    // Recorded before the first step, hence the 0 ahead of set-up's gear 1 in the expected list.
    // Later entries are added only on a change, so a skipped gear or a downshift would show up as
    // a different sequence.
    std::vector<int> gears{t.bike->currentGear};
    for (int i = 0; i < 500; ++i) {
        Steps(sc.world, 1);
        const Motorbike_Controller& b = *t.bike;
        if (b.currentGear != gears.back()) gears.push_back(b.currentGear);
        ASSERT_GE(b.currentGear, 1);
        ASSERT_LE(b.currentGear, 5);
    }
    EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "set-up starts in 1, then one gear at a time";
}

TEST(MotorbikeDrive, NoUpshiftWhileTheRearWheelStandsOrTurnsBackwards) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    Steps(sc.world, 1);
    // A sliding bike whose rear wheel is held locked.
    t.rear->brakeTorque = 5000;
    t.body->SetVelocity({0, 0, 20});
    for (int i = 0; i < 20; ++i) {
        Steps(sc.world, 1);
        ASSERT_LE(t.rear->rpm(), 0);
        EXPECT_EQ(t.bike->currentGear, 1) << "reading " << t.bike->currentSpeed;
    }
    // Without this the locked-wheel part would prove nothing, as a bike below 25 would stay in
    // gear 1 anyway.
    EXPECT_GT(t.bike->currentSpeed, 25) << "well above the entry of gear 2";
    // Rolling backwards.
    t.rear->brakeTorque = 0;
    // 15 m/s backwards reads about 34 mph, again above the entry of gear 2, so only the wheel's
    // direction keeps the gear down.
    t.body->SetVelocity({0, 0, -15});
    for (int i = 0; i < 20; ++i) {
        Steps(sc.world, 1);
        EXPECT_EQ(t.bike->currentGear, 1) << "rpm " << t.rear->rpm() << ", reading " << t.bike->currentSpeed;
    }
    EXPECT_LT(t.rear->rpm(), 0);
}

TEST(MotorbikeDrive, FrozenBikeIgnoresItsInputsButReadsOutItsMotion) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    t.Inputs(1, 0, 1);
    Steps(sc.world, 50);
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 0);
    EXPECT_FLOAT_EQ(t.front->steerAngle, 0);
    EXPECT_LT(t.Speed(), 0.05f);
    EXPECT_EQ(t.bike->currentSpeed, 0);
    // 20 m/s is about 45 mph; the wide tolerance of 3 on the read-out allows for what the wheels
    // take off in five steps.
    t.body->SetVelocity({0, 0, 20});  // pushed
    Steps(sc.world, 5);
    EXPECT_NEAR(t.bike->currentSpeed, 20 * 2.237f, 3);
    EXPECT_EQ(t.bike->currentGear, 2) << "45 mph on a rolling wheel is gear 2";
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 0) << "still no drive";
}

TEST(MotorbikeDrive, SteerRangeHalvesLinearlyUpToThreeTimesTheTopSpeed) {
    struct Case {
        float speed;
        float input;
        float angle;
    };
    // The angle is input × (30 - 15 × speed / 450), with the speed held at 450 at most. For 225
    // and input -1 that is -(30 - 7.5) = -22.5, and 900 gives the same 15 as 450.
    const Case cases[] = {{0, 1, 30}, {0, -0.5f, -15}, {150, 1, 25}, {225, -1, -22.5f}, {450, 1, 15}, {900, 1, 15}};
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    t.bike->controllable = true;
    Steps(sc.world, 1);
    for (const Case& c : cases) {
        t.bike->currentSpeed = c.speed;
        t.bike->steerInput = c.input;
        // Ride is called on its own so that it uses the speed and input just written, without a
        // step refreshing the read-out first.
        t.bike->Ride();
        EXPECT_FLOAT_EQ(t.front->steerAngle, c.angle) << c.speed << ", input " << c.input;
    }
}

TEST(MotorbikeDrive, SteerHelperTurnsTheVelocityWithPartOfEachYawChange) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    Steps(sc.world, 60);  // settled on both wheels
    Motorbike_Controller& b = *t.bike;
    const float yaw = t.root->transform().eulerAngles().y;
    struct Case {
        float lastYaw;   // currentRotation before the pass
        float turned;    // degrees the velocity turns
    };
    // Half of the yaw change goes into the velocity: 4 degrees turn it by 2, and -6 by -3. Changes
    // of 10 and 12 degrees are too large and leave it as it was.
    const Case cases[] = {{yaw - 4, 2}, {yaw + 6, -3}, {yaw - 10, 0}, {yaw + 12, 0}};
    for (const Case& c : cases) {
        // The velocity is reset for each row so that turns do not add up; the body's yaw stays put
        // because no physics step runs in the loop.
        t.body->SetVelocity({0, 0, 10});
        b.currentRotation = c.lastYaw;
        b.SteerHelper();
        const engine::Vec3 v = t.body->velocity();
        EXPECT_NEAR(engine::Heading(v), c.turned, 1e-3f) << "last yaw " << c.lastYaw;
        EXPECT_NEAR(engine::Magnitude(v), 10, 1e-4f);
        // The yaw is stored even when the change was too large to apply, so one jump does not
        // block later passes.
        EXPECT_FLOAT_EQ(b.currentRotation, yaw);
    }
}

TEST(MotorbikeDrive, SteerHelperDoesNothingWithAWheelInTheAir) {
    TestScene sc(Ground::Weightless);
    TestBike t = MakeTestBike(sc.s);
    Steps(sc.world, 1);
    t.body->SetVelocity({0, 0, 10});
    t.bike->currentRotation = 355;
    t.bike->SteerHelper();
    // An unchanged value shows that the helper returned before storing the yaw, unlike the
    // oversized changes in the test above, which still update it.
    EXPECT_FLOAT_EQ(t.bike->currentRotation, 355);
    EXPECT_EQ(t.body->velocity(), engine::Vec3(0, 0, 10));
}

TEST(MotorbikeDrive, SpeedLimiterScalesTheVelocityToExactlyTheLimit) {
    TestScene sc(Ground::Weightless);
    TestBike t = MakeTestBike(sc.s);
    Steps(sc.world, 1);
    Motorbike_Controller& b = *t.bike;
    b.speedLimit = 150;
    t.rear->motorTorque = 800;
    const engine::Vec3 v{30, 5, 70};
    t.body->SetVelocity(v);
    // The velocity is about 76.3 m/s, which really reads 171, yet at a read-out of 150 nothing is
    // scaled: the limiter goes by currentSpeed and acts only above the limit.
    b.currentSpeed = 150;
    b.SpeedLimiter();
    EXPECT_EQ(t.body->velocity(), v) << "at the limit nothing changes";
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 800);
    b.currentSpeed = 171;
    b.SpeedLimiter();
    EXPECT_NEAR(engine::Magnitude(t.body->velocity()), 150 / 2.237f, 1e-4f);
    EXPECT_NEAR(engine::Angle(t.body->velocity(), v), 0, 1e-2f) << "direction kept";
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 0);
}

// Forces read off the velocity in weightless space (no ground, no gravity): boost
// pushes only below the limit; downforce acts frozen or not.
TEST(MotorbikeDrive, BoostPushesForwardOnlyBelowTheLimitAndDownforceAlways) {
    struct Case {
        const char* what;
        bool controllable;
        float throttle;
        float reading;      // the read-out the step sees
        float downforce;
        engine::Vec3 gain;  // m/s per step besides drag
    };
    const float dt = kStep;
    const Case cases[] = {
        {"boost below the limit", true, 1, 100, 0, {0, 0, 2000 / kRigMass * dt}},
        {"half throttle boosts fully", true, 0.5f, 100, 0, {0, 0, 2000 / kRigMass * dt}},
        {"no boost at the limit", true, 1, 150, 0, {0, 0, 0}},
        {"downforce while driving", true, 1, 150, 100, {0, -100 * 20 / kRigMass * dt, 0}},
        {"downforce while frozen", false, 1, 100, 100, {0, -100 * 20 / kRigMass * dt, 0}},
    };
    for (const Case& c : cases) {
        TestScene sc(Ground::Weightless);
        TestBike t = MakeTestBike(sc.s);
        Steps(sc.world, 1);
        Motorbike_Controller& b = *t.bike;
        b.controllable = c.controllable;
        b.downforce = c.downforce;
        t.Inputs(c.throttle, 0, 0);
        // Downforce grows with speed in m/s, so a setting of 100 at 20 m/s gives 2000 N. The
        // velocity is set on both the controller and the body so that they agree in the measured
        // step.
        b.velocityDir = {0, 0, 20};
        const engine::Vec3 v0{0, 0, 20};
        t.body->SetVelocity(v0);
        t.body->SetAngularVelocity({0, 0, 0});
        // Written after the first step so that it is not overwritten. It need not match the body's
        // 20 m/s: a read-out of 150 is enough to switch the boost off.
        b.currentSpeed = c.reading;  // the read-out the next physics step sees
        Steps(sc.world, 1);
        const engine::Vec3 expected = (v0 + c.gain) / (1 + 0.01f * dt);
        EXPECT_NEAR(t.body->velocity().z, expected.z, 2e-3f) << c.what;
        EXPECT_NEAR(t.body->velocity().y, expected.y, 2e-3f) << c.what;
    }
}

}  // namespace
}  // namespace Velrun::test

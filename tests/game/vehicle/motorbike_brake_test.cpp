// Motorbike brake, reverse and coasting drag.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// Full throttle brings the bike to 100 km/h, then full brake holds until velocityDir.z falls to
// 0.01, and the distance covered is compared with what the brake force alone would give. The start
// far back at z = -1400 leaves room for the run-up.
TEST(MotorbikeBrake, BrakingFromAHundredStopsTheBike) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {0, 0, -1400});
    t.bike->_speedUnit = Motorbike_Controller::SpeedUnit::KPH;
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    for (int i = 0; i < 500 && t.bike->currentSpeed < 100; ++i) Steps(sc.world, 1);
    ASSERT_GE(t.bike->currentSpeed, 100);
    // v0 has to be in m/s, not the km/h read-out, because it is squared in the v²/2a estimate
    // below; 100 km/h is about 27.8 m/s.
    const float v0 = t.ForwardSpeed();
    const float z0 = t.root->transform().position().z;
    t.Inputs(0, 1, 0);
    int frames = 0;
    while (t.bike->velocityDir.z > 0.01f && frames < 250) {
        Steps(sc.world, 1);
        ++frames;
        ASSERT_FALSE(t.bike->reversing) << "no reversing while still rolling forwards";
    }
    ASSERT_LE(t.bike->velocityDir.z, 0.01f) << "stopped within 5 s";
    const float distance = t.root->transform().position().z - z0;
    // brakeForce alone would stop the body within v²/2a; the tyres can only shorten it,
    // and the free front wheel's spin costs a little.
    const float byBrakeForce = v0 * v0 / (2 * t.bike->brakeForce / kRigMass);
    EXPECT_GT(distance, 0.8f * byBrakeForce);
    EXPECT_LT(distance, 1.15f * byBrakeForce);
    // The loop's last step was still a braking one, so the torques are those of full brake. Once
    // reversing takes over, the next test expects the opposite: no brake torque and a negative
    // motor torque.
    EXPECT_FLOAT_EQ(t.rear->brakeTorque, 1000) << "full brake torque on the rear wheel";
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 0);
}

TEST(MotorbikeBrake, HoldingTheBrakeAtAStandstillReversesAtUpToTen) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s);
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    Steps(sc.world, 50);  // settled
    t.Inputs(0, 0.8f, 0);
    // Single steps matter here: the step that sets reversing still brakes, and only the following
    // one applies the reverse torque, so a longer run would hide the hand-over.
    Steps(sc.world, 1);
    EXPECT_TRUE(b.reversing) << "the first step with the brake held sets reversing";
    EXPECT_FLOAT_EQ(b.speedLimit, 10);
    EXPECT_FLOAT_EQ(t.rear->motorTorque, 0) << "this step still braked";
    Steps(sc.world, 1);
    EXPECT_FLOAT_EQ(t.rear->motorTorque, -1000 * 0.8f) << "the next step drives backwards";
    EXPECT_FLOAT_EQ(t.rear->brakeTorque, 0) << "no brake torque while reversing";
    float highest = 0;
    for (int i = 0; i < 250; ++i) {
        Steps(sc.world, 1);
        highest = std::max(highest, b.currentSpeed);
        ASSERT_LE(b.currentSpeed, 11) << "the limiter holds it at 10";
    }
    EXPECT_GE(highest, 10);
    // The read-out has no sign, so direction needs its own check; 10 mph is about 4.5 m/s, which
    // leaves -3 some slack.
    EXPECT_LT(b.velocityDir.z, -3) << "moving backwards";
    t.Inputs(0, 0, 0);
    Steps(sc.world, 1);
    EXPECT_FALSE(b.reversing) << "releasing the brake ends reversing at the next step";
    EXPECT_FLOAT_EQ(b.speedLimit, b.topSpeed);
}

// Retarding forces read off the velocity in weightless space: the brake force while
// braking forwards, the 250 N coasting drag against the motion above 1 m/s only.
TEST(MotorbikeBrake, BrakeForceAndCoastingDragActAgainstTheMotion) {
    struct Case {
        const char* what;
        float speed;     // m/s along the body's forward axis
        float throttle;
        float brake;
        float force;     // N along forward expected from the controller
    };
    const Case cases[] = {
        {"coasting forwards", 10, 0, 0, -250},
        {"coasting backwards", -10, 0, 0, 250},
        {"coasting just above 1 m/s", 1.05f, 0, 0, -250},
        {"coasting at 1 m/s", 1, 0, 0, 0},
        {"coasting at 0.9 m/s", 0.9f, 0, 0, 0},
        {"a touch of throttle", 10, 0.1f, 0, 2000},  // boost, no drag
        {"braking", 10, 0, 0.5f, -8000},
    };
    for (const Case& c : cases) {
        TestScene sc(Ground::Weightless);
        TestBike t = MakeTestBike(sc.s);
        Steps(sc.world, 1);
        Motorbike_Controller& b = *t.bike;
        b.controllable = true;
        t.Inputs(c.throttle, c.brake, 0);
        t.body->SetVelocity({0, 0, c.speed});
        // The controller's own readings are set along with the body's velocity so that the
        // measured step sees the row's speed. The rows at 1.05, 1 and 0.9 m/s all read 2 mph once
        // rounded, so the drag threshold cannot rest on the read-out.
        b.velocityDir = {0, 0, c.speed};
        b.currentSpeed = std::round(std::fabs(c.speed) * 2.237f);
        Steps(sc.world, 1);
        // The divisor is the body's linear damping of 0.01 over one step. With a step of 0.02 s it
        // is 1.0002, so 10 m/s without any force becomes about 9.998, a loss larger than the
        // tolerance.
        const float expected = (c.speed + c.force / kRigMass * kStep) / (1 + 0.01f * kStep);
        EXPECT_NEAR(t.body->velocity().z, expected, 3e-4f) << c.what;  // far below the 0.02 m/s of the weakest force
    }
}

TEST(MotorbikeBrake, BrakeLightsShowAboveThreeTenthsOfBrake) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {}, 0, {.brakelights = true});
    t.bike->controllable = true;
    Steps(sc.world, 1);
    const engine::GameObject& lights = *t.bike->brakelightGroup.Get();
    // The rows share one bike, so their order counts: 0.3 itself stays dark, and the final 0.1
    // checks that lights already on go out again.
    for (const auto& [brake, shown] : {std::pair{0.0f, false}, {0.3f, false}, {0.31f, true}, {1.0f, true}, {0.1f, false}}) {
        t.Inputs(0, brake, 0);
        Steps(sc.world, 1);
        EXPECT_EQ(lights.activeSelf(), shown) << "brake " << brake;
    }
}

}  // namespace
}  // namespace Velrun::test

// Motorbike wheels: skid flags for the surface effects and the drift scorer, and the
// visual wheels and handlebars following the colliders.

#include <gtest/gtest.h>

#include <cmath>

#include "game/race/drift_point_controller.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

TEST(MotorbikeWheels, SkiddingWheelsAskForEffectsAndTheRearWheelDecidesDrifting) {
    struct Case {
        const char* what;
        engine::Vec3 push;      // m/s added to the rolling bike's velocity (it faces +Z)
        float rearBrake;        // N·m
        bool frontSkids;
        bool rearSkids;
        bool drifting;
    };
    const Case cases[] = {
        {"rolling straight", {0, 0, 0}, 0, false, false, false},
        {"sliding sideways", {8, 0, 0}, 0, true, true, true},
        {"rear wheel locked", {0, 0, 0}, 20000, false, true, false},
    };
    for (const Case& c : cases) {
        TestScene sc;
        TestBike t = MakeTestBike(sc.s);
        DriftPointController& drift = t.root->AddComponent<DriftPointController>();
        t.bike->controllable = true;
        t.Inputs(0.2f, 0, 0);
        Steps(sc.world, 100);  // rolling, wheels turning with the road
        t.bike->controllable = false;  // the case's torques stay as set
        t.body->SetVelocity(t.body->velocity() + c.push);
        t.rear->brakeTorque = c.rearBrake;
        Steps(sc.world, 2);
        engine::WheelHit front;
        engine::WheelHit rear;
        t.front->GetGroundHit(front);
        t.rear->GetGroundHit(rear);
        const Wheels& frontWheels = *t.front->GetComponent<Wheels>();
        const Wheels& rearWheels = *t.rear->GetComponent<Wheels>();
        EXPECT_EQ(frontWheels.shouldEmit, c.frontSkids) << c.what << ": front slips " << front.forwardSlip << ", " << front.sidewaysSlip;
        EXPECT_EQ(rearWheels.shouldEmit, c.rearSkids) << c.what << ": rear slips " << rear.forwardSlip << ", " << rear.sidewaysSlip;
        EXPECT_EQ(drift.drifting, c.drifting) << c.what << ": rear sideways slip " << rear.sidewaysSlip;
    }
}

TEST(MotorbikeWheels, VisualWheelsSpinWithTheCollidersAndTheFrontFollowsTheSteer) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {}, 0, {.handlebars = true});
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    Steps(sc.world, 20);
    t.Inputs(0.3f, 0, 0.5f);
    for (int i = 0; i < 40; ++i) {
        const engine::Quat rearBefore = t.rearVisual->localRotation();
        const float rpmBefore = t.rear->rpm();
        Steps(sc.world, 1);
        // Two passes a frame, each dt × rpm / 60 × 360: the physics step's with the rpm
        // it starts from, the frame's with the rpm the step left.
        const float expected = kStep * (rpmBefore + t.rear->rpm()) / 60 * 360;
        const float turned = engine::QuatAngle(rearBefore, t.rearVisual->localRotation());
        EXPECT_NEAR(turned, std::fmod(std::fabs(expected), 360.0f), 0.01f) << "frame " << i;
    }
    ASSERT_GT(std::fabs(t.front->steerAngle), 5);
    // The front wheel's heading is the steer angle, whatever its spin.
    const engine::Vec3 axle = t.frontVisual->localRotation() * engine::kVecRight;
    EXPECT_NEAR(engine::Heading({-axle.z, 0, axle.x}), t.front->steerAngle, 0.05f);
    const engine::Quat bars = t.front->transform().rotation() * engine::AngleAxis(t.front->steerAngle, engine::kVecUp);
    EXPECT_NEAR(engine::QuatAngle(b.handlebars->transform().rotation(), bars), 0, 0.01f) << "handlebars follow the steer";
}

}  // namespace
}  // namespace Velrun::test

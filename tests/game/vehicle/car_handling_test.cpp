// Car_Controller through bends: the handbrake slide that drift scoring sees, the
// anti-roll bars on a curved track, and the yaw torque of a powered car.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "game/race/drift_point_controller.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// Distance along the oval's centre line nearest to a point on it.
float OvalDistance(const BankedOval& oval, engine::Vec3 p) {
    const float half = oval.straight / 2;
    const float r = oval.turnRadius;
    const float arc = engine::Mathf::Pi * r;
    if (std::fabs(p.z) <= half) return p.x > 0 ? p.z + half : oval.straight + arc + (half - p.z);
    if (p.z > half) return oval.straight + std::atan2(p.z - half, p.x) * r;
    return 2 * oval.straight + arc + std::atan2(-(p.z + half), -p.x) * r;
}

// Steers the car at a point on the centre line 15 m ahead, full throttle up to its top speed.
void FollowOval(const BankedOval& oval, TestCar& t) {
    const engine::Vec3 position = t.root->transform().position();
    const engine::Vec3 target = oval.SurfacePoint(OvalDistance(oval, position) + 15, 0);
    const float error = engine::SignedAngle(t.root->transform().forward(), target - position, engine::kVecUp);
    t.car->steerInput = engine::Mathf::Clamp(error / 15, -1, 1);
    t.car->motorInput = 1;
}

struct SlideCase {
    const char* what;
    bool driftSetUp;  // the drift race's set-up: no steer helper, no extra rear traction
    bool handbrake;
    bool slides;
};

TEST(CarHandling, HandbrakeThrowsTheCarIntoASlideThatDriftScoringSees) {
    // The same coasting bend at 22 m/s with and without the handbrake. A locked rear
    // wheel has little sideways grip left, whatever the set-up.
    const SlideCase cases[] = {
        {"default set-up, no handbrake", false, false, false},
        {"default set-up, handbrake", false, true, true},
        {"drift set-up, no handbrake", true, false, false},
        {"drift set-up, handbrake", true, true, true},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        engine::World& world = scene.world;
        TestCar t = BuildTestCar(world.activeScene(), {0, 0, -1200});
        DriftPointController& drift = t.root->AddComponent<DriftPointController>();
        if (c.driftSetUp) {
            t.car->steerHelper = 0;
            t.car->traction = 0;
        }
        world.RunFor(0.5f, kStep);
        t.rb->SetVelocity({0, 0, 22});
        t.car->motorInput = 0.4f;
        world.RunFor(1, kStep);
        t.car->motorInput = 0;
        t.car->steerInput = 0.6f;
        t.car->handbrakeInput = c.handbrake ? 1.0f : 0.0f;
        int driftingFrames = 0;
        int rearSkidFrames = 0;
        float largestRearSlip = 0;
        for (int i = 0; i < 75; ++i) {
            world.Tick(kStep);
            engine::WheelHit hit;
            t.wheels[2]->GetGroundHit(hit);
            largestRearSlip = std::max(largestRearSlip, std::fabs(hit.sidewaysSlip));
            driftingFrames += drift.drifting ? 1 : 0;
            rearSkidFrames += t.effects[2]->shouldEmit ? 1 : 0;
            EXPECT_EQ(drift.drifting, std::fabs(hit.sidewaysSlip) > t.car->sidewaySlipLimit) << "the rear-left wheel decides";
        }
        if (c.slides) {
            EXPECT_GT(largestRearSlip, 0.6f) << "the tail steps out";
            EXPECT_GT(driftingFrames, 20);
            EXPECT_EQ(rearSkidFrames, 75) << "a locked wheel skids every frame";
        } else {
            EXPECT_LT(largestRearSlip, 0.33f) << "the rear follows the front";
            EXPECT_EQ(driftingFrames, 0);
        }
    }
}

TEST(CarHandling, AntiRollBarsKeepATopHeavyCarOnFourWheelsThroughFlatBends) {
    // A load high up (centre of mass 1 m above the road) at 100 km/h on 80 m bends,
    // about 1 g: without the bars the inside wheels lift and the car rolls over.
    for (const float antiRoll : {8000.0f, 0.0f}) {
        SCOPED_TRACE(antiRoll);
        TestScene scene(Ground::None);
        engine::World& world = scene.world;
        BankedOval oval;
        oval.bankAngle = 0;
        oval.Build(world.activeScene());
        engine::Vec3 centre;
        engine::Vec3 direction;
        oval.CentreLine(20, centre, direction);
        TestCar t = BuildTestCar(world.activeScene(), oval.StartPoint(20), engine::Euler(0, engine::Heading(direction), 0));
        t.car->centerOfMass = {0, 0.5f, 0};
        t.car->antiRollAmount = antiRoll;
        t.car->_speedUnit = Car_Controller::SpeedUnit::KPH;
        t.car->topSpeed = 100;
        world.RunFor(0.5f, kStep);
        int liftedSteps = 0;
        float worstRoll = 0;  // sine of the body's roll against the flat road
        for (int i = 0; i < 3000; ++i) {
            FollowOval(oval, t);
            world.Tick(kStep);
            if (i < 1000) continue;  // up to speed
            liftedSteps += t.GroundedWheels() < 4 ? 1 : 0;
            worstRoll = std::max(worstRoll, std::fabs(engine::Dot(t.root->transform().right(), engine::kVecUp)));
        }
        EXPECT_GE(t.car->currentSpeed, 98);
        if (antiRoll > 0) {
            EXPECT_EQ(liftedSteps, 0);
            EXPECT_LT(worstRoll, 0.07f) << "about 4 degrees";
        } else {
            EXPECT_GT(liftedSteps, 0);
            EXPECT_GT(worstRoll, 0.2f);
        }
    }
}

TEST(CarHandling, BankedOvalIsLappedWithAllWheelsDown) {
    TestScene scene(Ground::None);
    engine::World& world = scene.world;
    BankedOval oval;
    oval.Build(world.activeScene());
    engine::Vec3 centre;
    engine::Vec3 direction;
    oval.CentreLine(20, centre, direction);
    TestCar t = BuildTestCar(world.activeScene(), oval.StartPoint(20), engine::Euler(0, engine::Heading(direction), 0));
    t.car->_speedUnit = Car_Controller::SpeedUnit::KPH;
    t.car->topSpeed = 110;
    world.RunFor(0.5f, kStep);
    int liftedSteps = 0;
    float travelled = 0;
    engine::Vec3 last = t.root->transform().position();
    for (int i = 0; i < 4000; ++i) {
        FollowOval(oval, t);
        world.Tick(kStep);
        const engine::Vec3 now = t.root->transform().position();
        travelled += engine::Distance(now, last);
        last = now;
        liftedSteps += t.GroundedWheels() < 4 ? 1 : 0;
    }
    EXPECT_GT(travelled, oval.Length()) << "at least a lap";
    EXPECT_EQ(liftedSteps, 0);
    oval.CentreLine(OvalDistance(oval, last), centre, direction);
    EXPECT_LT(engine::Distance(engine::Vec3(last.x, 0, last.z), centre), 4.0f) << "still on the 16 m road";
}

struct YawCase {
    const char* what;
    float speed;     // display unit, as last read out
    bool rearLifted; // the rear-right wheel has no ground under it
    bool torque;
};

TEST(CarHandling, YawTorqueHelpsAPoweredCarIntoTheBendOnlyWithBothRearWheelsDown) {
    const YawCase cases[] = {
        {"at speed 20, rear wheels down", 20, false, true},
        {"at speed 5", 5, false, false},
        {"with a rear wheel in the air", 20, true, false},
    };
    for (const YawCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene;
        engine::World& world = scene.world;
        TestCar t = BuildTestCar(world.activeScene());
        if (c.rearLifted) t.wheels[3]->center = {0, 1, 0};  // its ray ends above the road
        world.RunFor(1, kStep);
        // Frozen, so that only the bars and the yaw torque act; full throttle, full right.
        t.car->controllable = false;
        t.car->motorInput = 1;
        t.car->steerInput = 1;
        t.car->currentSpeed = c.speed;
        const float before = t.rb->angularVelocity().y;
        world.Tick(kStep);
        const float yawRate = t.rb->angularVelocity().y - before;
        if (c.torque) {
            // 5000 N·m on the body's yaw inertia (about 2600 kg·m²) for one step.
            EXPECT_GT(yawRate, 0.02f);
            EXPECT_LT(yawRate, 0.06f);
        } else {
            EXPECT_NEAR(yawRate, 0, 0.001f);
        }
    }
}

}  // namespace
}  // namespace Velrun::test

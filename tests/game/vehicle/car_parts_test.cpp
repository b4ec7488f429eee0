// Car_Controller's parts and extras: the visual wheels and the steering wheel follow the
// colliders, the penalty-surface flag comes from the rear-right wheel, nitro empties its
// tank and the slipstream pulls behind a live racer, as on the motorbike.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/rotation.h"
#include "engine/physics/box_collider.h"
#include "engine/render/renderer.h"
#include "game/race/statistics.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// Tests set throttle, steer and nitro straight on the controller, step the world by kStep and
// compare the result with the wheel colliders, the rigid body or plain figures. Optional parts are
// hung on the car before the first step. Each test builds its own scene and car, so the one state
// that could leak between tests is the renderer's global flag, which a guard object puts back.
TEST(CarParts, VisualWheelsTakeTheirCollidersPoseAndTheSteeringWheelTurnsWithTheSteer) {
    TestScene scene;
    TestCar t = BuildTestCar(scene.s, {0, 0, -1000});
    engine::Transform* nodes[4];
    for (int i = 0; i < 4; ++i) nodes[i] = &scene.s.CreateGameObject("Wheel Model", &t.root->transform()).transform();
    t.car->FL_Wheel = nodes[0];
    t.car->FR_Wheel = nodes[1];
    t.car->RL_Wheel = nodes[2];
    t.car->RR_Wheel = nodes[3];
    engine::Transform& steering = scene.s.CreateGameObject("Steering Wheel", &t.root->transform()).transform();
    t.car->steeringWheel = &steering;
    scene.world.RunFor(0.5f, kStep);
    t.car->motorInput = 0.5f;
    t.car->steerInput = 0.5f;
    scene.world.RunFor(2, kStep);  // the steering wheel has long caught up with the steer
    for (std::size_t i = 0; i < 4; ++i) {
        engine::Vec3 position;
        engine::Quat rotation;
        t.wheels[i]->GetWorldPose(position, rotation);
        EXPECT_NEAR(engine::Distance(nodes[i]->position(), position), 0, 0.05f) << "wheel " << i;
        // The forward axis moves both when the wheel steers and when it spins, so this one
        // comparison covers the two. A model that copied the position alone would fail here.
        EXPECT_NEAR(engine::Angle(nodes[i]->rotation() * engine::kVecForward, rotation * engine::kVecForward), 0, 3.0f) << "wheel " << i;
    }
    // The car's own rotation comes first and the Euler turn is applied inside it, so the check
    // holds whatever way the car now faces. With a steer of 6 degrees the wheel should stand at
    // -12 about its own z.
    const engine::Quat target = t.root->transform().rotation() * engine::Euler(10, 0, -2 * t.wheels[0]->steerAngle);
    // Guards the next check: with hardly any steer, a wrong factor would stay within the 2 degree
    // tolerance. Above 5 degrees the expected turn is more than 10.
    EXPECT_GT(t.wheels[0]->steerAngle, 5);
    EXPECT_NEAR(engine::Angle(steering.rotation() * engine::kVecRight, target * engine::kVecRight), 0, 2.0f)
        << "turned by twice the steer, tilted 10 degrees";
}

TEST(CarParts, ARunThatNeverDrawsLeavesTheDrawnPartsWhereTheyStand) {
    struct NeverDraws {
        NeverDraws() { engine::Renderer::SetNeverDraws(true); }
        // The flag belongs to the class and outlives the test, so the destructor clears it even
        // when the test returns early. The guard is declared before the scene and is therefore
        // destroyed after it.
        ~NeverDraws() { engine::Renderer::SetNeverDraws(false); }
    } headless;
    TestScene scene;
    TestCar t = BuildTestCar(scene.s, {0, 0, -1000});
    engine::Transform& model = scene.s.CreateGameObject("Wheel Model", &t.root->transform()).transform();
    t.car->FL_Wheel = &model;
    engine::Transform& steering = scene.s.CreateGameObject("Steering Wheel", &t.root->transform()).transform();
    t.car->steeringWheel = &steering;
    scene.world.RunFor(0.5f, kStep);
    t.car->motorInput = 0.5f;
    t.car->steerInput = 0.5f;
    scene.world.RunFor(1, kStep);
    EXPECT_GT(t.wheels[0]->steerAngle, 5) << "the car itself still steers";
    // Exact comparison is right here: a fresh child stands at its parent's origin, unrotated, and
    // nothing may have written to it since.
    EXPECT_EQ(model.localPosition(), engine::Vec3(0));
    EXPECT_EQ(steering.localRotation(), engine::kQuatIdentity);
}

TEST(CarParts, PenaltySurfaceFlagComesFromTheRearRightWheel) {
    TestScene scene;
    TestCar t = BuildTestCar(scene.s);
    scene.world.Tick(kStep);
    // The index runs FL, FR, RL, RR. Each round lowers all four flags and raises one, so the first
    // three rounds expect false and the last one, index 3, expects true.
    for (std::size_t wheel = 0; wheel < 4; ++wheel) {
        for (Wheels* w : t.effects) w->wheelOnPenaltySurface = false;
        t.effects[wheel]->wheelOnPenaltySurface = true;  // no SurfaceManager: nothing overwrites it
        scene.world.Tick(kStep);
        EXPECT_EQ(t.car->onPenaltySurface, wheel == 3) << "only the rear-right wheel counts, not wheel " << wheel;
    }
}

TEST(CarParts, NitroEmptiesAFullTankInFourSecondsOfBurning) {
    TestScene scene;
    TestCar t = BuildTestCar(scene.s, {0, 0, -1200});
    Car_Controller& car = *t.car;
    car.enableNitro = true;
    scene.world.RunFor(0.5f, kStep);
    car.usingNitro = true;
    car.motorInput = 1;
    int burning = 0;
    // The limit of 400 steps keeps a tank that never empties from hanging the test; the time check
    // after the loop then fails instead.
    while (car.nitroCapacity > 0 && burning < 400) {
        scene.world.Tick(kStep);
        ++burning;
        // Checked after the step, so the raised top speed must hold even on the step that empties
        // the tank.
        ASSERT_FLOAT_EQ(car.topSpeed, car.nitroTopSpeed);
    }
    EXPECT_NEAR(burning * kStep, 4, 0.021f);
    car.usingNitro = false;
    scene.world.RunFor(1, kStep);
    EXPECT_FLOAT_EQ(car.topSpeed, 150) << "back to the configured top speed";
    // One second at 0.1 per second from an empty tank gives 0.1, so this also shows that burning
    // stopped at zero and did not run below it.
    EXPECT_NEAR(car.nitroCapacity, 0.1f, 1e-3f) << "refilling at 0.1 per second";
}

struct DraftCase {
    const char* what;
    float reading;  // mph the step sees
    bool respawning;
    // True expects a gain of 2.5 m/s per second over the step, false expects none.
    bool pulled;
};

// The second and third cases each change one thing from the first, the speed or the leader's
// layer, so a failure points at its cause. The limit is strict: 41 pulls and 40 does not.
TEST(CarParts, SlipstreamPullsBehindALiveRacerAboveForty) {
    const DraftCase cases[] = {
        {"at 41 behind a racer", 41, false, true},
        {"at 40", 40, false, false},
        {"behind a respawning racer", 41, true, false},
    };
    engine::LogCapture log;  // racers outside a race switch their statistics off
    for (const DraftCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene(Ground::Weightless);
        engine::GameObject& leader = scene.s.CreateGameObject("Leader");
        leader.transform().SetPosition({0, TestCar::kRideHeight, 12});
        leader.AddComponent<engine::BoxCollider>().size = {2, 1, 4};
        leader.AddComponent<engine::Rigidbody>().isKinematic = true;  // racers are bodies
        leader.AddComponent<Statistics>();
        if (c.respawning) leader.SetLayer(engine::Settings().NameToLayer("IgnoreCollision"));
        TestCar t = BuildTestCar(scene.s);
        Car_Controller& car = *t.car;
        car.enableSlipstream = true;
        car.boost = 0;
        // This step gets the car's first-frame setup out of the way. The speeds written below are
        // then what the measured step starts from.
        scene.world.Tick(kStep);
        car.motorInput = 1;
        const float v0 = c.reading / 2.237f;
        t.rb->SetVelocity({0, 0, v0});
        // Body velocity, direction and read-out are set to agree: a reading of 41 gives 41 /
        // 2.237, about 18.3 m/s, along z.
        car.velocityDir = {0, 0, v0};
        car.currentSpeed = c.reading;
        scene.world.Tick(kStep);
        // Drag of 0.01 divides the speed by 1 + 0.01 * kStep in one step. Subtracting that
        // coasting speed leaves the slipstream's share alone.
        const float gain = t.rb->velocity().z - v0 / (1 + 0.01f * kStep);
        EXPECT_NEAR(gain, c.pulled ? 2.5f * kStep : 0, 2e-3f);
    }
}

}  // namespace
}  // namespace Velrun::test

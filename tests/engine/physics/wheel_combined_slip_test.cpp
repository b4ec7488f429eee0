// A tyre has one grip to share between rolling and sideways slip: a wheel that locks or
// spins keeps little sideways grip, while one slip alone reads its own friction curve.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/vector_math.h"
#include "tests/engine/physics/test_vehicles.h"

namespace engine::test {
namespace {

// The test car rolling straight along +Z at `speed` on a big flat mesh, its wheels
// turning with the road.
struct RollingCar {
    World world;
    Car car;
    explicit RollingCar(float speed) {
        Scene& s = world.activeScene();
        MeshGround(s, 2000, 100);
        car = MakeCar(s, {0, 0, -900});
        world.RunFor(0.3f, kStep);
        car.rb->SetVelocity({0, 0, speed});
        world.RunFor(1, kStep);
    }
};

struct SlideCase {
    const char* what;
    float brake;   // N·m on every wheel
    float motor;   // N·m on every wheel
    float lowestLeft, highestLeft;  // m/s of a 2 m/s sideways slide left after 0.3 s
};

TEST(PhysicsWheelCombinedSlip, ALockedOrSpinningWheelKeepsLittleSidewaysGrip) {
    const SlideCase cases[] = {
        {"rolling freely", 0, 0, 0, 0.8f},
        {"locked by its brake", 20000, 0, 1.2f, 2},
        {"spinning under torque", 0, 4000, 1.0f, 2},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.what);
        RollingCar rolling(15);
        World& world = rolling.world;
        Car& car = rolling.car;
        car.Brake(c.brake);
        car.Drive(c.motor);
        for (WheelCollider* w : {car.wheels[0], car.wheels[1]}) w->motorTorque = c.motor;
        world.RunFor(0.1f, kStep);
        WheelHit hit;
        ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
        if (c.brake > 0) {
            EXPECT_GT(hit.forwardSlip, 0.9f) << "locked";
        }
        if (c.motor > 0) {
            EXPECT_LT(hit.forwardSlip, -0.4f) << "spinning";
        }
        // Knocked sideways: what the tyres take out of the slide.
        const Vec3 right = car.rb->transform().right();
        car.rb->SetVelocity(car.rb->velocity() + right * 2.0f);
        world.RunFor(0.3f, kStep);
        const float left = Dot(car.rb->velocity(), car.rb->transform().right());
        EXPECT_GE(left, c.lowestLeft);
        EXPECT_LE(left, c.highestLeft);
    }
}

TEST(PhysicsWheelCombinedSlip, ALockedCarSlidesOnAlongItsTravelInsteadOfTurningWithItsWheels) {
    // Locked wheels, steered 20 degrees at 19 m/s: the front tyres slide too, so the car
    // keeps travelling within a few degrees of its heading while it slows down (with
    // sideways grip left on locked wheels it would swing round by some 25 degrees).
    RollingCar rolling(19);
    Car& car = rolling.car;
    car.Brake(20000);
    car.Steer(20);
    for (int i = 0; i < 60 && car.Speed() > 3; ++i) rolling.world.Tick(kStep);
    EXPECT_LT(std::fabs(Heading(car.rb->velocity())), 12.0f) << "still travelling along +Z";
}

}  // namespace
}  // namespace engine::test

// The wheel step runs the tyres and stability estimates of all vehicles together;
// a vehicle's motion must not depend on how many others share the step, nor on
// where its own work falls among theirs.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tests/engine/physics/test_vehicles.h"

namespace engine::test {
namespace {

// The driven car's pose after a few seconds of throttle and steer, as bits, with
// `others` vehicles (cars and bikes in turn) created before it, far away.
std::vector<std::uint32_t> DrivenCarPose(int others) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 2000, 100);
    for (int i = 0; i < others; ++i) {
        const Vec3 at{-900.0f + 40.0f * static_cast<float>(i), 0, -900};
        if (i % 2 == 0) MakeCar(s, at);
        else MakeBike(s, at);
    }
    Car car = MakeCar(s, {500, 0, 0});
    world.RunFor(0.3f, kStep);
    car.Drive(900);
    car.Steer(12);
    world.RunFor(2.0f, kStep);
    car.Brake(3000);
    car.Drive(0);
    world.RunFor(1.0f, kStep);
    const Vec3 p = car.rb->position();
    const Quat q = car.rb->rotation();
    std::vector<std::uint32_t> bits;
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) bits.push_back(std::bit_cast<std::uint32_t>(v));
    return bits;
}

TEST(PhysicsWheelSolver, AVehiclesMotionDoesNotDependOnHowManyOthersShareTheStep) {
    const std::vector<std::uint32_t> alone = DrivenCarPose(0);
    // With 3 others its tyres share a lane group with another vehicle's; with 18 its
    // stability estimates come after the queues are full and run on their own.
    for (int others : {1, 3, 18}) {
        SCOPED_TRACE(::testing::Message() << others << " other vehicles");
        EXPECT_EQ(DrivenCarPose(others), alone);
    }
}

}  // namespace
}  // namespace engine::test

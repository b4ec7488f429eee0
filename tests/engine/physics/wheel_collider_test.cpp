/*
 * Drives the ray-cast-wheel car and motorbike through whole simulations and compares the outcome
 * with hand-calculated mechanics: load shares, acceleration, stopping distance and cornering. A
 * typical test builds a world with a mesh ground, lets the vehicle settle, sets torque, brake or
 * steering on the wheels, steps the world and then reads the body's motion and the wheels' ground
 * hits. Inputs stay set on the wheels until changed, so a test must clear a drive torque before it
 * brakes. The last test needs no world and checks the friction curve alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"
#include "tests/engine/physics/test_vehicles.h"

namespace engine::test {
namespace {

// Gravity in m/s² for the expected loads and distances; it has to equal the gravity the world
// applies.
constexpr float kG = 9.81f;

// The largest speed of the body over the given time.
float MaxSpeedOver(World& world, const Rigidbody& rb, float seconds) {
    float highest = 0;
    // Adding 0.5 rounds to the nearest step count, so a quotient of 49.99 still gives 50 steps.
    // The speed is read after each step, which catches a brief twitch that a single reading at the
    // end would miss.
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
        world.Tick(kStep);
        highest = std::max(highest, glm::length(rb.velocity()));
    }
    return highest;
}

TEST(PhysicsWheelCollider, CarSettlesAtTheSuspensionTargetAndHoldsStill) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    Car car = MakeCar(s, {0, 0.02f, 0});  // dropped from 2 cm
    world.RunFor(2.0f, kStep);
    EXPECT_LT(car.Speed(), 0.001f);
    EXPECT_LT(MaxSpeedOver(world, *car.rb, 1.0f), 0.001f);
    // Ride height is the 0.35 m radius plus half of the 0.3 m travel. The centre of mass lies
    // midway between the axles, so each wheel carries 375 kg, about 3679 N.
    EXPECT_NEAR(car.rb->transform().position().y, kRideHeight, 0.003f);
    for (WheelCollider* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(w->sprungMass(), 1500.0f / 4, 1.0f);
        EXPECT_NEAR(hit.force, 1500.0f / 4 * kG, 20.0f) << "each wheel carries its share";
        EXPECT_EQ(hit.collider->gameObject().name, "Ground");
        Vec3 pos;
        Quat rot;
        w->GetWorldPose(pos, rot);
        EXPECT_NEAR(pos.y, kWheelRadius, 0.003f) << "the drawn wheel touches the ground";
    }
}

TEST(PhysicsWheelCollider, BrakedCarHoldsStillOnATenDegreeSlope) {
    // Facing uphill, across the slope and downhill. Across it, the brakes cannot help and sideways
    // grip alone must hold the car.
    for (float heading : {0.0f, 90.0f, 180.0f}) {
        World world;
        Scene& s = world.activeScene();
        GameObject& slope = MeshGround(s, 200, 20);
        const Quat tilt = Euler(-10, 0, 0);  // rises towards +z
        slope.transform().SetRotation(tilt);
        // The heading turns the car about its own up axis first and the tilt then lays it on the
        // slope, so all four wheels meet the ground whatever the heading.
        Car car = MakeCar(s, {0, 0, 0}, tilt * Euler(0, heading, 0));
        car.Brake(3000);
        world.RunFor(2.0f, kStep);
        SCOPED_TRACE(heading);
        EXPECT_LT(car.Speed(), 0.001f);
        // Taken after the settling time, so that sinking into the springs does not count as creep.
        // MaxSpeedOver then runs the 2 s over which the drift is measured.
        const Vec3 parked = car.rb->transform().position();
        EXPECT_LT(MaxSpeedOver(world, *car.rb, 2.0f), 0.001f);
        EXPECT_LT(glm::length(car.rb->transform().position() - parked), 0.002f) << "no creep";
    }
}

TEST(PhysicsWheelCollider, CarAcceleratesUnderTorqueAndStopsWithinItsTyreGrip) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 2000, 100);
    Car car = MakeCar(s, {0, 0, -900});
    world.RunFor(0.5f, kStep);
    car.Drive(800);
    world.RunFor(5.0f, kStep);
    const float speed = car.Speed();
    // Without losses: both driven wheels' torque over the radius, moving the car and
    // spinning up four wheels. Spin damping and the squat (which tilts the suspension
    // force back a little) take some of it.
    const float inertia = 0.5f * 50 * kWheelRadius * kWheelRadius;
    // A wheel's spin adds inertia / radius² = 25 kg, so 1600 kg in all is pushed by 1600 / 0.35 =
    // 4571 N: 2.86 m/s², or 14.3 m/s after 5 s.
    const float ideal = 2 * 800 / kWheelRadius / (1500 + 4 * inertia / (kWheelRadius * kWheelRadius)) * 5.0f;
    EXPECT_GT(speed, 0.8f * ideal);
    EXPECT_LT(speed, ideal);
    EXPECT_NEAR(car.rb->velocity().x, 0, 0.05f) << "straight ahead";
    WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
    EXPECT_LT(hit.forwardSlip, 0.0f) << "a driven wheel turns faster than the ground: negative slip";
    EXPECT_GT(hit.forwardSlip, -0.4f) << "no wheelspin skid at this torque";
    // Slip is measured against the ground speed, so the rim runs at speed × (1 - slip): at 13 m/s
    // a slip of -0.1 means 14.3 m/s.
    EXPECT_NEAR(car.wheels[2]->rpm() * 2 * 3.14159f / 60 * kWheelRadius, speed * (1 - hit.forwardSlip), 0.5f);

    // Locked wheels slide on the asymptote of the forward curve (0.5 × load).
    car.Drive(0);
    // 20000 N·m is about 57 kN at the rim, far beyond what a tyre carrying some 3.7 kN can pass
    // on, so the wheels lock.
    car.Brake(20000);
    const Vec3 start = car.rb->transform().position();
    world.Tick(kStep);
    world.Tick(kStep);
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.95f) << "a locked wheel reads about 1";
    EXPECT_EQ(car.wheels[0]->rpm(), 0.0f);
    world.RunFor(8.0f, kStep);
    const float distance = glm::length(car.rb->transform().position() - start);
    // Braking distance v² / (2a) with a = 0.5 g: from 13 m/s about 17 m in under 3 s, well within
    // the 8 s run.
    const float lockedDistance = speed * speed / (2 * 0.5f * kG);
    EXPECT_NEAR(distance, lockedDistance, 0.08f * lockedDistance);
    EXPECT_LT(car.Speed(), 0.001f) << "and then it stands";
}

// One steering angle and the band, ends included, in which the mean front slip must fall.
struct TurnCase {
    float steer;          // degrees
    float minSlip, maxSlip;  // front sideways slip, rad
};

TEST(PhysicsWheelCollider, SidewaysSlipRisesInTurnsAndPastTheGripTheCarSlides) {
    const TurnCase cases[] = {
        {2, 0.0f, 0.1f},     // a gentle curve
        {8, 0.15f, 0.4f},    // a drift
        {30, 0.35f, 1.0f},   // a skid
    };
    for (const TurnCase& c : cases) {
        World world;
        Scene& s = world.activeScene();
        MeshGround(s, 2000, 100);
        Car car = MakeCar(s);
        world.RunFor(0.3f, kStep);
        // The speed is set directly, so each case enters its turn at the same 19 m/s, without a
        // run-up.
        car.rb->SetVelocity({0, 0, 19});
        world.Tick(kStep);
        car.Steer(c.steer);
        // The samples start after the turn-in, when the slip has had half a second to build up.
        world.RunFor(0.5f, kStep);
        float slip = 0;
        float lateral = 0;
        const int samples = 15;
        for (int i = 0; i < samples; ++i) {
            const Vec3 before = car.rb->velocity();
            world.Tick(kStep);
            WheelHit hit;
            ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
            slip += std::fabs(hit.sidewaysSlip) / samples;
            // The change of velocity along the car's right axis over one step, divided by the
            // step, is the sideways acceleration in m/s²; dividing by samples makes the sum a
            // mean.
            lateral += std::fabs(glm::dot(car.rb->velocity() - before, car.rb->transform().right())) / kStep / samples;
        }
        SCOPED_TRACE(c.steer);
        EXPECT_GE(slip, c.minSlip);
        EXPECT_LE(slip, c.maxSlip);
        EXPECT_LT(lateral, 1.1f * kG) << "no tyre pulls harder than its peak";
        if (c.steer == 2) {
            // Steady turning needs v² tan(steer) / wheelbase: at 2° about 4.8 m/s², half of g,
            // which the tyres can give. At 8° it would be about 19.5 m/s², twice g, so the larger
            // angles have to slide and this formula is not applied to them.
            const float geometric = 19.0f * 19.0f * std::tan(2 * Mathf::Deg2Rad) / 2.6f;
            EXPECT_NEAR(lateral, geometric, 0.35f * geometric) << "below the grip the car follows its wheels";
        }
    }
}

TEST(PhysicsWheelCollider, MotorbikeOnTwoWheelsIsStableAtTheFixedStep) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 2000, 100);
    Bike bike = MakeBike(s, {0, 0.02f, -900});
    world.RunFor(2.0f, kStep);
    EXPECT_LT(glm::length(bike.rb->velocity()), 0.001f);
    // Lever rule: the centre of mass is 0.2 m ahead, between wheels 0.75 and -0.65.
    EXPECT_NEAR(bike.front->sprungMass(), 250.0f * 0.85f / 1.4f, 0.5f);
    // Each wheel's share follows the distance from the centre of mass to the other wheel: about
    // 151.8 kg in front and 98.2 kg at the rear, together the 250 kg.
    EXPECT_NEAR(bike.rear->sprungMass(), 250.0f * 0.55f / 1.4f, 0.5f);
    bike.rear->motorTorque = 400;
    float worstPitch = 0;
    for (int i = 0; i < 250; ++i) {
        world.Tick(kStep);
        // Forward · up is the sine of the pitch, so the limit of 0.1 is about 5.7°. std::max drops
        // a NaN passed second, which is why the finite check below is needed to catch a simulation
        // that blows up.
        worstPitch = std::max(worstPitch, std::fabs(glm::dot(bike.rb->transform().forward(), kVecUp)));
        ASSERT_TRUE(std::isfinite(bike.rb->transform().position().y));
    }
    // 400 N·m at the rear against the body and two heavy wheels (150 kg each), less
    // spin damping and drag.
    const float inertia = 0.5f * 150 * kWheelRadius * kWheelRadius;
    // The wheels add 150 kg to the 250 kg: 1143 N / 400 kg = 2.86 m/s², or 14.3 m/s. The factor 5
    // is the time of the 250 steps above and must change with them.
    const float ideal = 400 / kWheelRadius / (250 + 2 * inertia / (kWheelRadius * kWheelRadius)) * 5.0f;
    EXPECT_GT(bike.rb->velocity().z, 0.75f * ideal);
    EXPECT_LT(worstPitch, 0.1f) << "no wheelie or bounce";
    EXPECT_NEAR(glm::dot(bike.rb->transform().right(), kVecUp), 0, 1e-3f) << "the body never rolls";
    EXPECT_TRUE(bike.front->isGrounded());
    EXPECT_TRUE(bike.rear->isGrounded());
}

TEST(PhysicsWheelCollider, RaysIgnoreTheirOwnBodyAndTriggers) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    // The trigger's top is at y = 0.4, so a ray that counted it would hold the car up well above
    // its ride height.
    StaticBox(s, "Checkpoint", {0, 0.2f, 0}, {10, 0.4f, 10}).GetComponent<BoxCollider>()->isTrigger = true;
    Car car = MakeCar(s);
    // A skirt around the wheels, through which every wheel ray passes.
    GameObject& skirt = s.CreateGameObject("Skirt", &car.rb->transform());
    skirt.transform().SetLocalPosition({0, -0.2f, 0});
    // At rest the skirt spans y 0.1 to 0.5, clear of the ground but around all four wheel
    // positions.
    skirt.AddComponent<BoxCollider>().size = {2.0f, 0.4f, 3.0f};
    world.RunFor(1.5f, kStep);
    for (WheelCollider* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    }
    EXPECT_NEAR(car.rb->transform().position().y, kRideHeight, 0.01f);
}

TEST(PhysicsWheelCollider, WheelInTheAirReportsNoContactAndSpinsFreely) {
    World world;
    Scene& s = world.activeScene();
    Car car = MakeCar(s, {0, 50, 0});
    car.rb->useGravity = false;
    car.Drive(100);
    world.RunFor(0.5f, kStep);
    WheelHit hit;
    EXPECT_FALSE(car.wheels[2]->GetGroundHit(hit));
    EXPECT_EQ(hit.normal, Vec3(0));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_FALSE(car.wheels[2]->isGrounded());
    // Without losses 100 N·m on 3.06 kg·m² gives 16.3 rad/s in half a second, about 156 rpm; the
    // bound leaves room for damping.
    EXPECT_GT(car.wheels[2]->rpm(), 100.0f);
    EXPECT_EQ(car.wheels[0]->rpm(), 0.0f);
    Vec3 pos;
    Quat rot;
    car.wheels[0]->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 50 + kRideHeight - kTravel, 1e-3f) << "hanging at full extension";
}

TEST(PhysicsWheelCollider, DrawnWheelTurnsWithTheRoadAndTheSteering) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 400, 40);
    Car car = MakeCar(s, {0, 0, -100});
    world.RunFor(0.3f, kStep);
    car.rb->SetVelocity({0, 0, 10});
    world.RunFor(0.5f, kStep);
    car.Steer(20);
    world.Tick(kStep);
    Vec3 pos;
    Quat rot;
    car.wheels[0]->GetWorldPose(pos, rot);
    EXPECT_NEAR(Heading(rot * kVecForward), Heading(car.rb->transform().forward()) + 20, 0.5f);
    // Read at a rear wheel, which is not steered: 10 m/s is about 273 rpm.
    EXPECT_NEAR(car.wheels[2]->rpm(), car.Speed() / kWheelRadius * 60 / (2 * 3.14159f), 5.0f) << "rolling, free wheels";
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(glm::dot(hit.sidewaysDir, Cross(hit.normal, hit.forwardDir)), 1.0f, 1e-4f);
    // The wheel is steered by 20°, so even an exact answer gives cos 20° = 0.94 here, not 1.
    EXPECT_GT(glm::dot(hit.sidewaysDir, car.rb->transform().right()), 0.9f) << "sideways is to the right";
}

TEST(PhysicsWheelCollider, WithoutARigidbodyWarnsAndDoesNothing) {
    LogCapture log;
    World world;
    GameObject& go = world.activeScene().CreateGameObject("Loose");
    WheelCollider& w = go.AddComponent<WheelCollider>();
    world.RunFor(0.1f, kStep);
    // The run takes several steps, yet the warning must come once, not once a step.
    EXPECT_EQ(log.Count("WheelCollider on 'Loose' has no Rigidbody on its object or above it; it does nothing"), 1);
    EXPECT_FALSE(w.isGrounded());
}

TEST(PhysicsWheelCollider, InstantiatedCarDrivesOnItsOwn) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s, 400, 40);
    Car original = MakeCar(s, {-5, 0, 0});
    world.RunFor(0.5f, kStep);
    GameObject& copy = s.Instantiate(original.rb->gameObject(), {5, kRideHeight, 0}, kQuatIdentity);
    Rigidbody* rb = copy.GetComponent<Rigidbody>();
    std::vector<WheelCollider*> wheels;
    // The pointers in original still name the first car's wheels, so the copy's must be looked up.
    // Indices 2 and 3 are meant as the rear pair, following the order in which MakeCar adds them.
    copy.GetComponentsInChildren(wheels);
    ASSERT_EQ(wheels.size(), 4u);
    wheels[2]->motorTorque = wheels[3]->motorTorque = 600;
    world.RunFor(2.0f, kStep);
    EXPECT_GT(rb->velocity().z, 3.0f);
    // Torque on the copy must not reach the car it was copied from.
    EXPECT_LT(original.Speed(), 0.001f);
    EXPECT_NEAR(rb->transform().position().y, kRideHeight, 0.02f);
}

TEST(PhysicsWheelFrictionCurve, RisesToTheExtremumFallsToTheAsymptoteAndStaysFlat) {
    // Extremum 1.0 at slip 0.2, asymptote 0.75 at slip 0.5, both scaled by the stiffness 2, hence
    // 2.0 and 1.5 below.
    const WheelFrictionCurve c{0.2f, 1.0f, 0.5f, 0.75f, 2.0f};
    EXPECT_EQ(c.Evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 2.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 1.5f);
    const float e = 1e-3f;
    // A straight rise to 2.0 over 0.2 would change by 0.01 across e, a hundred times the
    // tolerance, so a curve with a corner here fails.
    EXPECT_NEAR(c.Evaluate(0.2f - e), c.Evaluate(0.2f), 1e-4f) << "flat at the extremum";
    EXPECT_NEAR(c.Evaluate(0.2f + e), c.Evaluate(0.2f), 1e-4f);
    EXPECT_NEAR(c.Evaluate(0.5f - e), c.Evaluate(0.5f), 1e-4f) << "flat at the asymptote";
    for (float s = 0; s < 0.2f; s += 0.01f) EXPECT_LT(c.Evaluate(s), c.Evaluate(s + 0.01f));
    // Ends short of 0.5, because beyond it the curve is flat and a strict fall no longer holds.
    for (float s = 0.2f; s < 0.49f; s += 0.01f) EXPECT_GT(c.Evaluate(s), c.Evaluate(s + 0.01f));
}

}  // namespace
}  // namespace engine::test

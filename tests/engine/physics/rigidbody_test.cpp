/*
 * Exercises rigid bodies through whole simulation steps: falling, pushes, constraints, teleports,
 * kinematic motion, and bodies that are added, removed or copied while the world runs. Each
 * scenario builds its own World, so nothing carries over between them. Tests that push or spin a
 * body run one step first, apply the change, step again and then read the result from the
 * Rigidbody or its Transform. Expected values come from simple mechanics, with tolerances or loose
 * bounds where contacts or integration blur them.
 */
#include <gtest/gtest.h>

#include "engine/math/rotation.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

TEST(PhysicsRigidbody, FallsUnderGravityAndComesToRestOnTheGround) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    Rigidbody& rb = BoxBody(s, "Box", {0, 5, 0});
    world.RunFor(0.5f, kStep);
    // Free fall: v = g t after 0.5 s (the first step already moves it).
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 0.1f);
    // The box has 4.5 m to fall before its underside lands, about 0.96 s in all, so three more
    // seconds leave it time to settle with its centre half a metre up.
    world.RunFor(3.0f, kStep);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(rb.velocity()), 0.01f);
}

struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // m/s after one step with a 2 kg body and a 10-unit push
};

TEST(PhysicsRigidbody, ForceModesScaleByMassAndTimeAsDocumented) {
    // Force and Impulse divide by the mass, Force and Acceleration multiply by the step. With a
    // step of 0.02 s the four speeds are 0.1, 0.2, 5 and 10 m/s.
    const ForceCase cases[] = {
        {ForceMode::Force, 10.0f / 2 * kStep},
        {ForceMode::Acceleration, 10.0f * kStep},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const ForceCase& c : cases) {
        World world;
        Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 0, 0}, {1, 1, 1}, 2);
        rb.useGravity = false;
        world.Tick(kStep);  // the body exists from the first step on
        rb.AddForce({10, 0, 0}, c.mode);
        world.Tick(kStep);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
        // A step without a new push: if the force were kept, the Force case would go from 0.1 to
        // 0.2 m/s here.
        world.Tick(kStep);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "a push lasts one step only";
    }
}

TEST(PhysicsRigidbody, ForceOffTheCentreAlsoTurnsTheBody) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 0, 0});
    rb.useGravity = false;
    rb.angularDrag = 0;
    world.Tick(kStep);
    // The point lies 1 m to the side of the centre of mass, so the same impulse gives both a
    // straight push and a turn.
    rb.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    world.Tick(kStep);
    // r × F = (1,0,0) × (0,0,1) = (0,-1,0): a turn about −Y.
    EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-4f);
    EXPECT_LT(rb.angularVelocity().y, -0.5f);
    EXPECT_NEAR(rb.angularVelocity().x, 0, 1e-4f);
    const Vec3 p = rb.worldCenterOfMass() + Vec3(1, 0, 0);
    // A point on a turning body moves at v + ω × r. With ω along −Y and r along +X the cross
    // product points along +Z, so this point moves faster than the centre.
    const Vec3 expected = rb.velocity() + glm::cross(rb.angularVelocity(), p - rb.worldCenterOfMass());
    EXPECT_NEAR(glm::length(rb.GetPointVelocity(p) - expected), 0, 1e-5f);
}

TEST(PhysicsRigidbody, FrozenLocalRollKeepsATiltedHeadingBodyFromRolling) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Bike", {0, 0, 0}, {0.5f, 1, 2});
    rb.useGravity = false;
    rb.angularDrag = 0;
    rb.constraints = RigidbodyConstraints::FreezeRotationZ;
    rb.transform().SetRotation(Euler(0, 45, 0));  // heading north-east: roll is not a world axis
    world.Tick(kStep);
    // A torque about the body's own forward axis, and about its up axis.
    rb.AddTorque(rb.transform().forward() * 50.0f + rb.transform().up() * 5.0f, ForceMode::Impulse);
    // Adds 3 rad/s of roll directly as well, so the constraint has to remove roll that was set as
    // a velocity and not just roll that comes from a torque.
    rb.SetAngularVelocity(rb.angularVelocity() + rb.transform().forward() * 3.0f);
    world.RunFor(1.0f, kStep);
    const Vec3 w = rb.angularVelocity();
    EXPECT_NEAR(glm::dot(w, rb.transform().forward()), 0, 1e-4f);
    EXPECT_GT(glm::dot(w, rb.transform().up()), 0.1f) << "yaw stays free";
    // Yaw swings the right axis within the horizontal plane and pitch turns about it, so only roll
    // could give it a vertical part.
    EXPECT_NEAR(glm::dot(rb.transform().right(), kVecUp), 0, 1e-3f) << "the body has not rolled";
}

TEST(PhysicsRigidbody, FrozenPositionAxisStaysPut) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 3, 0});
    // Gravity stays on, so the height holds only if the constraint cancels the fall.
    rb.constraints = RigidbodyConstraints::FreezePositionY;
    world.Tick(kStep);
    rb.AddForce({5, 0, 0}, ForceMode::VelocityChange);
    world.RunFor(1.0f, kStep);
    EXPECT_NEAR(rb.transform().position().y, 3.0f, 1e-4f);
    // At 5 m/s for 1 s the body covers about 5 m; the bound of 4 leaves slack while still showing
    // that X is free.
    EXPECT_GT(rb.transform().position().x, 4.0f);
}

TEST(PhysicsRigidbody, MaxAngularVelocityCapsTheSpin) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 0, 0});
    rb.useGravity = false;
    rb.maxAngularVelocity = 2;
    world.Tick(kStep);
    // VelocityChange ignores inertia, so without the cap this would spin the box at 100 rad/s.
    rb.AddTorque({0, 100, 0}, ForceMode::VelocityChange);
    world.Tick(kStep);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 2.0f, 1e-3f);
}

TEST(PhysicsRigidbody, CentreOfMassShiftsWhereForcesTurnTheBody) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 0, 0}, {1, 1, 4});
    rb.useGravity = false;
    world.Tick(kStep);
    EXPECT_NEAR(glm::length(rb.centerOfMass()), 0, 1e-5f) << "automatic: the box's centre";
    // The offset is in the body's own space. The box sits unrotated at the origin, so the world
    // centre of mass is expected at z = 1 as well.
    rb.SetCenterOfMass({0, 0, 1});
    world.Tick(kStep);
    EXPECT_NEAR(rb.worldCenterOfMass().z, 1.0f, 1e-5f);
    EXPECT_NEAR(rb.transform().position().z, 0.0f, 1e-5f) << "the Transform stays";
    // A push through the new centre does not turn the body.
    rb.AddForceAtPosition({1, 0, 0}, rb.worldCenterOfMass(), ForceMode::Impulse);
    world.Tick(kStep);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-5f);
}

TEST(PhysicsRigidbody, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 0, 0});
    rb.useGravity = false;
    world.Tick(kStep);
    rb.SetVelocity({1, 0, 0});
    world.Tick(kStep);
    rb.transform().SetPosition({100, 0, 0});
    world.Tick(kStep);
    // The new position replaces the old one before the step moves the body: 100 m plus 1 m/s for
    // one step gives 100.02, with nothing left of the distance covered earlier.
    EXPECT_NEAR(rb.transform().position().x, 100.0f + kStep, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST(PhysicsRigidbody, KinematicBodyFollowsMovePositionAndPushesDynamicOnes) {
    World world;
    Scene& s = world.activeScene();
    Rigidbody& pusher = BoxBody(s, "Pusher", {0, 0.5f, 0});
    pusher.isKinematic = true;
    Rigidbody& ball = BoxBody(s, "Ball", {1.5f, 0.5f, 0});
    // There is no ground in this scene, so without gravity the second box stays level with the
    // pusher.
    ball.useGravity = false;
    world.Tick(kStep);
    for (int i = 1; i <= 50; ++i) {
        // The target is absolute and is set anew before every step: 50 moves of 0.05 m end at x =
        // 2.5. The gap between the two boxes is 0.5 m, so contact begins after about ten steps.
        pusher.MovePosition({0.05f * static_cast<float>(i), 0.5f, 0});
        world.Tick(kStep);
    }
    EXPECT_NEAR(pusher.transform().position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f) << "no gravity on a kinematic body";
    EXPECT_GT(ball.transform().position().x, 3.0f) << "pushed ahead of the pusher";
}

TEST(PhysicsRigidbody, SwitchingToKinematicAndBackKeepsTheBodyWorking) {
    World world;
    Rigidbody& rb = BoxBody(world.activeScene(), "Box", {0, 10, 0});
    world.RunFor(0.2f, kStep);
    rb.isKinematic = true;
    world.Tick(kStep);
    // Read after one kinematic step, so the fall before the switch is already in the height that
    // must hold.
    const float held = rb.transform().position().y;
    world.RunFor(0.5f, kStep);
    EXPECT_NEAR(rb.transform().position().y, held, 1e-4f);
    rb.isKinematic = false;
    world.RunFor(0.5f, kStep);
    // Half a second of fall from rest is about 1.2 m, so the bound holds even if none of the
    // earlier speed comes back.
    EXPECT_LT(rb.transform().position().y, held - 0.5f);
}

TEST(PhysicsRigidbody, AddingABodyToAStaticColliderMakesItFallAndRemovingItFreezesIt) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    GameObject& crate = StaticBox(s, "Crate", {0, 5, 0}, {1, 1, 1});
    GameObject& lid = s.CreateGameObject("Lid", &crate.transform());
    // The lid is 0.2 m thick, so at 0.6 m above the crate's centre its underside rests just on the
    // crate's top face.
    lid.transform().SetLocalPosition({0, 0.6f, 0});
    lid.AddComponent<BoxCollider>().size = {1, 0.2f, 1};
    world.RunFor(0.5f, kStep);
    // Compared exactly, because a collider without a body must not drift at all.
    EXPECT_EQ(crate.transform().position().y, 5.0f);
    Rigidbody& rb = crate.AddComponent<Rigidbody>();
    world.RunFor(0.5f, kStep);
    EXPECT_LT(crate.transform().position().y, 4.0f);
    EXPECT_EQ(lid.GetComponent<Collider>()->attachedRigidbody(), &rb) << "the child collider moves with it";
    // Destroys only the component; the crate and its lid live on. The later checks go through
    // those objects, since rb refers to the destroyed body.
    s.Destroy(rb);
    // A few steps let the removal take effect before the resting height is recorded.
    world.RunFor(0.1f, kStep);
    const float held = crate.transform().position().y;
    world.RunFor(0.5f, kStep);
    EXPECT_EQ(crate.transform().position().y, held);
    EXPECT_EQ(lid.GetComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30.0f)) << "still there as static scenery";
}

TEST(PhysicsRigidbody, ColliderReparentedUnderABodyJoinsIt) {
    World world;
    Scene& s = world.activeScene();
    Rigidbody& rb = BoxBody(s, "Body", {0, 0, 0});
    rb.useGravity = false;
    GameObject& wing = StaticBox(s, "Wing", {3, 0, 0}, {1, 1, 1});
    world.Tick(kStep);
    // The wing had its own static collider for a step already, so it has to change from static
    // scenery to a part of the body.
    wing.transform().SetParent(&rb.transform());
    world.Tick(kStep);
    EXPECT_EQ(wing.GetComponent<Collider>()->attachedRigidbody(), &rb);
    rb.SetVelocity({0, 1, 0});
    world.RunFor(1.0f, kStep);
    EXPECT_NEAR(wing.transform().position().y, 1.0f, 0.05f);
}

TEST(PhysicsRigidbody, InstantiatedCopyIsAnIndependentBody) {
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    Rigidbody& original = BoxBody(s, "Crate", {0, 3, 0});
    world.RunFor(0.1f, kStep);
    // The copy starts 10 m away, so the two crates do not touch and any shared motion would have
    // to come from shared state.
    GameObject& copy = s.Instantiate(original.gameObject(), {10, 3, 0}, kQuatIdentity);
    Rigidbody* rb = copy.GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    world.Tick(kStep);
    rb->AddForce({0, 0, 5}, ForceMode::VelocityChange);
    world.RunFor(0.2f, kStep);
    EXPECT_GT(rb->velocity().z, 4.0f);
    EXPECT_NEAR(original.velocity().z, 0, 1e-4f);
    // Removing the original while the copy is still moving shows that the copy needs nothing the
    // original owned.
    s.Destroy(original.gameObject());
    world.RunFor(2.0f, kStep);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f) << "the copy lands on its own";
}

TEST(PhysicsRigidbody, SameScenesGiveTheSameResults) {
    auto run = []() {
        World world;
        Scene& s = world.activeScene();
        MeshGround(s);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 8; ++i) {
            // Shifted and tilted boxes topple onto each other, so the result depends on many
            // contacts and on the order they are solved in. The last box starts at (2.1, 8.7,
            // 0.7).
            Rigidbody& rb = BoxBody(s, "Box", {0.3f * static_cast<float>(i), 1.0f + 1.1f * static_cast<float>(i), 0.1f * static_cast<float>(i)});
            rb.transform().SetRotation(Euler(10.0f * static_cast<float>(i), 7.0f * static_cast<float>(i), 0));
            bodies.push_back(&rb);
        }
        world.RunFor(3.0f, kStep);
        std::vector<float> state;
        for (Rigidbody* rb : bodies) {
            const Vec3 p = rb->transform().position();
            const Quat q = rb->transform().rotation();
            // Poses are copied out as plain numbers, seven per body, because the bodies die with
            // the World when the lambda returns.
            state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return state;
    };
    // Exact equality is intended: a difference in the last bit fails, and so does a NaN, which
    // never equals itself.
    EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace engine::test

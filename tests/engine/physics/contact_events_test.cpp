/*
 * Checks which trigger and collision callbacks arrive, how often, and what they carry. Most tests
 * attach journals that append lines such as "line.TriggerEnter:Racer" to a shared list, step the
 * world and count the lines; the others use small behaviours that count calls or change the scene
 * from inside one. Bodies are moved by velocity, by MovePosition or by their transform, and events
 * are read only after the steps that should raise them.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

using Journal = std::vector<std::string>;

// A finish line: a static trigger box across the x axis at x = 10.
GameObject& FinishLine(Scene& s, Journal& j) {
    // The trigger spans x from 9.75 to 10.25, so a body going from 0 to 20 enters and leaves it
    // once. The journal is held by pointer and must outlive the scene.
    GameObject& line = StaticBox(s, "Finish", {10, 1, 0}, {0.5f, 2, 20});
    line.GetComponent<BoxCollider>()->isTrigger = true;
    line.AddComponent<ContactJournal>(&j, "line");
    return line;
}

// The three ways a test moves its racer: by the solver from a velocity, or as a kinematic body
// through the rigidbody or straight through the transform.
enum class Mover { Dynamic, KinematicMovePosition, KinematicTransform };

TEST(PhysicsTriggerEvents, FireOnceEachPerCrossingWhateverMovesTheBody) {
    for (Mover mover : {Mover::Dynamic, Mover::KinematicMovePosition, Mover::KinematicTransform}) {
        // Declared before the world, so it is destroyed after the components that point to it.
        Journal j;
        World world;
        Scene& s = world.activeScene();
        FinishLine(s, j);
        Rigidbody& racer = BoxBody(s, "Racer", {0, 1, 0});
        racer.useGravity = false;
        racer.isKinematic = mover != Mover::Dynamic;
        racer.gameObject().AddComponent<ContactJournal>(&j, "racer");
        world.Tick(kStep);
        if (mover == Mover::Dynamic) racer.SetVelocity({10, 0, 0});
        for (int i = 1; i <= 100; ++i) {  // 20 m at 10 m/s
            // The target advances 0.2 m a step, which is 10 m/s at 0.02 s, so the kinematic movers
            // keep pace with the dynamic one.
            const Vec3 p{0.2f * static_cast<float>(i), 1, 0};
            if (mover == Mover::KinematicMovePosition) racer.MovePosition(p);
            if (mover == Mover::KinematicTransform) racer.transform().SetPosition(p);
            world.Tick(kStep);
        }
        SCOPED_TRACE(static_cast<int>(mover));
        EXPECT_EQ(Count(j, "line.TriggerEnter:Racer"), 1);
        EXPECT_EQ(Count(j, "line.TriggerExit:Racer"), 1);
        EXPECT_EQ(Count(j, "racer.TriggerEnter:Finish"), 1);
        EXPECT_EQ(Count(j, "racer.TriggerExit:Finish"), 1);
        EXPECT_GT(racer.transform().position().x, 19.0f) << "a trigger never blocks";
    }
}

TEST(PhysicsTriggerEvents, ReachTheColliderObjectAndTheBodyRootOnceEach) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    FinishLine(s, j);
    GameObject& root = s.CreateGameObject("Racer");
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.useGravity = false;
    root.AddComponent<ContactJournal>(&j, "root");
    GameObject& chassis = s.CreateGameObject("Chassis", &root.transform());
    chassis.AddComponent<BoxCollider>();
    chassis.AddComponent<ContactJournal>(&j, "chassis");
    // A collider on the root itself: its events reach the root once, not twice.
    root.AddComponent<SphereCollider>().radius = 0.3f;
    world.Tick(kStep);
    // At 20 m/s the racer covers about 20 m in the second that follows, enough for both of its
    // colliders to leave the trigger again.
    rb.SetVelocity({20, 0, 0});
    world.RunFor(1.0f, kStep);
    EXPECT_EQ(Count(j, "chassis.TriggerEnter:Finish"), 1);
    EXPECT_EQ(Count(j, "root.TriggerEnter:Finish"), 2) << "once for the chassis, once for the root's own collider";
    EXPECT_EQ(Count(j, "line.TriggerEnter:Chassis"), 1);
    EXPECT_EQ(Count(j, "line.TriggerEnter:Racer"), 1);
    EXPECT_EQ(Count(j, "chassis.TriggerExit:Finish"), 1);
}

TEST(PhysicsTriggerEvents, ATriggerOnAMovingBodyFindsStaticColliders) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    StaticBox(s, "Wall", {5, 0, 0}, {1, 1, 1});
    Rigidbody& rb = BoxBody(s, "Sensor", {0, 0, 0});
    rb.isKinematic = true;
    rb.GetComponent<BoxCollider>()->isTrigger = true;
    rb.gameObject().AddComponent<ContactJournal>(&j, "sensor");
    for (int i = 1; i <= 50; ++i) {
        rb.MovePosition({0.2f * static_cast<float>(i), 0, 0});
        world.Tick(kStep);
    }
    // Comparing the whole journal also catches repeated events, events in the wrong order and
    // events from anything but the wall.
    EXPECT_EQ(j, (Journal{"sensor.TriggerEnter:Wall", "sensor.TriggerExit:Wall"}));
}

TEST(PhysicsTriggerEvents, DeactivatingAnOverlappingColliderReportsAnExit) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    FinishLine(s, j);
    // The racer starts inside the trigger, so the enter event has to come from the overlap alone,
    // without any crossing.
    Rigidbody& rb = BoxBody(s, "Racer", {10, 1, 0});
    rb.useGravity = false;
    world.RunFor(0.1f, kStep);
    ASSERT_EQ(Count(j, "line.TriggerEnter:Racer"), 1);
    rb.gameObject().SetActive(false);
    world.RunFor(0.1f, kStep);
    EXPECT_EQ(Count(j, "line.TriggerExit:Racer"), 1);
    // A destroyed partner leaves nothing behind to call.
    rb.gameObject().SetActive(true);
    world.RunFor(0.1f, kStep);
    EXPECT_EQ(Count(j, "line.TriggerEnter:Racer"), 2);
    // Unlike deactivation, destroying the racer while it overlaps adds no exit: the count stays at
    // the 1 left by the earlier deactivation.
    s.Destroy(rb.gameObject());
    world.RunFor(0.1f, kStep);
    EXPECT_EQ(Count(j, "line.TriggerExit:Racer"), 1);
}

// Deactivates whatever enters it and spawns a body, from inside the callback.
class Trap : public Behaviour {
    ENGINE_COMPONENT(Trap)
public:
    int entered = 0;
    void OnTriggerEnter(Collider& other) override {
        ++entered;
        // This happens while events are being delivered, so delivery must cope with a collider of
        // the current pair going inactive and with new bodies joining the scene.
        other.gameObject().SetActive(false);
        GameObject& spawned = gameObject().scene().CreateGameObject("Spawned");
        // The trap's top is at y = 2. A body falling from 20 drops about 4.9 m in a second under
        // earth gravity, so it passes the test's limit of 17 but does not reach the trap and raise
        // the count.
        spawned.transform().SetPosition({0, 20, 0});
        spawned.AddComponent<BoxCollider>();
        spawned.AddComponent<Rigidbody>();
    }
};

TEST(PhysicsTriggerEvents, CallbacksMayRemoveAndCreateBodies) {
    World world;
    Scene& s = world.activeScene();
    GameObject& trap = StaticBox(s, "Trap", {0, 0, 0}, {4, 4, 4});
    trap.GetComponent<BoxCollider>()->isTrigger = true;
    Trap& t = trap.AddComponent<Trap>();
    BoxBody(s, "Victim", {0, 0, 0});
    world.RunFor(1.0f, kStep);
    EXPECT_EQ(t.entered, 1);
    GameObject* spawned = s.Find("Spawned");
    ASSERT_NE(spawned, nullptr);
    EXPECT_LT(spawned->transform().position().y, 17.0f) << "the spawned body falls";
}

// Counts the steps it is told it stays in a trigger.
class StayCounter : public Behaviour {
    ENGINE_COMPONENT(StayCounter)
public:
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};

TEST(PhysicsTriggerEvents, BehavioursAddedOrRemovedWhileInsideATriggerAreToldFromTheNextStep) {
    World world;
    Scene& s = world.activeScene();
    StaticBox(s, "Zone", {0, 0, 0}, {4, 4, 4}).GetComponent<BoxCollider>()->isTrigger = true;
    Rigidbody& body = BoxBody(s, "Racer", {0, 0, 0});
    // Being kinematic, the body does not fall out of the zone while stays are counted.
    body.isKinematic = true;
    GameObject& part = s.CreateGameObject("Part");
    // The part sits on the body and has no rigidbody of its own, so its collider counts as the
    // body's second one.
    part.transform().SetParent(&body.transform(), false);
    part.AddComponent<BoxCollider>();
    StayCounter& early = body.gameObject().AddComponent<StayCounter>();
    world.RunFor(0.1f, kStep);
    ASSERT_GT(early.stays, 0);

    // Both counters arrive when the overlap is already under way, so they get no enter event first
    // and must still be told of the stay.
    StayCounter& onBody = body.gameObject().AddComponent<StayCounter>();
    StayCounter& onPart = part.AddComponent<StayCounter>();
    world.Tick(kStep);
    EXPECT_EQ(onBody.stays, 2) << "once for each of the body's two colliders";
    EXPECT_EQ(onPart.stays, 1);

    Destroy(onBody);
    // This step lets the removal take effect before the count is read. The onBody reference must
    // not be used from here on.
    world.Tick(kStep);
    const int before = early.stays;
    world.Tick(kStep);
    EXPECT_EQ(early.stays, before + 2) << "the others still hear";
    // One stay for each of the three single steps since the counter was added.
    EXPECT_EQ(onPart.stays, 3);
}

TEST(PhysicsCollisionEvents, ReportImpactSpeedNormalAndContactsToBothSides) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    GameObject& wall = StaticBox(s, "Wall", {5, 1, 0}, {1, 4, 4});
    ContactJournal& wallLog = wall.AddComponent<ContactJournal>(&j, "wall");
    Rigidbody& rb = BoxBody(s, "Car", {0, 1, 0});
    rb.useGravity = false;
    ContactJournal& carLog = rb.gameObject().AddComponent<ContactJournal>(&j, "car");
    world.Tick(kStep);
    rb.SetVelocity({8, 0, 0});
    world.RunFor(1.0f, kStep);
    ASSERT_EQ(Count(j, "car.CollisionEnter:Wall"), 1);
    ASSERT_EQ(Count(j, "wall.CollisionEnter:Car"), 1);
    const Collision& c = carLog.lastCollision;
    EXPECT_NEAR(glm::length(c.relativeVelocity), 8.0f, 0.1f) << "the speed of the impact, not after it";
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.gameObject, &wall);
    // The loop below would pass without checking anything if there were no contacts, so an empty
    // list has to stop the test here.
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.x, -1.0f, 0.05f) << "from the wall towards the car";
        // The wall is 1 m thick and centred on x = 5, so the face that is hit lies at 4.5.
        EXPECT_NEAR(p.point.x, 4.5f, 0.1f);
        EXPECT_EQ(p.thisCollider, rb.GetComponent<Collider>());
    }
    EXPECT_EQ(wallLog.lastCollision.rigidbody, &rb);
    // The wall's own record holds the same contact seen from its side, so the normal is reversed.
    EXPECT_NEAR(wallLog.lastCollision.contacts.at(0).normal.x, 1.0f, 0.05f);
}

TEST(PhysicsCollisionEvents, EnterAndExitOnceForABounceOffTheGround) {
    Journal j;
    World world;
    Scene& s = world.activeScene();
    MeshGround(s);
    Rigidbody& rb = BoxBody(s, "Ball", {0, 2, 0});
    rb.gameObject().AddComponent<ContactJournal>(&j, "ball");
    // A fall of less than 2 m takes about 0.6 s under earth gravity, which leaves the box time to
    // settle.
    world.RunFor(1.5f, kStep);
    EXPECT_EQ(j, (Journal{"ball.CollisionEnter:Ground"})) << "resting contact stays entered";
    // Leaving at 6 m/s, the box is still rising after 0.3 s, so it cannot land again and add a
    // second enter before the check.
    rb.AddForce({0, 6, 0}, ForceMode::VelocityChange);
    world.RunFor(0.3f, kStep);
    EXPECT_EQ(Count(j, "ball.CollisionExit:Ground"), 1);
}

}  // namespace
}  // namespace engine::test

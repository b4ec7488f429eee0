// Motorbike set-up on the first frame: body, wheels, gear table, audio and parts, and
// what happens when required content is missing.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "game/race/race_manager.h"
#include "game/vehicle/sound_synth.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// Checks what the controller's first step does to a freshly built bike. Fields written before that
// step are its input, and the body, wheel colliders, gear table, audio sources and part groups are
// read back after it. The later tests vary that input: other gear counts, a race manager in the
// scene, or a missing component. A missing body or wheel collider disables the controller, while a
// missing Wheels component is only reported.
TEST(MotorbikeSetup, PreparesTheBodyTheWheelsAndTheParts) {
    TestScene sc;
    TestBike t = MakeTestBike(sc.s, {}, 0, {.audio = true, .brakelights = true, .nitroParticles = 2});
    // These three start away from the values expected below (0.01, 0 and 2), so the checks prove
    // that set-up writes them.
    t.body->drag = 0.5f;
    t.body->angularDrag = 3;
    t.body->maxAngularVelocity = 7;
    // Both clips have to be in place before the first step, which copies them to the sources.
    t.bike->engineSound.asset = SoundSynth::Make("EngineHigh");
    t.bike->nitroSound.asset = SoundSynth::Make("NitroWhoosh");
    t.bike->controllable = true;
    Steps(sc.world, 1);
    const Motorbike_Controller& b = *t.bike;

    EXPECT_EQ(b.rigid.Get(), t.body);
    EXPECT_EQ(t.body->centerOfMass(), b.centerOfMass);
    EXPECT_TRUE(engine::HasFlag(t.body->constraints, engine::RigidbodyConstraints::FreezeRotationZ)) << "the body never rolls";
    // Pitch stays free, so the body can still tilt forwards and backwards with the road.
    EXPECT_FALSE(engine::HasFlag(t.body->constraints, engine::RigidbodyConstraints::FreezeRotationX));
    EXPECT_FLOAT_EQ(t.body->drag, 0.01f);
    EXPECT_FLOAT_EQ(t.body->angularDrag, 0);
    EXPECT_FLOAT_EQ(t.body->maxAngularVelocity, 2);

    using TransformHandle = engine::Handle<engine::Transform>;
    using ColliderHandle = engine::Handle<engine::WheelCollider>;
    // Front comes first and rear second in all three lists, so one index means the same wheel in
    // each of them.
    EXPECT_EQ(b.wheeltransformList, (std::vector<TransformHandle>{t.frontVisual, t.rearVisual}));
    EXPECT_EQ(b.wheelcolliderList, (std::vector<ColliderHandle>{t.front, t.rear}));
    ASSERT_EQ(b.wheelsComponent.size(), 2u);
    EXPECT_EQ(b.wheelsComponent[0].Get(), t.front->GetComponent<Wheels>());
    EXPECT_EQ(b.wheelsComponent[1].Get(), t.rear->GetComponent<Wheels>());
    for (const engine::WheelCollider* w : {t.front, t.rear}) {
        EXPECT_FLOAT_EQ(w->suspensionSpring.spring, 60000);
        EXPECT_FLOAT_EQ(w->suspensionSpring.damper, 4500);
        EXPECT_FLOAT_EQ(w->suspensionSpring.targetPosition, 0.5f) << "the target position is kept";
        EXPECT_FLOAT_EQ(w->mass, 150);
        EXPECT_FLOAT_EQ(w->wheelDampingRate, 1);
    }
    EXPECT_FLOAT_EQ(t.rear->sidewaysFriction.stiffness, 1.5f) << "traction 0.5 makes the rear stiffness 1.5 once driven";
    EXPECT_FLOAT_EQ(t.front->sidewaysFriction.stiffness, 1);

    // With a top speed of 150 and 6 entries the spacing is 150 / 6 = 25. The last entry leaves
    // that line and is 150 + 60 = 210.
    EXPECT_EQ(b.gearSpeeds, (std::vector<float>{0, 25, 50, 75, 100, 210}));
    EXPECT_EQ(b.currentGear, 1);

    const engine::AudioSource& engineLoop = *b.engineAudioSource.Get();
    EXPECT_EQ(engineLoop.clip.asset, b.engineSound.asset);
    EXPECT_TRUE(engineLoop.loop);
    EXPECT_FLOAT_EQ(engineLoop.spatialBlend, 1);
    EXPECT_FLOAT_EQ(engineLoop.minDistance, 3);
    EXPECT_TRUE(engineLoop.isPlaying());
    const engine::AudioSource& nitroLoop = *b.nitroAudioSource.Get();
    EXPECT_EQ(nitroLoop.clip.asset, b.nitroSound.asset);
    EXPECT_TRUE(nitroLoop.loop);
    EXPECT_FLOAT_EQ(nitroLoop.spatialBlend, 1);
    EXPECT_FLOAT_EQ(nitroLoop.minDistance, 3);
    // The engine loop runs from set-up on, but the nitro loop has its clip and settings ready and
    // waits for a burn.
    EXPECT_FALSE(nitroLoop.isPlaying());

    EXPECT_FLOAT_EQ(b.topspeedCache, 150);
    EXPECT_FLOAT_EQ(b.speedLimit, 150);
    EXPECT_FLOAT_EQ(b.nitroTopSpeed, 170);
    EXPECT_FALSE(b.brakelightGroup->activeSelf());
    // The rig creates this group inactive, so set-up has switched it on. The flames stay hidden
    // because their emission is off, as checked next.
    EXPECT_TRUE(b.nitroGroup->activeSelf());
    for (engine::Transform* flame : b.nitroGroup->transform().children())
        EXPECT_FALSE(flame->gameObject().GetComponent<engine::ParticleSystem>()->emission.enabled);
}

TEST(MotorbikeSetup, GearTableRisesLinearlyToATopEntrySixtyAboveTheTopSpeed) {
    struct Case {
        float topSpeed;
        int gears;
        std::vector<float> table;
    };
    const Case cases[] = {
        {150, 6, {0, 25, 50, 75, 100, 210}},
        {200, 5, {0, 40, 80, 120, 260}},
        {120, 2, {0, 180}},
    };
    // Entry i is i × topSpeed / gears, except the last, which is topSpeed + 60: 200 with 5 gears
    // gives steps of 40 and ends at 260. Two gears leave only the zero entry and the top one, 120
    // + 60 = 180.
    for (const Case& c : cases) {
        TestScene sc;
        TestBike t = MakeTestBike(sc.s);
        // Both fields must be set before the first step, since the table is built from them there.
        t.bike->topSpeed = c.topSpeed;
        t.bike->numberOfGears = c.gears;
        Steps(sc.world, 1);
        ASSERT_EQ(t.bike->gearSpeeds.size(), c.table.size());
        for (std::size_t i = 0; i < c.table.size(); ++i)
            EXPECT_FLOAT_EQ(t.bike->gearSpeeds[i], c.table[i]) << c.topSpeed << " with " << c.gears << " gears, entry " << i;
        EXPECT_EQ(t.bike->currentGear, 1);
    }
}

TEST(MotorbikeSetup, ARaceSceneFreezesTheBikeUntilTheRaceReleasesIt) {
    for (bool race : {false, true}) {
        TestScene sc;
        engine::LogCapture log;  // the bare race manager reports its missing route
        if (race) sc.s.CreateGameObject("Race Manager").AddComponent<RaceManager>();
        TestBike t = MakeTestBike(sc.s);
        // Starts as true in both runs, so a false afterwards can only come from the step that
        // found the race manager.
        t.bike->controllable = true;
        Steps(sc.world, 1);
        EXPECT_EQ(t.bike->controllable, !race) << (race ? "in a race scene" : "outside a race");
    }
}

TEST(MotorbikeSetup, MissingBodyOrWheelColliderIsNamedAndSwitchesTheBikeOff) {
    struct Case {
        const char* missing;
        const char* message;
    };
    const Case cases[] = {
        {"Rigidbody", "Motorbike_Controller on 'Bike': no Rigidbody on the object"},
        {"front", "Motorbike_Controller on 'Bike': frontWheelCollider is not set"},
        {"rear", "Motorbike_Controller on 'Bike': rearWheelCollider is not set"},
    };
    for (const Case& c : cases) {
        TestScene sc;
        // Put together by hand, because MakeTestBike always adds a body and both wheel colliders.
        engine::GameObject& go = sc.s.CreateGameObject("Bike");
        go.transform().SetPosition({0, 1, 0});
        engine::WheelCollider& front = AddRigWheel(sc.s, go.transform(), "FrontWheel", 0.7f);
        engine::WheelCollider& rear = AddRigWheel(sc.s, go.transform(), "RearWheel", -0.7f);
        // Wrapped in string_view to compare the text; two const char pointers would be compared by
        // address.
        if (std::string_view(c.missing) != "Rigidbody") go.AddComponent<engine::Rigidbody>();
        auto& bike = go.AddComponent<Motorbike_Controller>();
        if (std::string_view(c.missing) != "front") bike.frontWheelCollider = &front;
        if (std::string_view(c.missing) != "rear") bike.rearWheelCollider = &rear;
        // A marker value that a bike at rest would not show. If any step still ran the driving
        // code, the read-out would move away from 87.
        bike.currentSpeed = 87;
        // Capturing starts before the first step, as that is when the message is written.
        engine::LogCapture log;
        // Five steps rather than one, so that a message repeated on every step would raise the
        // count above 1.
        Steps(sc.world, 5);
        EXPECT_TRUE(log.Contains(c.message)) << c.missing;
        EXPECT_EQ(log.Count("Motorbike_Controller on 'Bike'"), 1) << "reported once, at set-up";
        EXPECT_FALSE(bike.enabled());
        EXPECT_FLOAT_EQ(bike.currentSpeed, 87) << "fields are left as they were";
    }
}

TEST(MotorbikeSetup, WheelWithoutWheelsComponentIsNamedAndTheBikeStillDrives) {
    TestScene sc;
    // Only the rear wheel lacks the component. The front keeps its own, which lets the last check
    // show that one incomplete wheel does not stop the set-up of the other.
    TestBike t = MakeTestBike(sc.s, {}, 0, {.rearWheels = false});
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    engine::LogCapture log;
    // 50 steps are one second of full throttle, enough to pass 3 m/s if the rear wheel really
    // drives.
    Steps(sc.world, 50);
    EXPECT_TRUE(log.Contains("Motorbike_Controller on 'Bike': the rear wheel collider 'RearWheel' has no Wheels component"));
    EXPECT_TRUE(t.bike->enabled());
    EXPECT_GT(t.ForwardSpeed(), 3) << "the bike drives on the collider's own suspension";
    EXPECT_FLOAT_EQ(t.front->suspensionSpring.spring, 60000) << "the front wheel is set up as usual";
}

}  // namespace
}  // namespace Velrun::test

// The shipped motorbike templates: they load through Resources with every part a racer
// needs, and they ride.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/camera/register_camera_components.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/control/register_control_components.h"
#include "game/race/progress_tracker.h"
#include "game/race/register_race_components.h"
#include "game/race/statistics.h"
#include "game/vehicle/register_vehicle_components.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// Runs two checks over one table of template paths, each row naming the expected driver and top
// speed. The first inspects the loaded prefab itself, part by part; the second drives a copy
// through a script of settling, full throttle, full brake and a steady right turn. The fixture has
// to register the component types before either test loads a template, and it unloads the
// resources afterwards, so prefab pointers stay within one test. A failed ASSERT leaves the whole
// test, so the rows after it go unchecked.
struct Template {
    const char* path;
    bool player;
    float topSpeed;  // km/h
};
// The player and opponent rows of a model expect the same top speed. That number is compared with
// the controller's field in the first test and has to be reached on the road in the second.
const Template kTemplates[] = {
    {"PlayerVehicles/Kestrel125", true, 122},
    {"PlayerVehicles/Tempest1000", true, 299},
    {"OpponentVehicles/Kestrel125", false, 122},
    {"OpponentVehicles/Tempest1000", false, 299},
};

class MotorbikeTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineComponents();
        RegisterRaceComponents();
        RegisterVehicleComponents();
        RegisterControlComponents();
        RegisterCameraComponents();  // the viewpoints on the vehicle templates
        UseProjectSettings(world);
    }
    void TearDown() override { engine::Resources::UnloadAll(); }

    // Declared before the world, so it is destroyed after it and still captures whatever the world
    // logs while being torn down.
    engine::LogCapture log;  // racers outside a race report their missing route and input
    engine::World world;
};

TEST_F(MotorbikeTemplates, EachLoadsWithTheRacerPartsAndAMotorbikeWiredToItsWheels) {
    for (const Template& t : kTemplates) {
        engine::GameObject* root = engine::Resources::Load<engine::GameObject>(t.path);
        ASSERT_NE(root, nullptr) << t.path;
        EXPECT_EQ(root->CompareTag("Player"), t.player) << t.path;
        EXPECT_NE(root->GetComponent<Statistics>(), nullptr) << t.path;
        EXPECT_NE(root->GetComponent<ProgressTracker>(), nullptr) << t.path;
        // Together with the next check this demands exactly one kind of driver: a player row must
        // lack OpponentControl, an opponent row must lack PlayerControl.
        EXPECT_EQ(root->GetComponent<PlayerControl>() != nullptr, t.player) << t.path;
        EXPECT_EQ(root->GetComponent<OpponentControl>() != nullptr, !t.player) << t.path;
        EXPECT_NE(root->GetComponent<engine::Rigidbody>(), nullptr) << t.path;

        const Motorbike_Controller* bike = root->GetComponent<Motorbike_Controller>();
        ASSERT_NE(bike, nullptr) << t.path;
        // The ride test compares currentSpeed directly with the table's km/h, which holds only
        // while the controller works in this unit.
        EXPECT_EQ(bike->_speedUnit, Motorbike_Controller::SpeedUnit::KPH);
        EXPECT_FLOAT_EQ(bike->topSpeed, t.topSpeed) << t.path;
        for (const auto& wheel : {bike->frontWheelCollider, bike->rearWheelCollider}) {
            ASSERT_TRUE(wheel) << t.path;
            EXPECT_TRUE(wheel->transform().IsChildOf(root->transform())) << "its own wheels";
            EXPECT_NE(wheel->GetComponent<Wheels>(), nullptr) << t.path << ": " << wheel->gameObject().name;
            EXPECT_NE(wheel->GetComponent<engine::AudioSource>(), nullptr) << "a skid sound source";
        }
        EXPECT_TRUE(bike->frontWheelTransform && bike->rearWheelTransform && bike->chassis && bike->handlebars &&
                    bike->brakelightGroup && bike->nitroGroup)
            << t.path;
        ASSERT_TRUE(bike->engineAudioSource && bike->nitroAudioSource) << t.path;
        ASSERT_NE(bike->engineSound.asset, nullptr) << t.path;
        ASSERT_NE(bike->nitroSound.asset, nullptr) << t.path;
        EXPECT_EQ(bike->crashSounds.size(), 3u);
        for (const auto& clip : bike->crashSounds) EXPECT_NE(clip.asset, nullptr) << t.path;

        std::vector<engine::Collider*> colliders;
        root->GetComponentsInChildren(colliders, true);
        int bodies = 0;
        for (const engine::Collider* c : colliders) {
            // Wheel colliders derive from Collider and turn up in the same search; skipping them
            // leaves the body colliders to count.
            if (dynamic_cast<const engine::WheelCollider*>(c) != nullptr) continue;
            EXPECT_NE(c->gameObject().name.find("Body"), std::string::npos) << "the rider body collider is named so";
            ++bodies;
        }
        EXPECT_EQ(bodies, 1) << t.path;
    }
}

TEST_F(MotorbikeTemplates, EachRidesUpToItsTopSpeedStopsAndTurns) {
    for (const Template& t : kTemplates) {
        // A new world per template, so no bike meets the one before it or its ground.
        engine::World ride;
        UseProjectSettings(ride);
        FlatGround(ride.activeScene(), 6000, 60);
        const engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(t.path);
        ASSERT_NE(prefab, nullptr) << t.path;
        // The ground ends at z = -3000 and 3000, so 5900 m lie ahead. Even 30 s at 299 km/h, about
        // 83 m/s, covers only some 2500 m.
        engine::GameObject& copy = engine::Instantiate(*prefab, {0, 0.4f, -2900}, engine::kQuatIdentity);
        // With both kinds of driver switched off, the inputs come from the script below.
        if (auto* player = copy.GetComponent<PlayerControl>()) player->SetEnabled(false);
        if (auto* ai = copy.GetComponent<OpponentControl>()) ai->SetEnabled(false);
        Motorbike_Controller& b = *copy.GetComponent<Motorbike_Controller>();
        engine::Rigidbody& body = *copy.GetComponent<engine::Rigidbody>();
        ride.RunFor(1, kStep);
        EXPECT_LT(engine::Magnitude(body.velocity()), 0.05f) << t.path << " settles on its wheels";
        b.controllable = true;
        b.motorInput = 1;
        float worstPitch = 0;
        for (int i = 0; i < 1500 && b.currentSpeed < b.topSpeed; ++i) {
            ride.Tick(kStep);
            // Euler angles may wrap, so DeltaAngle makes them signed first: a pitch of 358 counts
            // as 2 degrees, not 358.
            worstPitch = std::max(worstPitch, std::fabs(engine::Mathf::DeltaAngle(0, copy.transform().eulerAngles().x)));
        }
        EXPECT_GE(b.currentSpeed, t.topSpeed) << t.path << " reaches its top speed within 30 s";
        EXPECT_LT(worstPitch, 5) << t.path << ": no wheelie, no nose-dive";
        b.motorInput = 0;
        b.brakeInput = 1;
        // At most 750 steps of 0.02 s, or 15 s; from 299 km/h that takes an average of about 5.5
        // m/s² of braking.
        for (int i = 0; i < 750 && b.velocityDir.z > 0.01f; ++i) ride.Tick(kStep);
        EXPECT_LE(b.velocityDir.z, 0.01f) << t.path << " stops";
        b.brakeInput = 0;
        // Round a steady circle: the limiter holds 40 km/h, well within the grip.
        b.topSpeed = b.topspeedCache = 40;
        b.motorInput = 0.4f;
        b.steerInput = 0.5f;
        float turned = 0;  // degrees of yaw, positive to the right
        for (int i = 0; i < 200; ++i) {
            const float yaw = copy.transform().eulerAngles().y;
            ride.Tick(kStep);
            // Summed step by step because yaw wraps: going from 359 to 1 adds 2, and a turn beyond
            // 180 degrees still counts in full.
            turned += engine::Mathf::DeltaAngle(yaw, copy.transform().eulerAngles().y);
        }
        EXPECT_GT(turned, 90) << t.path << " turns right";
        // Lean has the opposite sign to yaw here: a right turn adds positive yaw and gives a
        // negative lean.
        EXPECT_LT(b.lean, -5) << t.path << " leaning into the turn";
        EXPECT_NEAR(engine::Mathf::DeltaAngle(0, copy.transform().eulerAngles().z), 0, 0.05f) << "the body stays upright";
    }
}

}  // namespace
}  // namespace Velrun::test

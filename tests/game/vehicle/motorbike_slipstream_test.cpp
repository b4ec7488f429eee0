// Motorbike slipstream: the pull behind a live racer ahead, above 40 on throttle.

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/race/statistics.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

enum class Leader { Live, Respawning, NoStatistics, None };

struct Case {
    const char* what;
    float reading;       // the read-out the step sees (mph)
    float throttle;
    Leader leader;
    float gap;           // m from the bike to the leader's back
    bool enabled;
    bool pulled;
};

// One physics step in weightless space (no boost, so only the pull can add speed).
float SpeedGain(const Case& c) {
    TestScene scene(Ground::Weightless);
    engine::World& world = scene.world;
    engine::Scene& s = scene.s;
    if (c.leader != Leader::None) {
        engine::GameObject& leader = s.CreateGameObject("Leader");
        leader.transform().SetPosition({0, kRigRideHeight, 1 + c.gap});  // its back 1 m before its centre
        leader.AddComponent<engine::BoxCollider>().size = {1, 1, 2};
        leader.AddComponent<engine::Rigidbody>().isKinematic = true;  // racers are bodies
        if (c.leader != Leader::NoStatistics) leader.AddComponent<Statistics>();
        if (c.leader == Leader::Respawning) leader.SetLayer(engine::Settings().NameToLayer("IgnoreCollision"));
    }
    TestBike t = MakeTestBike(s);
    Motorbike_Controller& b = *t.bike;
    b.controllable = true;
    b.enableSlipstream = c.enabled;
    b.boost = 0;
    Steps(world, 1);
    t.Inputs(c.throttle, 0, 0);
    const float v0 = c.reading / 2.237f;
    t.body->SetVelocity({0, 0, v0});
    b.velocityDir = {0, 0, v0};
    b.currentSpeed = c.reading;
    Steps(world, 1);
    return t.body->velocity().z - v0 / (1 + 0.01f * kStep);
}

TEST(MotorbikeSlipstream, PullsOnlyBehindALiveRacerAboveFortyOnThrottle) {
    const Case cases[] = {
        {"following a racer at 41", 41, 1, Leader::Live, 10, true, true},
        {"at 40", 40, 1, Leader::Live, 10, true, false},
        {"without throttle", 41, 0, Leader::Live, 10, true, false},
        {"behind a respawning racer (IgnoreCollision)", 41, 1, Leader::Respawning, 10, true, false},
        {"behind scenery without Statistics", 41, 1, Leader::NoStatistics, 10, true, false},
        {"a racer beyond the 20 m ray", 41, 1, Leader::Live, 21, true, false},
        {"nobody ahead", 41, 1, Leader::None, 10, true, false},
        {"slipstream switched off", 41, 1, Leader::Live, 10, false, false},
    };
    engine::LogCapture log;  // racers without a race switch their statistics off
    for (const Case& c : cases) {
        const float coasting = c.throttle == 0 ? -250 / kRigMass * kStep : 0;  // the coasting drag of a closed throttle
        const float expected = (c.pulled ? 2.5f * kStep : 0) + coasting;
        EXPECT_NEAR(SpeedGain(c), expected, 2e-4f) << c.what;
    }
}

}  // namespace
}  // namespace Velrun::test

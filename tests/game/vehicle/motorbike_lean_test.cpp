// Motorbike lean: the chassis leans with the yaw rate while the physical body never
// rolls, on the flat and round a banked oval; playback leaves the chassis alone.

#include <gtest/gtest.h>

#include <cmath>

#include "game/replay/ghost_vehicle.h"
#include "game/replay/replay_manager.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// The body's roll in degrees, −180..180.
float Roll(const engine::Transform& t) {
    const float z = t.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

TEST(MotorbikeLean, LeanFollowsTheYawRateTowardsItsClampedTarget) {
    struct Case {
        float yawRate;  // rad/s, positive turning right
        float forward;  // m/s along the body's forward axis
        float target;   // degrees
    };
    // 60 degrees per rad/s: 0.5 rad/s to the right while moving forwards leans -30.
    const Case cases[] = {{0.5f, 20, -30}, {-0.5f, 20, 30}, {0.5f, -5, 30}, {1.0f, 20, -40}, {-1.5f, 20, 40}, {0, 20, 0}};
    for (const Case& c : cases) {
        TestScene sc(Ground::Weightless);
        TestBike t = MakeTestBike(sc.s);
        Steps(sc.world, 1);
        // Moving along the body's own axis while it yaws, as in a steady turn.
        const auto step = [&] {
            t.body->SetVelocity(t.root->transform().forward() * c.forward);
            t.body->SetAngularVelocity({0, c.yawRate, 0});
            Steps(sc.world, 1);
        };
        step();
        const float unclamped = (c.forward > 0 ? -1.0f : 1.0f) * c.yawRate * 60;
        // lean = lerp(0, target, dt × 2.5) on the first step, then clamped.
        EXPECT_NEAR(t.bike->lean, std::clamp(unclamped * kStep * 2.5f, -40.0f, 40.0f), 1e-3f) << c.yawRate << " at " << c.forward;
        for (int i = 0; i < 40; ++i) step();
        const float expected = std::clamp(unclamped * (1 - std::pow(1 - kStep * 2.5f, 41.0f)), -40.0f, 40.0f);
        EXPECT_NEAR(t.bike->lean, expected, 0.02f * std::fabs(c.target) + 1e-3f) << c.yawRate << " at " << c.forward;
        for (int i = 0; i < 60; ++i) step();
        EXPECT_NEAR(t.bike->lean, c.target, 0.05f * std::fabs(c.target) + 1e-3f) << "converged, " << c.yawRate;
        const engine::Vec3 chassis = t.chassis->transform().localEulerAngles();
        EXPECT_NEAR(engine::Mathf::DeltaAngle(chassis.z, t.bike->lean), 0, 1e-3f) << "the chassis carries the lean";
        EXPECT_NEAR(engine::Mathf::DeltaAngle(chassis.x, 0), 0, 1e-3f);
        EXPECT_NEAR(Roll(t.root->transform()), 0, 0.02f) << "the body does not roll";
    }
}

TEST(MotorbikeLean, ARolledBodyIsSetUprightKeepingItsPitchAndHeading) {
    TestScene sc(Ground::Weightless);
    TestBike t = MakeTestBike(sc.s);
    Steps(sc.world, 1);
    t.root->transform().SetRotation(engine::Euler(5, 30, 12));
    t.bike->LeanChassis();
    const engine::Vec3 e = t.root->transform().eulerAngles();
    EXPECT_NEAR(engine::Mathf::DeltaAngle(e.x, 5), 0, 1e-3f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(e.y, 30), 0, 1e-3f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(e.z, 0), 0, 1e-3f);
}

TEST(MotorbikeLean, PlaybackPosesTheChassisItself) {
    for (const char* player : {"replay", "ghost"}) {
        TestScene sc(Ground::Weightless);
        if (std::string_view(player) == "replay") {
            ReplayManager& replay = sc.s.CreateGameObject("Replay").AddComponent<ReplayManager>();
            replay.replayState = ReplayManager::ReplayState::Playing;
        }
        TestBike t = MakeTestBike(sc.s);
        if (std::string_view(player) == "ghost") t.root->AddComponent<GhostVehicle>().play = true;
        const engine::Quat posed = engine::Euler(0, 10, 25);
        t.chassis->transform().SetLocalRotation(posed);
        Steps(sc.world, 1);
        t.body->SetVelocity({0, 0, 20});
        t.body->SetAngularVelocity({0, 0.5f, 0});
        Steps(sc.world, 30);
        EXPECT_EQ(t.bike->lean, 0) << player;
        EXPECT_EQ(t.chassis->transform().localRotation(), posed) << player;
    }
}

// Round the banked oval at about 80 km/h with a simple line-following driver: in the
// (left) turns the chassis leans into them, and the body stays upright on the banking.
TEST(MotorbikeLean, OnTheBankedOvalTheChassisLeansIntoTheTurnsAndTheBodyStaysUpright) {
    TestScene sc(Ground::None);
    BankedOval oval;
    oval.Build(sc.s);
    TestBike t = MakeTestBike(sc.s, oval.StartPoint(0));
    Motorbike_Controller& b = *t.bike;
    b._speedUnit = Motorbike_Controller::SpeedUnit::KPH;
    b.controllable = true;
    float distance = 0;  // along the centre line, tracked by nearest point
    float leanInTurns = 0;
    int turnSamples = 0;
    float worstRoll = 0;
    float worstOffset = 0;
    const int frames = static_cast<int>(oval.Length() / 22.0f / kStep) + 250;
    for (int i = 0; i < frames; ++i) {
        const engine::Vec3 p = t.root->transform().position();
        // Nearest centre-line point ahead of the last one.
        float best = distance;
        float bestGap = 1e9f;
        for (float d = distance; d < distance + 10; d += 0.25f) {
            engine::Vec3 c;
            engine::Vec3 dir;
            oval.CentreLine(d, c, dir);
            const float gap = engine::Distance({p.x, 0, p.z}, c);
            if (gap < bestGap) {
                bestGap = gap;
                best = d;
            }
        }
        distance = best;
        worstOffset = std::max(worstOffset, bestGap);
        engine::Vec3 aim;
        engine::Vec3 dir;
        oval.CentreLine(distance + 14, aim, dir);
        const engine::Vec3 forward = t.root->transform().forward();
        const float error = engine::SignedAngle({forward.x, 0, forward.z}, {aim.x - p.x, 0, aim.z - p.z}, engine::kVecUp);
        b.steerInput = std::clamp(error / std::max(b.currentSteerAngle, 1.0f) * 2, -1.0f, 1.0f);
        b.motorInput = b.currentSpeed < 80 ? 1.0f : 0.0f;
        b.brakeInput = 0;
        Steps(sc.world, 1);
        worstRoll = std::max(worstRoll, std::fabs(Roll(t.root->transform())));
        const float arc = engine::Mathf::Repeat(distance, oval.Length());
        const bool midTurn = (arc > oval.straight + 60 && arc < oval.straight + engine::Mathf::Pi * oval.turnRadius - 60) ||
                             arc > 2 * oval.straight + engine::Mathf::Pi * oval.turnRadius + 60;
        if (midTurn && arc < oval.Length() - 60) {
            leanInTurns += b.lean;
            ++turnSamples;
        }
    }
    ASSERT_GT(distance, oval.Length()) << "a whole lap";
    EXPECT_LT(worstOffset, oval.width / 2) << "stayed on the track";
    // Set-up freezes the roll axis and every step resets what the solver lets through,
    // which stays at hundredths of a degree.
    EXPECT_LT(worstRoll, 0.02f) << "the body never rolls, banking or not";
    ASSERT_GT(turnSamples, 100);
    // 22 m/s round 80 m is 0.28 rad/s to the left: about +16.5 degrees.
    EXPECT_NEAR(leanInTurns / static_cast<float>(turnSamples), 22.2f / 80 * 60, 4) << "leaning into the left turns";
}

}  // namespace
}  // namespace Velrun::test

/*
 * Checks how a released racer is put back on a route node: its pose, its speeds and the collision
 * layer that lets it pass through others for a while. RespawnScene runs a one-racer race past its
 * start and hands over the player and node 1; the tests then call RespawnRacer and step frames.
 * The last test builds its own scene, since it needs a racer that is not released yet.
 */
#include <gtest/gtest.h>

#include "engine/math/vector_math.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

constexpr int kIgnoreCollision = 8;
constexpr int kDefault = 0;

int BodyLayer(const Statistics& racer) { return racer.transform().GetChild(0)->gameObject().layer(); }

// A lone player on a floating body (no gravity), released and a second into the race.
struct RespawnScene {
    RespawnScene()
        : scene([](RaceManager& race) { race.totalRacers = 1; }) {
        // The body goes on the template because no racer exists before the first frame, which
        // copies the template together with this body.
        auto& body = scene.playerTemplate->AddComponent<engine::Rigidbody>();
        body.useGravity = false;
        EXPECT_TRUE(scene.RunUntilStarted());
        scene.RunFor(1);
        player = scene.Player();
        node = &scene.route->transform().GetChild(1)->gameObject();
    }
    RaceManagerScene scene;
    Statistics* player = nullptr;
    engine::GameObject* node = nullptr;
};

TEST(RaceManagerRespawn, PutsTheRacerOnTheNodeFacingAlongTheRoute) {
    RespawnScene s;
    auto* body = s.player->GetComponent<engine::Rigidbody>();
    body->SetVelocity({0, 0, 12});
    body->SetAngularVelocity({0, 1, 0});
    s.scene.race->RespawnRacer(*s.player, *s.node, 3);
    EXPECT_NEAR(engine::Distance(s.player->transform().position(), {0, 0.1f, 100}), 0, 1e-4f);
    EXPECT_NEAR(engine::Dot(s.player->transform().forward(), {1, 0, 0}), 1, 1e-5f) << "node 1 faces node 2";
    EXPECT_EQ(engine::Magnitude(body->velocity()), 0);
    EXPECT_EQ(engine::Magnitude(body->angularVelocity()), 0);
}

TEST(RaceManagerRespawn, PassesThroughOthersForTheProtectionTime) {
    RespawnScene s;
    s.scene.race->RespawnRacer(*s.player, *s.node, 3);
    EXPECT_EQ(BodyLayer(*s.player), kIgnoreCollision);
    // 2.98 s is 149 frames of 0.02 s, one short of 3 s; the two frames that follow end at 3.02 s.
    s.scene.RunFor(2.98f);
    EXPECT_EQ(BodyLayer(*s.player), kIgnoreCollision);
    s.scene.RunFor(0.04f);
    EXPECT_EQ(BodyLayer(*s.player), kDefault);
}

TEST(RaceManagerRespawn, ProtectionTimeStandsWhilePaused) {
    RespawnScene s;
    s.scene.race->RespawnRacer(*s.player, *s.node, 3);
    s.scene.RunFor(1);
    s.scene.race->PauseRace();
    s.scene.RunFor(10);
    EXPECT_EQ(BodyLayer(*s.player), kIgnoreCollision);
    // The second call resumes the race. 1 s before the pause and 2.1 s after it make 3.1 s of
    // protection time; the 10 s between don't count.
    s.scene.race->PauseRace();
    s.scene.RunFor(2.1f);
    EXPECT_EQ(BodyLayer(*s.player), kDefault);
}

TEST(RaceManagerRespawn, RacerKnockedOutMeanwhileStaysOutOfTheWay) {
    RespawnScene s;
    s.scene.race->RespawnRacer(*s.player, *s.node, 3);
    s.scene.race->KnockoutRacer(*s.player);
    // The 3 s run out within these 4 s, but that must not put a knocked-out racer back on the
    // default layer.
    s.scene.RunFor(4);
    EXPECT_EQ(BodyLayer(*s.player), kIgnoreCollision);
}

TEST(RaceManagerRespawn, IsIgnoredBeforeTheStart) {
    RaceManagerScene scene([](RaceManager& race) {
        race.totalRacers = 1;
        race.countdownDelay = 3;
    });
    scene.Frames(1);
    Statistics& player = *scene.Player();
    const engine::Vec3 before = player.transform().position();
    scene.race->RespawnRacer(player, scene.route->transform().GetChild(2)->gameObject(), 3);
    EXPECT_EQ(player.transform().position(), before);
    EXPECT_EQ(BodyLayer(player), kDefault);
}

}  // namespace
}  // namespace Velrun::test

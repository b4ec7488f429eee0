/*
 * Runs one motorbike into another, from behind and from in front, with tiny AI distances, and
 * prints both positions and the AI state for 25 frames. It holds no expectations; the trace is
 * there to be read.
 */
#include <gtest/gtest.h>
#include "tests/game/control/opponent_scene.h"
namespace Velrun::opponent_test {
TEST(OpponentZzDebug, Bump) {
    for (bool behind : {false, true}) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai){ai.forwardDistance=0.01f; ai.angleDistance=0.01f; ai.sidewayDistance=0.01f;}, true);
    engine::GameObject& other = scene.AddRacer("Other", {0.3f, kRideHeight, behind ? -3.f : 3.f}, true);
    // The rear racer gets the push, so both runs close the 3 m gap.
    engine::Rigidbody& mover = behind ? *other.GetComponent<engine::Rigidbody>() : *d.root->GetComponent<engine::Rigidbody>();
    mover.SetVelocity({0, 0, 5});
    for (int i = 0; i < 25; ++i) { scene.Frames(1); printf("%d %d drv z %.3f other z %.3f state %d\n", behind, i, d.Position().z, other.transform().position().z, (int)d.ai->aiState); }
    }
}
}

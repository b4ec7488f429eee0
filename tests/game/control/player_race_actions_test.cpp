// PlayerControl's race actions in a real race: respawn and pause from the keyboard and
// the game controller.

#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/vector_math.h"
#include "game/control/input_manager.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using engine::KeyCode;

// A lone player released and a second into the race, driving from the keyboard or the
// controller, with an InputManager and input sampled every frame.
struct ActionRace {
    explicit ActionRace(PlayerControl::InputController device)
        : scene([](RaceManager& race) { race.totalRacers = 1; }) {
        // Input state is shared by the whole process, not owned by the scene, so each race starts
        // from a reset.
        engine::Input::Reset();
        PlayerControl& control = *scene.playerTemplate->GetComponent<PlayerControl>();
        // The player is set up on its template before the first frame, so the racer that the race
        // spawns from it already listens to the chosen device.
        control.inputType = PlayerControl::InputTypes::Desktop;
        control.inputController = device;
        control.autoDetect = false;
        scene.world.AddFrameStartHook(&engine::Input::BeginFrame);
        scene.world.activeScene().CreateGameObject("Input Manager").AddComponent<InputManager>();
        EXPECT_TRUE(scene.RunUntilStarted());
        scene.RunFor(1);
        // Looked up only now because the race itself spawns the racer; before the start there is
        // no player to point at.
        player = scene.Player();
    }
    // Both tests end with a key still pressed, and the reset keeps it from leaking into the next
    // device's race.
    ~ActionRace() { engine::Input::Reset(); }

    // Where a respawn puts the player: just above its last passed node.
    engine::Vec3 RespawnPoint() const { return player->lastPassedNode->transform().position() + engine::Vec3{0, 0.1f, 0}; }
    float DistanceToRespawnPoint() const { return engine::Distance(player->transform().position(), RespawnPoint()); }

    // Declared first and so destroyed last: player points to an object that lives in this scene's
    // world.
    RaceManagerScene scene;
    engine::ScriptedInput script;
    Statistics* player = nullptr;
};

// One row per input device, so that each test runs the same steps on both; name only labels
// failures.
struct Device {
    PlayerControl::InputController controller;
    KeyCode respawn, pause;
    const char* name;
};
constexpr Device kDevices[] = {
    {PlayerControl::InputController::Keyboard, KeyCode::Return, KeyCode::Escape, "keyboard"},
    {PlayerControl::InputController::XboxController, KeyCode::JoystickButton3, KeyCode::JoystickButton7, "controller"},  // Y, Start
};

TEST(PlayerRaceActions, RespawnControlPutsThePlayerBackOnItsLastNodeOncePerPress) {
    for (const Device& d : kDevices) {
        ActionRace race(d.controller);
        ASSERT_NE(race.player, nullptr);
        // Starts 30 units off along x, so the distance check below can pass only if the respawn
        // really moved the player.
        race.player->transform().SetPosition(race.RespawnPoint() + engine::Vec3{30, 0, 0});
        race.script.Press(d.respawn);
        race.scene.Frames(1);
        EXPECT_LT(race.DistanceToRespawnPoint(), 1e-3f) << d.name;
        // Read from the first child because a respawn changes the layer of the racer's parts and
        // not of its root.
        EXPECT_EQ(race.player->transform().GetChild(0)->gameObject().layer(), 8) << d.name << ": passes through the others";

        // Still held: no second respawn.
        const engine::Vec3 away = race.RespawnPoint() + engine::Vec3{30, 0, 0};
        race.player->transform().SetPosition(away);
        race.scene.Frames(10);
        // Exact equality on purpose: in ten frames with the key held, the player may not move at
        // all.
        EXPECT_EQ(race.player->transform().position(), away) << d.name;

        // The release needs a frame of its own. Without it the input would go from held to held
        // and the second press would not count as new.
        race.script.Release(d.respawn);
        race.scene.Frames(1);
        race.script.Press(d.respawn);
        race.scene.Frames(1);
        EXPECT_LT(race.DistanceToRespawnPoint(), 1e-3f) << d.name << ": a new press respawns again";
    }
}

TEST(PlayerRaceActions, PauseControlPausesAndResumesTheRace) {
    for (const Device& d : kDevices) {
        ActionRace race(d.controller);
        race.script.Press(d.pause);
        race.scene.Frames(3);
        EXPECT_EQ(race.scene.race->_raceState, RaceManager::RaceState::Paused) << d.name;
        EXPECT_EQ(engine::Time::timeScale(), 0) << d.name;
        race.script.Release(d.pause);
        // From here the frames run at time scale 0, so the release and the next press are noticed
        // only if the control is polled on frames and not on game time.
        race.scene.Frames(1);
        race.script.Press(d.pause);
        race.scene.Frames(1);
        EXPECT_EQ(race.scene.race->_raceState, RaceManager::RaceState::Racing) << d.name << ": read while paused";
        EXPECT_EQ(engine::Time::timeScale(), 1) << d.name;
    }
}

}  // namespace
}  // namespace Velrun::test

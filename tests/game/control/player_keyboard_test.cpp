// PlayerControl on the keyboard: the project's keys ("Vertical" W/S and the arrows,
// "Horizontal" A/D, "Jump" Space) and the camera keys.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/control/player_control_scene.h"

namespace Velrun::test {
namespace {

using engine::KeyCode;

struct PlayerKeyboard : ControlTest {};

TEST_F(PlayerKeyboard, AxisPushedDownToMinusPointSixBrakesWithoutThrottle) {
    PlayerScene scene;
    // The key axis ramps at 3 units/s: ten frames of S bring it to -0.6.
    scene.script.Hold(KeyCode::S, 0, 10 * kFrame + 0.001);
    // Ten frames of 0.02 s at 3 units/s make 0.6. The extra millisecond in the hold keeps S down
    // through the tenth frame instead of ending right on its boundary.
    scene.Frames(10);
    // Checked first, so that a changed ramp in the input configuration is not mistaken for an
    // error in the control.
    ASSERT_NEAR(engine::Input::GetAxis("Vertical"), -0.6f, 1e-4f);
    // The negative half of the axis becomes the brake with its sign turned, and none of it reaches
    // the motor.
    EXPECT_EQ(scene.bike->motorInput, 0);
    EXPECT_NEAR(scene.bike->brakeInput, 0.6f, 1e-4f);
}

TEST_F(PlayerKeyboard, DrivesFromTheProjectsKeys) {
    // One key and the full set of values it should produce. All five are compared, so a key that
    // also moves another input is caught.
    struct Case {
        KeyCode key;
        float motor, brake, steer, handbrake;
        bool nitro;
    };
    const Case cases[] = {
        {KeyCode::W, 1, 0, 0, 0, false},          {KeyCode::UpArrow, 1, 0, 0, 0, false},
        {KeyCode::DownArrow, 0, 1, 0, 0, false},  {KeyCode::D, 0, 0, 1, 0, false},
        {KeyCode::LeftArrow, 0, 0, -1, 0, false}, {KeyCode::Space, 0, 0, 0, 1, false},
        {KeyCode::LeftShift, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        // The cases share process-wide input, and a key held in the last one would otherwise carry
        // over.
        engine::Input::Reset();
        PlayerScene scene(PlayerScene::Options{.bike = false, .car = true});
        scene.script.Press(c.key);
        // 0.5 s at 3 units/s would give 1.5, so the axis has reached its limit of 1.
        scene.Frames(25);  // half a second: every key axis is at full travel
        const std::string key(engine::KeyCodeName(c.key));
        EXPECT_FLOAT_EQ(scene.car->motorInput, c.motor) << key;
        EXPECT_FLOAT_EQ(scene.car->brakeInput, c.brake) << key;
        EXPECT_FLOAT_EQ(scene.car->steerInput, c.steer) << key;
        EXPECT_FLOAT_EQ(scene.car->handbrakeInput, c.handbrake) << key;
        EXPECT_EQ(scene.car->usingNitro, c.nitro) << key;
    }
}

TEST_F(PlayerKeyboard, AutomaticAccelerationIsOnlyTheTextTrue) {
    struct Case {
        const char* stored;  // null: key absent
        bool on;
    };
    for (const Case c : {Case{"True", true}, Case{"true", false}, Case{"1", false}, Case{"", false}, Case{nullptr, false}}) {
        // A new store per case, so the absent key is really absent and not left from the case
        // before.
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        if (c.stored) engine::Prefs().SetString("AutoAcceleration", c.stored);
        PlayerScene scene;
        scene.Frames(2);
        const std::string label = c.stored ? c.stored : "absent";
        EXPECT_EQ(scene.control->autoAcceleration, c.on) << label;
        // No key is pressed, so any throttle here comes from the preference.
        EXPECT_EQ(scene.bike->motorInput, c.on ? 1 : 0) << label;
    }
}

TEST_F(PlayerKeyboard, MenuControlChoiceDoesNotTurnOnAutomaticAcceleration) {
    // The menu's auto-acceleration toggle stores Controls = 0; that goes to the package
    // settings, not to PlayerControl.
    engine::Prefs().SetInt("Controls", 0);
    PlayerScene scene;
    scene.Frames(2);
    EXPECT_FALSE(scene.control->autoAcceleration);
    EXPECT_EQ(scene.bike->motorInput, 0);
}

TEST_F(PlayerKeyboard, BrakeStillCutsAutomaticAcceleration) {
    engine::Prefs().SetString("AutoAcceleration", "True");
    PlayerScene scene;
    scene.script.Hold(KeyCode::S, 0.1, 1);
    // Three frames end at 0.06 s, before S goes down at 0.1 s. Ten more end at 0.26 s, when the
    // axis is near -0.5: a partial brake is enough to cut the throttle to 0.
    scene.Frames(3);
    EXPECT_EQ(scene.bike->motorInput, 1);
    scene.Frames(10);
    EXPECT_EQ(scene.bike->motorInput, 0);
    EXPECT_GT(scene.bike->brakeInput, 0);
}

TEST_F(PlayerKeyboard, CameraKeysSwitchLookAndOrbit) {
    PlayerScene scene;
    PlayerCamera& cam = *scene.camera;
    scene.script.Hold(KeyCode::V, 0, 0.2);  // held ten frames: one switch
    // Two frames more than the hold, so the release is covered too.
    scene.Frames(12);
    EXPECT_EQ(cam.index, 0) << "one switch: the first viewpoint";

    struct Case {
        std::vector<KeyCode> held;
        bool left, right, back;
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{KeyCode::Q}, true, false, false},
        {{KeyCode::E}, false, true, false},
        {{KeyCode::Q, KeyCode::E}, true, true, true},  // both sides: look back
        {{KeyCode::C}, false, false, true},
    };
    for (const Case& c : cases) {
        for (KeyCode k : c.held) scene.script.Press(k);
        scene.Frames(1);
        EXPECT_EQ(cam.lookLeft, c.left) << c.held.size();
        EXPECT_EQ(cam.lookRight, c.right) << c.held.size();
        EXPECT_EQ(cam.lookBack, c.back) << c.held.size();
        for (KeyCode k : c.held) scene.script.Release(k);
        // A frame with the keys up separates the cases, so flags have to come from the keys of
        // their own case.
        scene.Frames(1);
    }

    scene.script.MoveMouse({20, -10});
    scene.Frames(1);
    EXPECT_FLOAT_EQ(cam.orbitX, 2) << "Mouse X: 0.1 per pixel";
    EXPECT_FLOAT_EQ(cam.orbitY, -1);
}

TEST_F(PlayerKeyboard, RollingBackwardsFasterThanTwoMetresPerSecondLooksBack) {
    PlayerScene scene;
    // The limit itself counts: -2.0 looks back, -1.9 does not.
    for (const auto& [z, back] : {std::pair{-1.9f, false}, std::pair{-2.0f, true}, std::pair{-6.0f, true}}) {
        // Written straight into the camera, so the racer need not move; it is set again before
        // each frame.
        scene.camera->velocityDir = {0, 0, z};
        scene.Frames(1);
        EXPECT_EQ(scene.camera->lookBack, back) << z;
    }
}

TEST_F(PlayerKeyboard, DisablingClearsTheLookFlagsAndKeepsTheLastInputs) {
    PlayerScene scene;
    scene.script.Press(KeyCode::Q);
    scene.script.Press(KeyCode::E);
    scene.script.Press(KeyCode::W);
    // Long enough for W to ramp to full throttle, the value that must survive the disabling.
    scene.Frames(25);
    ASSERT_TRUE(scene.camera->lookBack);
    scene.control->SetEnabled(false);
    // No frame runs between disabling and these checks, so the flags must be cleared within the
    // call itself. A disabled control would not get to it later.
    EXPECT_FALSE(scene.camera->lookLeft);
    EXPECT_FALSE(scene.camera->lookRight);
    EXPECT_FALSE(scene.camera->lookBack);
    scene.script.Release(KeyCode::W);
    scene.Frames(25);
    EXPECT_EQ(scene.bike->motorInput, 1) << "a disabled control writes nothing";
}

TEST_F(PlayerKeyboard, WithoutInputManagerReportsAndSwitchesItselfOff) {
    engine::LogCapture log;
    PlayerScene scene(PlayerScene::Options{.inputManager = false});
    scene.script.Press(KeyCode::W);
    scene.Frames(25);
    // One report over 25 frames: the control switches itself off after the first instead of
    // repeating it every frame.
    EXPECT_EQ(log.Count("No Input Manager Found! Please Create an Input Manager by going to Window/Velrunworks/RaceComponents"), 1);
    EXPECT_FALSE(scene.control->enabled());
    EXPECT_EQ(scene.bike->motorInput, 0);
}

TEST_F(PlayerKeyboard, WithoutCameraOrRaceManagerTheActionKeysDoNothing) {
    PlayerScene scene(PlayerScene::Options{.camera = false});
    for (KeyCode k : {KeyCode::V, KeyCode::Q, KeyCode::Escape, KeyCode::Return}) scene.script.Press(k);
    scene.script.Press(KeyCode::W);
    scene.Frames(25);
    // Escape and Return are down, so a time scale of 1 shows that nothing paused the game.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(scene.bike->motorInput, 1) << "driving goes on";
}

TEST_F(PlayerKeyboard, RebindingTheTableChangesTheKeys) {
    PlayerScene scene;
    // The table is changed after the scene has woken, so the control must not rely on a copy of
    // the bindings made at wake-up.
    scene.inputManager->keyboardInput.nitroKey = KeyCode::N;
    scene.inputManager->keyboardInput.verticalAxis = "Fire1";  // LeftControl
    scene.script.Press(KeyCode::N);
    scene.script.Press(KeyCode::LeftControl);
    // Two frames would bring "Vertical" to just 0.12 at 3 units/s; the full throttle expected here
    // comes from the rebound axis.
    scene.Frames(2);
    EXPECT_TRUE(scene.bike->usingNitro);
    EXPECT_EQ(scene.bike->motorInput, 1);
}

}  // namespace
}  // namespace Velrun::test

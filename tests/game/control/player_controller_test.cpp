// PlayerControl on the game controller (the project's names: "RT", "LT",
// "LeftAnalogHorizontal", "A", "B", "Back", "LB", "RB"...) and the automatic switch
// between keyboard and controller.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/control/player_control_scene.h"

namespace Velrun::test {
namespace {

using engine::GamepadAxis;
using engine::KeyCode;
using Controller = PlayerControl::InputController;

struct PlayerController : ControlTest {};

// The result is built directly in the caller's variable, so the pointers the scene keeps to its
// own objects stay valid. Auto-detection is off by default here, which holds the control on the
// controller throughout.
PlayerScene ControllerScene(PlayerScene::Options options = {.bike = false, .car = true}) {
    return PlayerScene(options, [](PlayerControl& c) { c.inputController = Controller::XboxController; });
}

TEST_F(PlayerController, TriggersAndStickDrive) {
    PlayerScene scene = ControllerScene();
    scene.script.SetAxis(GamepadAxis::RightTrigger, 0.7f);
    scene.script.SetAxis(GamepadAxis::LeftX, -0.6f);
    // Script changes reach the input at the start of the next frame, so one has to run before
    // anything is read.
    scene.Frames(1);
    // Dead zones are content; the control passes the configured readings on.
    EXPECT_FLOAT_EQ(scene.car->motorInput, engine::Input::GetAxis("RT"));
    // The bound is needed beside the equality above, which would also hold if both sides read
    // zero.
    EXPECT_GT(scene.car->motorInput, 0.6f);
    EXPECT_FLOAT_EQ(scene.car->steerInput, engine::Input::GetAxis("LeftAnalogHorizontal"));
    EXPECT_LT(scene.car->steerInput, -0.4f);
    EXPECT_EQ(scene.car->brakeInput, 0);
}

TEST_F(PlayerController, BothTriggersSendOnlyTheBrake) {
    PlayerScene scene = ControllerScene();
    scene.script.SetAxis(GamepadAxis::RightTrigger, 1);
    scene.script.SetAxis(GamepadAxis::LeftTrigger, 0.5f);
    scene.Frames(1);
    // The brake wins even at half travel against a full throttle: the motor gets 0 rather than a
    // difference of the two.
    EXPECT_EQ(scene.car->motorInput, 0);
    EXPECT_FLOAT_EQ(scene.car->brakeInput, engine::Input::GetAxis("LT"));
    EXPECT_GT(scene.car->brakeInput, 0.4f);
}

TEST_F(PlayerController, HandbrakeAndNitroButtons) {
    PlayerScene scene = ControllerScene();
    scene.script.Press(KeyCode::JoystickButton1);  // B
    scene.Frames(1);
    EXPECT_EQ(scene.car->handbrakeInput, 1);
    EXPECT_FALSE(scene.car->usingNitro);
    // Swapping the buttons between two frames also shows that the handbrake falls back to 0 as
    // soon as B is up.
    scene.script.Release(KeyCode::JoystickButton1);
    scene.script.Press(KeyCode::JoystickButton0);  // A
    scene.Frames(1);
    EXPECT_EQ(scene.car->handbrakeInput, 0);
    EXPECT_TRUE(scene.car->usingNitro);
}

TEST_F(PlayerController, CameraButtonsSwitchLookAndOrbit) {
    PlayerScene scene = ControllerScene();
    PlayerCamera& cam = *scene.camera;
    scene.script.Hold(KeyCode::JoystickButton6, 0, 0.2);  // Back, held ten frames: one switch
    // Twelve frames cover the whole 0.2 s hold and the release, so a switch repeated while held,
    // or one made on release, would count as well.
    scene.Frames(12);
    EXPECT_EQ(cam.index, 0) << "one switch: the first viewpoint";

    scene.script.Press(KeyCode::JoystickButton4);  // LB
    scene.Frames(1);
    EXPECT_TRUE(cam.lookLeft);
    EXPECT_FALSE(cam.lookBack);
    // LB is still down here, and it is the pair that sets lookBack; LB alone left it false above.
    scene.script.Press(KeyCode::JoystickButton5);  // RB as well: look back
    scene.Frames(1);
    EXPECT_TRUE(cam.lookRight);
    EXPECT_TRUE(cam.lookBack);
    scene.script.Release(KeyCode::JoystickButton4);
    scene.script.Release(KeyCode::JoystickButton5);
    // With both shoulder buttons up, lookBack can now come from the stick click alone.
    scene.script.Press(KeyCode::JoystickButton9);  // right stick click
    scene.Frames(1);
    EXPECT_FALSE(cam.lookLeft);
    EXPECT_TRUE(cam.lookBack);

    scene.script.SetAxis(GamepadAxis::RightX, 1);
    scene.script.SetAxis(GamepadAxis::RightY, 1);  // pushed down
    scene.Frames(1);
    EXPECT_FLOAT_EQ(cam.orbitX, 1);
    EXPECT_FLOAT_EQ(cam.orbitY, -1) << "input.json reads down as negative";
}

TEST_F(PlayerController, AutomaticAccelerationIgnoresTheTriggerButNotTheBrake) {
    // Stored before the scene is built, so the value is there whenever the control first reads it.
    engine::Prefs().SetString("AutoAcceleration", "True");
    PlayerScene scene = ControllerScene();
    scene.Frames(1);
    // Full throttle with no trigger touched.
    EXPECT_EQ(scene.car->motorInput, 1);
    scene.script.SetAxis(GamepadAxis::LeftTrigger, 1);
    scene.Frames(1);
    EXPECT_EQ(scene.car->motorInput, 0);
    EXPECT_EQ(scene.car->brakeInput, 1);
}

// --- auto-detection ---

PlayerScene DetectingScene() {
    // This runs after the scene has turned autoDetect off, so it has the last word. The control
    // starts on the keyboard.
    return PlayerScene([](PlayerControl& c) { c.autoDetect = true; });
}

TEST_F(PlayerController, LeftStickSwitchesToTheControllerAndAKeyOnlyOnceItRests) {
    engine::LogCapture log;
    PlayerScene scene = DetectingScene();
    scene.Frames(2);
    EXPECT_EQ(scene.control->inputController, Controller::Keyboard);

    scene.script.SetAxis(GamepadAxis::LeftX, 0.8f);
    // The stick stays deflected for ten frames, yet the switch may be logged once: it is reported
    // on the change, not for as long as the stick is held.
    scene.Frames(10);
    EXPECT_EQ(scene.control->inputController, Controller::XboxController);
    EXPECT_EQ(log.Count("Switched to Controller input"), 1);
    EXPECT_GT(scene.bike->steerInput, 0.5f) << "read as a controller from the frame it switched";

    // A key while the stick is still off rest: the controller stays.
    scene.script.Hold(KeyCode::W, 0, 1.0);
    // Stick input takes precedence, otherwise a key pressed while steering would make the control
    // flip between the two devices.
    scene.Frames(3);
    EXPECT_EQ(scene.control->inputController, Controller::XboxController);
    scene.script.Release(KeyCode::W);

    scene.script.SetAxis(GamepadAxis::LeftX, 0);
    scene.Frames(3);
    EXPECT_EQ(scene.control->inputController, Controller::XboxController) << "no key went down";
    // The return needs both conditions at once, a stick at rest and a key down. The earlier W was
    // released, so this is a fresh press.
    scene.script.Press(KeyCode::W);
    scene.Frames(10);
    EXPECT_EQ(scene.control->inputController, Controller::Keyboard);
    // Both totals are checked at the end, which proves one change each way with no flicker between
    // them.
    EXPECT_EQ(log.Count("Switched to Keyboard input"), 1);
    EXPECT_EQ(log.Count("Switched to Controller input"), 1);
}

TEST_F(PlayerController, EveryButtonAndAxisOfTheControllerIsDetected) {
    PlayerScene scene = DetectingScene();
    scene.Frames(1);
    // Without this check a detector that always answered true would pass the button loop below.
    ASSERT_FALSE(scene.control->DetectControllerInput()) << "a controller at rest";
    for (int button = 0; button < engine::kJoystickButtonCount; ++button) {
        scene.script.Press(engine::JoystickButtonKey(button));
        scene.Frames(1);
        EXPECT_TRUE(scene.control->DetectControllerInput()) << "button " << button;
        scene.script.Release(engine::JoystickButtonKey(button));
        // A frame with the button up keeps it from being taken for the next one.
        scene.Frames(1);
    }
    for (GamepadAxis axis : {GamepadAxis::LeftX, GamepadAxis::LeftY, GamepadAxis::RightX, GamepadAxis::RightY,
                             GamepadAxis::LeftTrigger, GamepadAxis::RightTrigger}) {
        // 0.9 is meant to clear any configured dead zone, for triggers as well as sticks.
        scene.script.SetAxis(axis, 0.9f);
        scene.Frames(1);
        EXPECT_TRUE(scene.control->DetectControllerInput()) << "axis " << static_cast<int>(axis);
        scene.script.SetAxis(axis, 0);
        scene.Frames(1);
        EXPECT_FALSE(scene.control->DetectControllerInput()) << "axis " << static_cast<int>(axis) << " back at rest";
    }
}

TEST_F(PlayerController, SwitchingWorksWhilePausedAndOnFramesWithoutAPhysicsStep) {
    struct Case {
        float timeScale, frame;
    };
    // Time scale 0 stops the physics altogether. In the other case three ticks of 0.005 s add up
    // to 0.015 s, less than one 0.02 s step. Detection must therefore run per frame, not per
    // physics step.
    for (const Case c : {Case{0, 0.02f}, Case{1, 0.005f}}) {
        // The fixture resets input around the whole test, not between the cases of a loop.
        engine::Input::Reset();
        PlayerScene scene = DetectingScene();
        scene.Frames(1);
        engine::Time::SetTimeScale(c.timeScale);
        scene.script.SetAxis(GamepadAxis::LeftX, 1);
        scene.world.Tick(c.frame);
        EXPECT_EQ(scene.control->inputController, Controller::XboxController) << c.timeScale << " " << c.frame;
        scene.script.SetAxis(GamepadAxis::LeftX, 0);
        // The resting stick needs a frame of its own before the key can bring the keyboard back.
        scene.world.Tick(c.frame);
        scene.script.Press(KeyCode::Space);
        scene.world.Tick(c.frame);
        EXPECT_EQ(scene.control->inputController, Controller::Keyboard) << c.timeScale << " " << c.frame;
    }
}

TEST_F(PlayerController, NoSwitchingWithAutoDetectOff) {
    engine::LogCapture log;
    PlayerScene scene;  // autoDetect off
    // A stick and a button together, so neither route into the switch is left open.
    scene.script.SetAxis(GamepadAxis::LeftX, 1);
    scene.script.Press(KeyCode::JoystickButton0);
    scene.Frames(5);
    EXPECT_EQ(scene.control->inputController, Controller::Keyboard);
    EXPECT_FALSE(log.Contains("Switched to Controller input"));
}

}  // namespace
}  // namespace Velrun::test

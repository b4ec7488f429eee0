// PlayerControl's mobile reading: on-screen buttons registered in the InputManager's
// mobile table, steering by buttons or by tilt.

#include <functional>

#include <gtest/gtest.h>

#include "tests/game/control/player_control_scene.h"

namespace Velrun::test {
namespace {

using Action = UIButton::ButtonAction;
using Steer = PlayerControl::MobileSteerType;

struct PlayerMobile : ControlTest {};

// A mobile player on a car; buttons registers the HUD's buttons.
PlayerScene MobilePlayer(Steer steer, const std::function<void(PlayerScene&)>& buttons = {}) {
    // The HUD root is required because buttons are created under it. The buttons callback runs
    // while the scene is being built, so they are in the table before the control wakes.
    return PlayerScene(
        PlayerScene::Options{.hud = true, .bike = false, .car = true},
        [steer](PlayerControl& c) {
            c.inputType = PlayerControl::InputTypes::Mobile;
            c.mobileSteerType = steer;
        },
        buttons);
}

TEST_F(PlayerMobile, AccelerateButtonHeldHalfASecondGivesThreeQuarterThrottle) {
    UIButton* accelerate = nullptr;
    // The callback has run by the time the constructor returns, so the captured pointer is set
    // before its first use below.
    PlayerScene scene = MobilePlayer(Steer::TouchSteer, [&](PlayerScene& s) { accelerate = &s.Register(&MobileInput::accelerate, Action::Accelerate); });
    accelerate->OnPointerDown();
    // A held button ramps at 1.5 units/s: 25 frames of 0.02 s give 0.75. The button updates before
    // the control reads it, so the last frame counts in full.
    scene.Frames(25);
    EXPECT_NEAR(scene.car->motorInput, 0.75f, 1e-4f);
}

TEST_F(PlayerMobile, TouchSteeringIsRightMinusLeft) {
    UIButton* right = nullptr;
    UIButton* left = nullptr;
    PlayerScene scene = MobilePlayer(Steer::TouchSteer, [&](PlayerScene& s) {
        right = &s.Register(&MobileInput::steerRight, Action::SteerRight);
        left = &s.Register(&MobileInput::steerLeft, Action::SteerLeft);
    });
    right->OnPointerDown();
    // One second would give 1.5, so the button stands at its limit of 1.
    scene.Frames(50);
    EXPECT_FLOAT_EQ(scene.car->steerInput, 1);
    left->OnPointerDown();
    scene.Frames(10);
    // Left has ramped to 0.3 while right stays at 1, which leaves 0.7: the steering moves over
    // gradually instead of jumping.
    EXPECT_NEAR(scene.car->steerInput, 1 - 10 * kFrame * 1.5f, 1e-4f);
    scene.Frames(40);
    // Both buttons are now at 1 and cancel out.
    EXPECT_FLOAT_EQ(scene.car->steerInput, 0);
    right->OnPointerUp();
    scene.Frames(50);
    EXPECT_FLOAT_EQ(scene.car->steerInput, -1);
}

TEST_F(PlayerMobile, HalfASteeringPairSteersNothing) {
    UIButton* right = nullptr;
    PlayerScene scene = MobilePlayer(Steer::TouchSteer, [&](PlayerScene& s) { right = &s.Register(&MobileInput::steerRight, Action::SteerRight); });
    right->OnPointerDown();
    scene.Frames(50);
    // The right button is at full travel, but with no left button registered the pair is not read
    // at all.
    EXPECT_EQ(scene.car->steerInput, 0);
}

TEST_F(PlayerMobile, TiltSteersBySidewaysAccelerationUpToFullLock) {
    PlayerScene scene = MobilePlayer(Steer::TiltToSteer);
    // Within -1 to 1 the reading is passed on unchanged; beyond that it is clamped, so 1.7 steers
    // 1 and -2 steers -1.
    for (const auto& [x, steer] : {std::pair{0.4f, 0.4f}, std::pair{-0.25f, -0.25f}, std::pair{1.7f, 1.0f}, std::pair{-2.0f, -1.0f}}) {
        scene.script.SetAcceleration({x, 0, -0.8f});
        scene.Frames(1);
        EXPECT_FLOAT_EQ(scene.car->steerInput, steer) << x;
    }
}

TEST_F(PlayerMobile, MissingButtonsReadAsNotPressed) {
    PlayerScene scene = MobilePlayer(Steer::TouchSteer);
    // Filled with values other than the expected ones, so the zeros below prove that the control
    // writes every input and does not just leave it alone.
    scene.car->motorInput = scene.car->brakeInput = scene.car->handbrakeInput = scene.car->steerInput = 0.5f;
    scene.car->usingNitro = true;
    scene.Frames(1);
    EXPECT_EQ(scene.car->motorInput, 0);
    EXPECT_EQ(scene.car->brakeInput, 0);
    EXPECT_EQ(scene.car->handbrakeInput, 0);
    EXPECT_EQ(scene.car->steerInput, 0);
    EXPECT_FALSE(scene.car->usingNitro);
}

TEST_F(PlayerMobile, BrakeHandbrakeAndNitroButtons) {
    UIButton *accelerate = nullptr, *brake = nullptr, *handbrake = nullptr, *nitro = nullptr;
    PlayerScene scene = MobilePlayer(Steer::TouchSteer, [&](PlayerScene& s) {
        accelerate = &s.Register(&MobileInput::accelerate, Action::Accelerate);
        brake = &s.Register(&MobileInput::brake, Action::Brake);
        handbrake = &s.Register(&MobileInput::handBrake, Action::Handbrake);
        nitro = &s.Register(&MobileInput::nitro, Action::Nitro);
    });
    accelerate->OnPointerDown();
    nitro->OnPointerDown();
    // After one frame the throttle has ramped to just 0.03, while nitro is already on.
    scene.Frames(1);
    EXPECT_TRUE(scene.car->usingNitro) << "nitro is the press itself, not the ramp";
    EXPECT_NEAR(scene.car->motorInput, kFrame * 1.5f, 1e-5f);
    brake->OnPointerDown();
    handbrake->OnPointerDown();
    // The throttle button would stand at 0.33 by now, but a brake of 0.3 is enough to send 0 to
    // the motor.
    scene.Frames(10);
    EXPECT_EQ(scene.car->motorInput, 0) << "braking with the throttle held";
    EXPECT_NEAR(scene.car->brakeInput, 0.3f, 1e-4f);
    EXPECT_NEAR(scene.car->handbrakeInput, 0.3f, 1e-4f);
}

TEST_F(PlayerMobile, AutomaticReadsTheScreenNotTheKeyboard) {
    // The default options build no HUD, so there is no button to supply throttle, and W must not
    // stand in for one.
    PlayerScene scene(PlayerScene::Options{}, [](PlayerControl& c) { c.inputType = PlayerControl::InputTypes::Automatic; });
    scene.script.Press(engine::KeyCode::W);
    scene.script.SetAcceleration({0.5f, 0, -0.8f});
    scene.Frames(25);
    EXPECT_EQ(scene.bike->motorInput, 0);
    EXPECT_FLOAT_EQ(scene.bike->steerInput, 0.5f) << "tilt steering is the default";
}

TEST_F(PlayerMobile, AutomaticAccelerationNeedsNoButtonButTheBrakeStillCutsIt) {
    engine::Prefs().SetString("AutoAcceleration", "True");
    UIButton* brake = nullptr;
    PlayerScene scene = MobilePlayer(Steer::TouchSteer, [&](PlayerScene& s) { brake = &s.Register(&MobileInput::brake, Action::Brake); });
    scene.Frames(1);
    EXPECT_EQ(scene.car->motorInput, 1);
    brake->OnPointerDown();
    // One frame brings the brake to 0.03, and even that cuts the automatic throttle completely.
    scene.Frames(1);
    EXPECT_EQ(scene.car->motorInput, 0);
}

}  // namespace
}  // namespace Velrun::test

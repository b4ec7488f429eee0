// MobileControlManager: the stored mobile control type, the two panels, and the wiring
// of the HUD's on-screen buttons.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/math/vector_math.h"
#include "game/ui/race_ui.h"
#include "tests/game/control/player_control_scene.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using Action = UIButton::ButtonAction;
using Steer = PlayerControl::MobileSteerType;

// Adds nothing to ControlTest; it only gives these tests their own suite name.
struct MobileControl : ControlTest {};

// The HUD: a touch panel and a tilt panel, each with its own accelerate and brake; the
// touch panel also has the steering pair. Action buttons sit on the root.
struct Panels {
    // None of these pointers own anything. They are null until Build runs, and the objects belong
    // to the scene, so they must not be used after the scene is gone.
    engine::GameObject* touch = nullptr;
    engine::GameObject* tilt = nullptr;
    UIButton* touchAccelerate = nullptr;
    UIButton* tiltAccelerate = nullptr;
    UIButton* steerLeft = nullptr;
    UIButton* steerRight = nullptr;
    UIButton* respawn = nullptr;
    UIButton* camera = nullptr;
    UIButton* pause = nullptr;
    RaceUI* ui = nullptr;

    // Needs a scene made with `mobileManager = true`, because it writes through `s.mobile`. The
    // panels are handed to the manager here, before the test runs its first frame.
    void Build(PlayerScene& s) {
        engine::Scene& scene = s.world.activeScene();
        touch = &scene.CreateGameObject("Touch Panel", &s.hud->transform());
        tilt = &scene.CreateGameObject("Tilt Panel", &s.hud->transform());
        s.mobile->touchPanel = touch;
        s.mobile->tiltPanel = tilt;
        touchAccelerate = &s.AddButton(Action::Accelerate, touch);
        // The brake buttons fill out the panels but are not kept, as no test reads them.
        s.AddButton(Action::Brake, touch);
        steerLeft = &s.AddButton(Action::SteerLeft, touch);
        steerRight = &s.AddButton(Action::SteerRight, touch);
        tiltAccelerate = &s.AddButton(Action::Accelerate, tilt);
        s.AddButton(Action::Brake, tilt);
        respawn = &s.AddButton(Action::Respawn);
        camera = &s.AddButton(Action::SwitchCamera);
        pause = &s.AddButton(Action::Pause);
        // The RaceUI sits on an object of its own, not under `s.hud`. A test can therefore destroy
        // it and still click the buttons.
        ui = &scene.CreateGameObject("HUD").AddComponent<RaceUI>();
    }
};

// The first callback sets the player's input type, and the second fills `panels` through a
// reference. The caller must therefore declare `panels` before the scene. Options passed
// explicitly replace the default as a whole, so they have to repeat `mobileManager = true`.
PlayerScene MobileHud(Panels& panels, PlayerControl::InputTypes type = PlayerControl::InputTypes::Mobile,
                      PlayerScene::Options options = {.mobileManager = true}) {
    return PlayerScene(options, [type](PlayerControl& c) { c.inputType = type; }, [&panels](PlayerScene& s) { panels.Build(s); });
}

// The inner block destroys the first scene before the second is built, while the preferences live
// on. That makes the two scenes act as two runs of the game.
TEST_F(MobileControl, FirstRunStoresTouchAndLaterRunsKeepTheChoice) {
    {
        PlayerScene scene(PlayerScene::Options{.mobileManager = true});
        EXPECT_EQ(engine::Prefs().GetString("MobileControlType"), "Touch");
        EXPECT_EQ(MobileControlManager::instance.Get(), scene.mobile);
    }
    // Stands for the player changing the setting between runs. The second start must find a value
    // and leave it, not write "Touch" again.
    engine::Prefs().SetString("MobileControlType", "Tilt");
    PlayerScene scene(PlayerScene::Options{.mobileManager = true});
    EXPECT_EQ(engine::Prefs().GetString("MobileControlType"), "Tilt");
}

TEST_F(MobileControl, StoredTypeShowsOnePanelAndSetsTheSteering) {
    // The stored name is matched exactly, so lower-case "touch" counts as unknown. The steering
    // for an unknown name equals that of "Tilt", so only the panel flags tell those rows apart.
    struct Case {
        const char* stored;
        bool touchShown, tiltShown;
        Steer steer;
    };
    const Case cases[] = {
        {"Touch", true, false, Steer::TouchSteer},
        {"Tilt", false, true, Steer::TiltToSteer},
        {"Joystick", true, true, Steer::TiltToSteer},  // unknown: as the scene has them, steering at its default
        {"touch", true, true, Steer::TiltToSteer},
    };
    for (const Case& c : cases) {
        // Each case gets an empty store, and its value is written before the scene exists.
        // Otherwise the manager would store its first-run "Touch" while the scene is being built.
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::Prefs().SetString("MobileControlType", c.stored);
        Panels panels;
        PlayerScene scene = MobileHud(panels);
        scene.Frames(1);
        EXPECT_EQ(panels.touch->activeSelf(), c.touchShown) << c.stored;
        EXPECT_EQ(panels.tilt->activeSelf(), c.tiltShown) << c.stored;
        EXPECT_EQ(scene.control->mobileSteerType, c.steer) << c.stored;
    }
}

TEST_F(MobileControl, UnknownTypeLeavesAHiddenPanelHidden) {
    engine::Prefs().SetString("MobileControlType", "Wheel");
    Panels panels;
    PlayerScene scene = MobileHud(panels);
    // Hidden before the first frame, when the stored type is applied. The table test above has
    // both panels visible at the start, so it could not tell "left alone" from "both switched on".
    panels.touch->SetActive(false);
    scene.Frames(1);
    EXPECT_FALSE(panels.touch->activeSelf());
    EXPECT_TRUE(panels.tilt->activeSelf());
}

// With nothing stored the manager falls back to "Touch", which would hide the tilt panel and
// select TouchSteer for a mobile player. For a desktop player neither may happen.
TEST_F(MobileControl, DesktopPlayerLeavesThePanelsAlone) {
    Panels panels;
    PlayerScene scene = MobileHud(panels, PlayerControl::InputTypes::Desktop);
    scene.Frames(1);
    EXPECT_TRUE(panels.touch->activeSelf());
    EXPECT_TRUE(panels.tilt->activeSelf());
    EXPECT_EQ(scene.control->mobileSteerType, Steer::TiltToSteer);
}

// Both panels have an accelerate button but there is one slot, so the slot must hold the one on
// the visible panel. The steering pair exists only on the touch panel and is expected in its slots
// in both passes.
TEST_F(MobileControl, RegistersTheButtonsOfThePanelShown) {
    for (const char* stored : {"Touch", "Tilt"}) {
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
        engine::Prefs().SetString("MobileControlType", stored);
        Panels panels;
        PlayerScene scene = MobileHud(panels);
        scene.Frames(1);
        const MobileInput& slots = scene.inputManager->mobileInput;
        // Converted to std::string because comparing two `const char*` would compare addresses,
        // not text.
        const bool touch = std::string(stored) == "Touch";
        EXPECT_EQ(slots.accelerate.Get(), touch ? panels.touchAccelerate : panels.tiltAccelerate) << stored;
        EXPECT_EQ(slots.steerLeft.Get(), panels.steerLeft) << stored;
        EXPECT_EQ(slots.steerRight.Get(), panels.steerRight) << stored;
        EXPECT_FALSE(slots.handBrake) << stored << ": no such button on the HUD";
        EXPECT_FALSE(slots.nitro) << stored;
    }
}

// Two nitro buttons compete for one slot and the one added last wins. The only handbrake button is
// switched off before the first frame, so its slot stays empty. The player is a desktop one, which
// shows that registration does not depend on the input type.
TEST_F(MobileControl, ALaterButtonOfTheSameActionReplacesAnEarlierOneAndHiddenOnesAreSkipped) {
    UIButton* first = nullptr;
    UIButton* second = nullptr;
    UIButton* hidden = nullptr;
    PlayerScene scene(PlayerScene::Options{.mobileManager = true}, [](PlayerControl& c) { c.inputType = PlayerControl::InputTypes::Desktop; },
                      [&](PlayerScene& s) {
                          first = &s.AddButton(Action::Nitro);
                          second = &s.AddButton(Action::Nitro);
                          hidden = &s.AddButton(Action::Handbrake);
                          hidden->gameObject().SetActive(false);
                      });
    scene.Frames(1);
    EXPECT_EQ(scene.inputManager->mobileInput.nitro.Get(), second);
    EXPECT_FALSE(scene.inputManager->mobileInput.handBrake);
}

TEST_F(MobileControl, PlayerSpawnedAfterTheManagersFirstFrameStillGetsTheButtons) {
    engine::Prefs().SetString("MobileControlType", "Touch");
    Panels panels;
    PlayerScene scene = MobileHud(panels);
    // The race spawns the player's racer on its own first frame, after the HUD's.
    engine::Destroy(*scene.racer);
    // This frame passes with no player in the scene. The manager must keep looking, and pick up
    // the racer created below on a later frame.
    scene.Frames(1);
    engine::GameObject& spawned = scene.world.activeScene().CreateGameObject("Spawned Player");
    spawned.AddComponent<Car_Controller>();
    PlayerControl& control = spawned.AddComponent<PlayerControl>();
    control.inputType = PlayerControl::InputTypes::Mobile;
    scene.Frames(1);
    EXPECT_EQ(scene.mobile->playerControl.Get(), &control);
    EXPECT_EQ(scene.inputManager->mobileInput.accelerate.Get(), panels.touchAccelerate);
    EXPECT_EQ(control.mobileSteerType, Steer::TouchSteer);
    // The button is held down, not clicked, and the throttle builds up over time. Reaching 0.75 in
    // 25 frames is 0.03 a frame on average, so the tolerance of 0.031 allows for about one frame
    // more or less.
    panels.touchAccelerate->OnPointerDown();
    scene.Frames(25);
    EXPECT_NEAR(spawned.GetComponent<Car_Controller>()->motorInput, 0.75f, 0.031f) << "driving from the registered button";
    panels.pause->OnPointerClick();
    // The manager has run both without and with a player by now. If finding the player wired the
    // action buttons a second time, one click would be recorded twice.
    EXPECT_EQ(std::count(panels.ui->calls.begin(), panels.ui->calls.end(), "PauseResume"), 1) << "action buttons wired once";
}

TEST_F(MobileControl, CameraAndPauseButtonsCallTheCameraAndTheHud) {
    Panels panels;
    PlayerScene scene = MobileHud(panels);
    scene.Frames(1);
    panels.camera->OnPointerClick();
    EXPECT_EQ(scene.camera->index, 0) << "one switch: the first viewpoint";
    panels.pause->OnPointerClick();
    // Counts one name instead of comparing the whole list, so other calls recorded by the HUD do
    // not matter.
    EXPECT_EQ(std::count(panels.ui->calls.begin(), panels.ui->calls.end(), "PauseResume"), 1);
}

// The camera is missing from the start, while the HUD is destroyed after a frame in which the
// buttons could be wired to it. The clicks must cope with both, and the test mainly proves that
// none of them crashes.
TEST_F(MobileControl, WithoutCameraOrHudTheirButtonsDoNothing) {
    Panels panels;
    PlayerScene scene = MobileHud(panels, PlayerControl::InputTypes::Mobile, {.camera = false, .mobileManager = true});
    scene.Frames(1);
    engine::Destroy(panels.ui->gameObject());
    scene.Frames(1);
    panels.camera->OnPointerClick();
    panels.pause->OnPointerClick();
    panels.respawn->OnPointerClick();
    EXPECT_FALSE(RaceUI::instance);
}

// Even the pause button, which has no slot in the InputManager, stays without effect when there is
// no InputManager. The click must leave no "PauseResume" in the HUD's list.
TEST_F(MobileControl, WithoutInputManagerNothingIsWired) {
    Panels panels;
    PlayerScene scene = MobileHud(panels, PlayerControl::InputTypes::Mobile, {.inputManager = false, .mobileManager = true});
    scene.Frames(1);
    panels.pause->OnPointerClick();
    EXPECT_EQ(std::count(panels.ui->calls.begin(), panels.ui->calls.end(), "PauseResume"), 0);
}

TEST_F(MobileControl, RespawnButtonRespawnsThePlayerInARace) {
    RaceManagerScene race([](RaceManager& r) { r.totalRacers = 1; });
    // Set on the template because the race creates the player from it; there is no player object
    // to change yet.
    race.playerTemplate->GetComponent<PlayerControl>()->inputType = PlayerControl::InputTypes::Mobile;
    engine::Scene& s = race.world.activeScene();
    s.CreateGameObject("Input Manager").AddComponent<InputManager>();
    engine::GameObject& hud = s.CreateGameObject("Mobile Controls");
    hud.AddComponent<MobileControlManager>();
    engine::GameObject& button = s.CreateGameObject("Respawn", &hud.transform());
    button.AddComponent<UIButton>().buttonAction = Action::Respawn;
    ASSERT_TRUE(race.RunUntilStarted());
    race.RunFor(1);
    Statistics& player = *race.Player();
    // The position is copied before the racer is moved, so the expected place does not depend on
    // anything that happens afterwards.
    const engine::Vec3 node = player.lastPassedNode->transform().position();
    player.transform().SetPosition(node + engine::Vec3{25, 0, 0});
    button.GetComponent<UIButton>()->OnPointerClick();
    // The player must be back at the node, raised by 0.1, from 25 units away. No frame runs
    // between click and check, so the respawn has to move the racer immediately.
    EXPECT_LT(engine::Distance(player.transform().position(), node + engine::Vec3{0, 0.1f, 0}), 1e-3f);
}

}  // namespace
}  // namespace Velrun::test

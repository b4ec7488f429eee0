#pragma once
// A scene for the player-input tests: the InputManager, the player camera, a HUD root
// for on-screen buttons (optionally with a MobileControlManager) and the player's racer
// carrying PlayerControl and the drive components asked for. The HUD is built before
// the racer, so its buttons ramp before the control reads them in a frame. Input comes from a
// ScriptedInput sampled at the start of every frame, with the project's own input
// configuration (content/input.json). Frames are 0.02 s, one physics step each.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/preference_store.h"
#include "game/camera/child_camera_position.h"
#include "game/camera/player_camera.h"
#include "game/control/input_manager.h"
#include "game/control/mobile_control_manager.h"
#include "game/control/player_control.h"
#include "game/control/ui_button.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun::test {

inline constexpr float kFrame = 0.02f;  // s

// Input and preferences are process-wide: every test starts and ends with them reset.
struct ControlTest : ::testing::Test {
    void SetUp() override {
        engine::Input::Reset();
        engine::SetCurrentPrefs(engine::PreferenceStore::OpenInMemory());
    }
    void TearDown() override { engine::Input::Reset(); }
};

class PlayerScene {
public:
    struct Options {
        bool inputManager = true;
        bool camera = true;
        bool hud = false;
        bool mobileManager = false;  // on the HUD root
        bool bike = true;
        bool car = false;
        bool packageCar = false;
    };

    // buildHud adds the HUD's buttons, configure sets up the PlayerControl; both run
    // before anything in the scene wakes.
    PlayerScene(Options options, const std::function<void(PlayerControl&)>& configure,
                const std::function<void(PlayerScene&)>& buildHud = {}) {
        world.time.fixedDeltaTime = kFrame;
        world.AddFrameStartHook(&engine::Input::BeginFrame);
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        if (options.inputManager) inputManager = &s.CreateGameObject("Input Manager").AddComponent<InputManager>();
        if (options.camera) camera = &s.CreateGameObject("Player Camera").AddComponent<PlayerCamera>();
        if (options.hud || options.mobileManager) hud = &s.CreateGameObject("Mobile Controls");
        if (options.mobileManager) mobile = &hud->AddComponent<MobileControlManager>();
        if (buildHud) buildHud(*this);
        racer = &s.CreateGameObject("Player");
        racer->tag = "Player";
        s.CreateGameObject("Viewpoint", &racer->transform()).AddComponent<ChildCameraPosition>();  // the camera button's first stop
        if (options.bike) bike = &racer->AddComponent<Motorbike_Controller>();
        if (options.car) car = &racer->AddComponent<Car_Controller>();
        if (options.packageCar) packageCar = &racer->AddComponent<VehiclePhysicsCar>();
        control = &racer->AddComponent<PlayerControl>();
        control->inputType = PlayerControl::InputTypes::Desktop;
        control->autoDetect = false;
        if (configure) configure(*control);
        s.EndBatch();
    }
    explicit PlayerScene(Options options) : PlayerScene(options, {}) {}
    explicit PlayerScene(const std::function<void(PlayerControl&)>& configure = {}) : PlayerScene(Options{}, configure) {}

    // A button under parent (the HUD root when null).
    UIButton& AddButton(UIButton::ButtonAction action, engine::GameObject* parent = nullptr) {
        engine::GameObject& parentObject = parent ? *parent : *hud;
        engine::GameObject& go = world.activeScene().CreateGameObject(std::string(engine::EnumName(action)), &parentObject.transform());
        UIButton& button = go.AddComponent<UIButton>();
        button.buttonAction = action;
        return button;
    }
    // A button registered in the InputManager's mobile table.
    UIButton& Register(engine::Handle<UIButton> MobileInput::*slot, UIButton::ButtonAction action) {
        UIButton& button = AddButton(action);
        inputManager->mobileInput.*slot = button;
        return button;
    }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Tick(kFrame);
    }

    engine::World world;
    engine::ScriptedInput script;
    InputManager* inputManager = nullptr;
    PlayerCamera* camera = nullptr;
    engine::GameObject* hud = nullptr;
    MobileControlManager* mobile = nullptr;
    engine::GameObject* racer = nullptr;
    Motorbike_Controller* bike = nullptr;
    Car_Controller* car = nullptr;
    VehiclePhysicsCar* packageCar = nullptr;
    PlayerControl* control = nullptr;
};

}  // namespace Velrun::test

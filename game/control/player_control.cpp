/*
 * Turns the player's raw device readings into one set of drive values each frame and hands them to
 * the vehicle. Update picks one reader by inputType and inputController; the reader passes
 * throttle, brake, steering, handbrake and nitro to Drive, which either drops them or forwards
 * them to SendInputs. Camera, pause and respawn actions go straight from the desktop readers to
 * their targets without passing Drive. Awake must have filled the vehicle handles and Start the
 * camera handle before the readers can reach them, and a null handle just skips its part.
 */
#include "game/control/player_control.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/prefs/preference_store.h"
#include "game/camera/player_camera.h"
#include "game/control/input_manager.h"
#include "game/control/mobile_control_manager.h"
#include "game/control/opponent_control.h"
#include "game/race/race_manager.h"
#include "game/race/statistics.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

using engine::Mathf::Clamp;
using engine::Mathf::Clamp01;

// Seconds a respawned player passes through the other racers.
constexpr float kRespawnGhostSeconds = 3;
// Rolling backwards faster than this (m/s) turns the view round by itself.
constexpr float kReverseLookSpeed = -2;
// The controller readings that count as the player picking the controller up, in the
// order they are tested.
constexpr std::string_view kControllerAxes[] = {"LeftAnalogHorizontal", "LeftAnalogVertical", "Triggers",
                                                "RightAnalogHorizontal", "RightAnalogVertical"};

}  // namespace

// packageCar_ is left out: it is not content data, and Awake looks it up on the object itself.
void PlayerControl::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "inputType", inputType);
    engine::Field(v, "car_controller", car_controller);
    engine::Field(v, "bike_controller", bike_controller);
    engine::Field(v, "inputController", inputController);
    engine::Field(v, "autoDetect", autoDetect);
    engine::Field(v, "mobileSteerType", mobileSteerType);
    engine::Field(v, "autoAcceleration", autoAcceleration);
    engine::Field(v, "playerCam", playerCam);
}

// These lookups replace whatever the reflected handles held, so the racer's own components win
// over a stored reference.
void PlayerControl::Awake() {
    bike_controller = GetComponent<Motorbike_Controller>();
    car_controller = GetComponent<Car_Controller>();
    packageCar_ = GetComponent<VehiclePhysicsCar>();
}

void PlayerControl::Start() {
    if (!InputManager::instance) {
        engine::Log::Error("No Input Manager Found! Please Create an Input Manager by going to Window/Velrunworks/RaceComponents");
        SetEnabled(false);
        return;
    }
    playerCam = engine::FindObjectOfType<PlayerCamera>();
    // Only the exact text "True" turns this on; "true" or "1" turns it off, whatever the content
    // had set.
    autoAcceleration = engine::Prefs().GetString("AutoAcceleration") == "True";
    if (inputType != InputTypes::Desktop)
        if (MobileControlManager* mobile = MobileControlManager::instance.Get()) mobile->UpdateControls(*this);
}

void PlayerControl::Update() {
    InputManager* manager = InputManager::instance.Get();
    if (manager == nullptr) return;
    // Runs before the choice below, so the first touch of another device is already read through
    // that device's bindings in the same frame.
    if (autoDetect) AutoDetectController();
    if (inputType != InputTypes::Desktop)
        ReadMobile(manager->mobileInput);
    else if (inputController == InputController::XboxController)
        ReadController(manager->xboxControllerInput);
    else
        ReadKeyboard(manager->keyboardInput);
}

// Update no longer rewrites the look flags once disabled, so a look button held at that moment
// would leave the view turned. The camera handle can still be null here, as when Start disables
// the component before searching for it.
void PlayerControl::OnDisable() {
    if (PlayerCamera* cam = playerCam.Get()) {
        cam->lookBack = false;
        cam->lookLeft = false;
        cam->lookRight = false;
    }
}

// Runs once per frame rather than per physics step: key presses are facts of a frame,
// and a frame with no physics step (short frames, or a paused race) must still see them.
void PlayerControl::AutoDetectController() {
    if (inputController != InputController::XboxController) {
        if (DetectControllerInput()) {
            inputController = InputController::XboxController;
            engine::Log::Info("Switched to Controller input");
        }
        // Still on the keyboard, so there is nothing to switch back from.
        if (inputController == InputController::Keyboard) return;
    }
    // The controller wins when both devices are used in one frame: a key press counts only while
    // the controller is at rest. This also keeps a switch made just above from being undone at
    // once.
    if (!DetectControllerInput() && engine::Input::anyKeyDown()) {
        inputController = InputController::Keyboard;
        engine::Log::Info("Switched to Keyboard input");
    }
}

bool PlayerControl::DetectControllerInput() const {
    for (int button = 0; button < engine::kJoystickButtonCount; ++button)
        if (engine::Input::GetKey(engine::JoystickButtonKey(button))) return true;
    // Either direction counts and no threshold is applied here: a reading of 0.01 is enough.
    for (std::string_view axis : kControllerAxes)
        if (engine::Input::GetAxis(axis) != 0) return true;
    return false;
}

void PlayerControl::ReadKeyboard(const KeyboardInput& keys) {
    using engine::Input;
    // One axis carries both pedals: 0.6 gives throttle 0.6 and brake 0, while -0.6 gives throttle
    // 0 and brake 0.6. With autoAcceleration the throttle stays 1 and only the negative half
    // matters.
    const float vertical = Input::GetAxis(keys.verticalAxis);
    const float throttle = autoAcceleration ? 1 : Clamp01(vertical);
    Drive(throttle, Clamp01(-vertical), Clamp(Input::GetAxis(keys.horizontalAxis), -1, 1), Clamp01(Input::GetAxis(keys.handbrakeAxis)),
          Input::GetKey(keys.nitroKey));

    // LookAround dereferences the camera without a check, so it must stay inside this test.
    if (PlayerCamera* cam = playerCam.Get()) {
        if (Input::GetKeyDown(keys.switchCamera)) cam->SwitchCameras();
        LookAround(Input::GetKey(keys.cameraLookLEFT), Input::GetKey(keys.cameraLookRIGHT), Input::GetKey(keys.cameraLookBACK),
                   Input::GetAxis(keys.orbitXaxis), Input::GetAxis(keys.orbitYaxis));
    }
    if (Input::GetKeyDown(keys.pauseKey)) Pause();
    if (Input::GetKeyDown(keys.respawnKey)) Respawn();
}

void PlayerControl::ReadController(const XboxControllerInput& pad) {
    using engine::Input;
    // Throttle and brake have separate axes here, so both can be above 0 at once; SendInputs
    // settles that in favour of the brake.
    const float throttle = autoAcceleration ? 1 : Clamp01(Input::GetAxis(pad.verticalAxis));
    Drive(throttle, Clamp01(Input::GetAxis(pad.negativeVerticalAxis)), Clamp(Input::GetAxis(pad.horizontalAxis), -1, 1),
          Input::GetButton(pad.handbrakeButton) ? 1.0f : 0.0f, Input::GetButton(pad.nitroButton));

    if (PlayerCamera* cam = playerCam.Get()) {
        if (Input::GetButtonDown(pad.switchCamera)) cam->SwitchCameras();
        LookAround(Input::GetButton(pad.cameraLookLEFT), Input::GetButton(pad.cameraLookRIGHT), Input::GetButton(pad.cameraLookBACK),
                   Input::GetAxis(pad.orbitXaxis), Input::GetAxis(pad.orbitYaxis));
    }
    if (Input::GetButtonDown(pad.pauseButton)) Pause();
    // Once per press, as on the keyboard: a held button would restart the respawn (and
    // its pass-through time) every frame and pin the racer to the node.
    if (Input::GetButtonDown(pad.respawnButton)) Respawn();
}

void PlayerControl::ReadMobile(const MobileInput& buttons) {
    // A button that is not assigned reads as 0, the same as one at rest.
    const auto value = [](const engine::Handle<UIButton>& button) {
        const UIButton* b = button.Get();
        return b ? b->inputValue : 0.0f;
    };
    float steer = 0;
    if (mobileSteerType == MobileSteerType::TouchSteer) {
        // Steering needs both buttons assigned; otherwise it stays centred. The ramped values are
        // subtracted, so right 0.75 and left 0.25 steer 0.5, and both held fully cancel out.
        if (buttons.steerRight && buttons.steerLeft) steer = value(buttons.steerRight) - value(buttons.steerLeft);
    } else {
        // Sideways tilt in g; shaking the device reads beyond 1 g, past full lock.
        steer = Clamp(engine::Input::acceleration().x, -1, 1);
    }
    const float throttle = autoAcceleration ? 1 : value(buttons.accelerate);
    // Nitro follows the press itself rather than the ramped value, so it starts and stops without
    // delay.
    const UIButton* nitro = buttons.nitro.Get();
    Drive(throttle, value(buttons.brake), steer, value(buttons.handBrake), nitro != nullptr && nitro->buttonPressed);
}

void PlayerControl::LookAround(bool lookLeft, bool lookRight, bool lookBackHeld, float orbitX, float orbitY) {
    PlayerCamera& cam = *playerCam;
    cam.lookLeft = lookLeft;
    cam.lookRight = lookRight;
    // Holding both side looks counts as looking back. The speed test works without a button: at -3
    // the view turns round, at -1 it does not.
    cam.lookBack = (lookLeft && lookRight) || lookBackHeld || cam.velocityDir.z <= kReverseLookSpeed;
    cam.orbitX = orbitX;
    cam.orbitY = orbitY;
}

// Returning early leaves the vehicle's inputs untouched instead of zeroing them, since zeros would
// overwrite what the AI wrote. SendInputs has no such test, so a direct call to it writes even
// while the AI drives.
void PlayerControl::Drive(float accel, float brake, float steer, float handbrake, bool nitro) {
    // The AI driver has the vehicle (finished and driving on, knocked out, auto-drive).
    if (const OpponentControl* ai = GetComponent<OpponentControl>(); ai != nullptr && ai->enabled()) return;
    SendInputs(accel, brake, steer, handbrake, nitro);
}

void PlayerControl::SendInputs(float accel, float brake, float steer, float handbrake, bool nitro) {
    // Accel 1 with brake 0.05 sends throttle 0 and brake 0.05, which is how braking overrides
    // automatic acceleration.
    const float throttle = brake > 0 ? 0 : accel;
    // The three targets are tested independently, and each one present is written. The motorbike
    // gets no handbrake value and the package car no nitro.
    if (Motorbike_Controller* bike = bike_controller.Get()) {
        bike->motorInput = throttle;
        bike->brakeInput = brake;
        bike->steerInput = steer;
        bike->usingNitro = nitro;
    }
    if (Car_Controller* car = car_controller.Get()) {
        car->motorInput = throttle;
        car->brakeInput = brake;
        car->steerInput = steer;
        car->handbrakeInput = handbrake;
        car->usingNitro = nitro;
    }
    if (VehiclePhysicsCar* car = packageCar_.Get(); car != nullptr && !car->externalController) {
        car->throttleInput = throttle;
        car->brakeInput = brake;
        car->steerInput = steer;
        car->handbrakeInput = handbrake;
    }
}

void PlayerControl::Respawn() {
    RaceManager* race = RaceManager::instance.Get();
    Statistics* stats = GetComponent<Statistics>();
    if (race == nullptr || stats == nullptr) return;
    // Until the racer has a last passed node there is nowhere to put it, and the request is
    // dropped.
    if (engine::GameObject* node = stats->lastPassedNode.Get()) race->RespawnRacer(*stats, *node, kRespawnGhostSeconds);
}

void PlayerControl::Pause() {
    if (RaceManager* race = RaceManager::instance.Get()) race->PauseRace();
}

}  // namespace Velrun

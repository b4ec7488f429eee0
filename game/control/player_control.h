#pragma once
// PlayerControl: on the player's racer. Every frame it reads the player's devices and
// writes the drive inputs of the racer's vehicle (motorbike, car or package car), and
// turns the race actions (respawn, pause, camera switch, look and orbit) into calls.
//
//   Desktop    keyboard or game controller, whichever was used last (autoDetect)
//   Mobile     on-screen buttons, with touch or tilt steering (MobileControlManager
//              picks which at start)
//   Automatic  the same as Mobile
//
// Lifecycle:
//   Awake      takes the drive components on its own object
//   Start      needs InputManager::instance (else logs and disables itself); finds the
//              player camera, reads "AutoAcceleration", lets the MobileControlManager
//              apply the stored mobile control type
//   Update     controller auto-detection, then the reading of the input type
//   OnDisable  clears the camera's look flags
//
// While an enabled OpponentControl drives the racer (Statistics::AIMode) the drive
// inputs are left to it; the race actions keep working.

#include <array>
#include <string_view>

#include "engine/core/behaviour.h"

namespace Velrun {

class Car_Controller;
class Motorbike_Controller;
class PlayerCamera;
class VehiclePhysicsCar;
struct KeyboardInput;
struct MobileInput;
struct XboxControllerInput;

class PlayerControl : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerControl)
public:
    enum class InputTypes { Desktop = 0, Mobile = 1, Automatic = 2 };
    friend constexpr auto EnumNames(InputTypes) { return std::to_array<std::string_view>({"Desktop", "Mobile", "Automatic"}); }
    enum class InputController { Keyboard = 0, XboxController = 1 };
    friend constexpr auto EnumNames(InputController) { return std::to_array<std::string_view>({"Keyboard", "XboxController"}); }
    enum class MobileSteerType { TiltToSteer = 0, TouchSteer = 1 };
    friend constexpr auto EnumNames(MobileSteerType) { return std::to_array<std::string_view>({"TiltToSteer", "TouchSteer"}); }

    InputTypes inputType = InputTypes::Automatic;
    engine::Handle<Car_Controller> car_controller;         // on this object, found at creation; optional
    engine::Handle<Motorbike_Controller> bike_controller;  // on this object, found at creation; optional
    InputController inputController = InputController::Keyboard;
    bool autoDetect = true;  // switch between keyboard and controller by what the player touches
    MobileSteerType mobileSteerType = MobileSteerType::TiltToSteer;  // set at start by the MobileControlManager
    bool autoAcceleration = false;         // full throttle without a throttle control; read at start
    engine::Handle<PlayerCamera> playerCam;  // the scene's, found at start; optional

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Writes the drive inputs: accel and brake 0..1, steer -1..1, handbrake 0..1 (cars
    // only). Any brake replaces the throttle by 0. The package car takes them only while
    // its own input has it (externalController clear).
    void SendInputs(float accel, float brake, float steer, float handbrake, bool nitro);
    // Puts the racer back on the last route node it passed, passing through others for 3 s;
    // nothing without a race manager.
    void Respawn();
    // A button of the first controller is held or one of its sticks or triggers is off rest.
    bool DetectControllerInput() const;

private:
    void AutoDetectController();
    void ReadKeyboard(const KeyboardInput& keys);
    void ReadController(const XboxControllerInput& pad);
    void ReadMobile(const MobileInput& buttons);
    // The look and orbit controls of both desktop devices; lookBackHeld is the look-back
    // control alone.
    void LookAround(bool lookLeft, bool lookRight, bool lookBackHeld, float orbitX, float orbitY);
    void Drive(float accel, float brake, float steer, float handbrake, bool nitro);
    void Pause();

    engine::Handle<VehiclePhysicsCar> packageCar_;  // on this object, found at creation; optional
};

}  // namespace Velrun

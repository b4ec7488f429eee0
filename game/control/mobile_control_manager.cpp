/*
 * Connects the on-screen buttons below this object to the player's control and shows the panel for
 * the stored steering type. Wiring needs both an InputManager and a PlayerControl, so Start and
 * UpdateControls each try it, and it takes effect once both exist. Held controls go into the
 * InputManager's MobileInput slots, while camera, respawn and pause become click listeners.
 */
#include "game/control/mobile_control_manager.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/camera/player_camera.h"
#include "game/control/input_manager.h"
#include "game/control/player_control.h"
#include "game/control/ui_button.h"
#include "game/ui/race_ui.h"

namespace Velrun {
namespace {

constexpr const char* kTypeKey = "MobileControlType";

void Show(const engine::Handle<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* p = panel.Get()) p->SetActive(shown);
}

}  // namespace

void MobileControlManager::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "playerControl", playerControl);
    engine::Field(v, "touchPanel", touchPanel);
    engine::Field(v, "tiltPanel", tiltPanel);
}

void MobileControlManager::Awake() {
    instance = this;
    // Only a missing key is filled in, so a stored choice survives.
    if (!engine::Prefs().HasKey(kTypeKey)) engine::Prefs().SetString(kTypeKey, "Touch");
}

void MobileControlManager::Start() {
    playerControl = engine::FindObjectOfType<PlayerControl>();
    WireButtons();
}

void MobileControlManager::UpdateControls(PlayerControl& control) {
    // Any other stored text leaves the panels and the steering type as they were; the buttons are
    // still wired.
    const std::string type = engine::Prefs().GetString(kTypeKey);
    if (type == "Touch") {
        Show(touchPanel, true);
        Show(tiltPanel, false);
        control.mobileSteerType = PlayerControl::MobileSteerType::TouchSteer;
    } else if (type == "Tilt") {
        Show(touchPanel, false);
        Show(tiltPanel, true);
        control.mobileSteerType = PlayerControl::MobileSteerType::TiltToSteer;
    }
    // Covers a control that Start did not find; a live one already held is kept.
    if (!playerControl) playerControl = &control;
    WireButtons();
}

void MobileControlManager::WireButtons() {
    // Returning here leaves actionsWired_ false, so a later call can still add the listeners.
    if (!InputManager::instance || !playerControl) return;
    // Filling the slots is plain assignment and may be repeated; listeners add up, so
    // actionsWired_ lets them through once. A second set would make one press of the camera button
    // step two viewpoints.
    RegisterDrivingButtons();
    if (actionsWired_) return;
    actionsWired_ = true;
    WireActionButtons();
}

void MobileControlManager::RegisterDrivingButtons() {
    MobileInput& slots = InputManager::instance->mobileInput;
    std::vector<UIButton*> buttons;
    gameObject().GetComponentsInChildren(buttons);
    // In hierarchy order: a later button of the same action replaces an earlier one.
    for (UIButton* button : buttons) {
        switch (button->buttonAction) {
            case UIButton::ButtonAction::Accelerate: slots.accelerate = button; break;
            case UIButton::ButtonAction::Brake: slots.brake = button; break;
            case UIButton::ButtonAction::Handbrake: slots.handBrake = button; break;
            case UIButton::ButtonAction::SteerLeft: slots.steerLeft = button; break;
            case UIButton::ButtonAction::SteerRight: slots.steerRight = button; break;
            case UIButton::ButtonAction::Nitro: slots.nitro = button; break;
            // Clicks, not held input: WireActionButtons takes these three.
            case UIButton::ButtonAction::SwitchCamera:
            case UIButton::ButtonAction::Respawn:
            case UIButton::ButtonAction::Pause: break;
        }
    }
}

// The camera and the HUD are looked up at the click: the player's camera is found on
// the control's own first frame, which may come after this wiring.
void MobileControlManager::WireActionButtons() {
    std::vector<UIButton*> buttons;
    gameObject().GetComponentsInChildren(buttons);
    for (UIButton* button : buttons) {
        switch (button->buttonAction) {
            case UIButton::ButtonAction::Respawn:
                // The lambda holds its own copy of the handle, not the manager's this, and checks
                // it at the click, so the button does nothing once the control is gone.
                button->AddClickListener([control = playerControl] {
                    if (PlayerControl* c = control.Get()) c->Respawn();
                });
                break;
            case UIButton::ButtonAction::SwitchCamera:
                button->AddClickListener([control = playerControl] {
                    if (PlayerControl* c = control.Get())
                        if (PlayerCamera* cam = c->playerCam.Get()) cam->SwitchCameras();
                });
                break;
            case UIButton::ButtonAction::Pause:
                button->AddClickListener([] {
                    if (RaceUI* ui = RaceUI::instance.Get()) ui->PauseResume();
                });
                break;
            default: break;
        }
    }
}

}  // namespace Velrun

#pragma once
// UIButton: one on-screen button of the touch controls. The UI's pointer events call
// OnPointerDown / OnPointerUp / OnPointerClick; every frame the button's analogue value
// ramps towards 1 while it is held and back to 0 once it is let go, so that a tap on
// the throttle or the steering does not jump straight to full.
//
// Action buttons (respawn, camera, pause) act on their click; the MobileControlManager
// wires what a click does through AddClickListener.

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"

namespace Velrun {

class UIButton : public engine::Behaviour {
    ENGINE_COMPONENT(UIButton)
public:
    enum class ButtonAction {
        Accelerate = 0,
        Brake = 1,
        Handbrake = 2,
        SteerLeft = 3,
        SteerRight = 4,
        Nitro = 5,
        SwitchCamera = 6,
        Respawn = 7,
        Pause = 8,
    };
    friend constexpr auto EnumNames(ButtonAction) {
        return std::to_array<std::string_view>(
            {"Accelerate", "Brake", "Handbrake", "SteerLeft", "SteerRight", "Nitro", "SwitchCamera", "Respawn", "Pause"});
    }

    ButtonAction buttonAction = ButtonAction::Accelerate;
    float inputValue = 0;           // 0..1, ramped
    float inputSensitivity = 1.5f;  // ramp speed, units per second (1.5: full after about 0.67 s)
    bool buttonPressed = false;     // a finger is on the button

    void Reflect(engine::FieldVisitor& v) override;

    void OnPointerDown() { buttonPressed = true; }
    void OnPointerUp() { buttonPressed = false; }
    // Runs the click listeners, in the order they were added.
    void OnPointerClick();
    void AddClickListener(std::function<void()> listener);

    void Update() override;
    // A button hidden under a finger never sees the finger lift: it lets go instead of
    // coming back held.
    void OnDisable() override;

private:
    // Bound to objects of this scene: a template copy starts without them.
    engine::RuntimeOnly<std::vector<std::function<void()>>> clickListeners_;
};

}  // namespace Velrun

/*
 * Turns a held flag into a gradual analogue value, and keeps clicks apart as a list of callbacks
 * that the ramp never touches.
 */
#include "game/control/ui_button.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace Velrun {

void UIButton::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "buttonAction", buttonAction);
    engine::Field(v, "inputValue", inputValue);
    engine::Field(v, "inputSensitivity", inputSensitivity);
    engine::Field(v, "buttonPressed", buttonPressed);
}

void UIButton::OnPointerClick() {
    for (const auto& listener : *clickListeners_) listener();
}

void UIButton::AddClickListener(std::function<void()> listener) { clickListeners_->push_back(std::move(listener)); }

void UIButton::Update() {
    // At sensitivity 1.5 a 0.02 s frame moves the value by 0.03, at the same rate up and down.
    const float step = engine::Time::deltaTime() * inputSensitivity;
    inputValue = engine::Mathf::Clamp01(inputValue + (buttonPressed ? step : -step));
}

void UIButton::OnDisable() {
    buttonPressed = false;
    inputValue = 0;
}

}  // namespace Velrun

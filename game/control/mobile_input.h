#pragma once
// MobileInput: the on-screen driving buttons. Set in the scene, or registered by the
// MobileControlManager from the HUD's buttons; an empty slot reads as not pressed.

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "game/control/ui_button.h"

namespace Velrun {

struct MobileInput {
    engine::Handle<UIButton> accelerate;
    engine::Handle<UIButton> brake;
    engine::Handle<UIButton> handBrake;
    engine::Handle<UIButton> nitro;
    engine::Handle<UIButton> steerRight;
    engine::Handle<UIButton> steerLeft;

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "accelerate", accelerate);
        engine::Field(v, "brake", brake);
        engine::Field(v, "handBrake", handBrake);
        engine::Field(v, "nitro", nitro);
        engine::Field(v, "steerRight", steerRight);
        engine::Field(v, "steerLeft", steerLeft);
    }
};

}  // namespace Velrun

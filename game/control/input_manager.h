#pragma once
// InputManager: the scene's binding tables of the player's controls (keyboard, game
// controller, on-screen buttons). PlayerControl reads through InputManager::instance;
// a race scene without one cannot be driven by the player.

#include "engine/core/behaviour.h"
#include "game/control/keyboard_input.h"
#include "game/control/mobile_input.h"
#include "game/control/xbox_controller_input.h"

namespace Velrun {

class InputManager : public engine::Behaviour {
    ENGINE_COMPONENT(InputManager)
public:
    // The last one created; absent once it is gone.
    static inline engine::Handle<InputManager> instance;

    KeyboardInput keyboardInput;
    XboxControllerInput xboxControllerInput;
    MobileInput mobileInput;
    bool dontDestroyOnLoad = false;  // keep this object (a root) across scene loads

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "keyboardInput", keyboardInput);
        engine::Field(v, "xboxControllerInput", xboxControllerInput);
        engine::Field(v, "mobileInput", mobileInput);
        engine::Field(v, "dontDestroyOnLoad", dontDestroyOnLoad);
    }

    void Awake() override;
};

}  // namespace Velrun

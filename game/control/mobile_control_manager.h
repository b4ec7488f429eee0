#pragma once
// MobileControlManager: on the race HUD's root of the on-screen controls. Registers the
// driving buttons among its descendants with the InputManager, wires the action buttons
// (respawn, camera, pause) and shows the touch-steering or the tilt-steering panel as
// the preference "MobileControlType" ("Touch" or "Tilt") says.
//
// Lifecycle:
//   Awake  publishes instance; stores "Touch" when the preference is absent
//   Start  finds the scene's PlayerControl and wires the buttons
// UpdateControls (called by PlayerControl on its first frame) applies the stored type
// and then registers the buttons again, so that those of the panel now shown win; it
// also wires the buttons when the player's racer appeared after this manager's first
// frame (the race spawns it on its own first frame).

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace Velrun {

class PlayerControl;

class MobileControlManager : public engine::Behaviour {
    ENGINE_COMPONENT(MobileControlManager)
public:
    static inline engine::Handle<MobileControlManager> instance;

    engine::Handle<PlayerControl> playerControl;  // the scene's, found at start
    engine::Handle<engine::GameObject> touchPanel;  // buttons for touch steering; optional
    engine::Handle<engine::GameObject> tiltPanel;   // buttons for tilt steering; optional

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;

    // "Touch": touch panel shown, tilt panel hidden, control steers by buttons. "Tilt":
    // the other way round, control steers by tilt. Any other value changes nothing.
    void UpdateControls(PlayerControl& control);

private:
    // Registers the driving buttons and, the first time, wires the action buttons; needs
    // an InputManager and the player's control.
    void WireButtons();
    void RegisterDrivingButtons();
    void WireActionButtons();

    bool actionsWired_ = false;
};

}  // namespace Velrun

/*
 * Adds the subsystem's component types to the engine's registry, one call per type, all from a
 * single function; a new component type of this subsystem needs its own line here.
 */
#include "game/control/register_control_components.h"

#include "engine/content/component_registry.h"
#include "game/control/input_manager.h"
#include "game/control/mobile_control_manager.h"
#include "game/control/opponent_control.h"
#include "game/control/player_control.h"
#include "game/control/ui_button.h"

namespace Velrun {

void RegisterControlComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<InputManager>();
    ComponentRegistry::Register<PlayerControl>();
    ComponentRegistry::Register<UIButton>();
    ComponentRegistry::Register<MobileControlManager>();
    ComponentRegistry::Register<OpponentControl>();
}

}  // namespace Velrun

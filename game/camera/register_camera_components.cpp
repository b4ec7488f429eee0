/*
 * Enters the three camera component types in the engine's ComponentRegistry; a new camera
 * component needs its own line here before content files can name it.
 */
#include "game/camera/register_camera_components.h"

#include "engine/content/component_registry.h"
#include "game/camera/camera_manager.h"
#include "game/camera/child_camera_position.h"
#include "game/camera/player_camera.h"

namespace Velrun {

void RegisterCameraComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CameraManager>();
    ComponentRegistry::Register<PlayerCamera>();
    ComponentRegistry::Register<ChildCameraPosition>();
}

}  // namespace Velrun

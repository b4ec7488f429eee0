/*
 * Publishes the newest input manager as the shared instance and, if asked, keeps its object across
 * scene loads.
 */
#include "game/control/input_manager.h"

#include "engine/core/world.h"

namespace Velrun {

void InputManager::Awake() {
    instance = this;
    if (!dontDestroyOnLoad) return;
    if (engine::World* world = engine::World::Current()) world->DontDestroyOnLoad(gameObject());
}

}  // namespace Velrun

// Kept apart from the registry so that modules adding their types touch only this list.

#include "engine/content/component_registry.h"

namespace engine {

void RegisterEngineComponents() {
    // engine/physics, engine/render, engine/audio, engine/ui: one line per type, e.g.
    //     ComponentRegistry::Register<Rigidbody>();
}

}  // namespace engine

// Kept apart from the registry so that modules adding their types touch only this list.

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/content/component_registry.h"
#include "engine/render/particle_system.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
    ComponentRegistry::Register<ParticleSystem>();
}

}  // namespace engine

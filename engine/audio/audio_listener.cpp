/*
 * Keeps the registry's listener list in step with this component's enabled state, and makes sure
 * its scene has the service that sends the ear's pose each frame.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_registry.h"
#include "engine/audio/audio_scene_service.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

AudioListener::~AudioListener() { AudioRegistry::RemoveListener(*this); }

void AudioListener::OnEnable() {
    AudioRegistry::AddListener(*this);
    gameObject().scene().Service<AudioSceneService>();
}

void AudioListener::OnDisable() { AudioRegistry::RemoveListener(*this); }

}  // namespace engine

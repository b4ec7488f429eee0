#include "engine/audio/audio_scene_service.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_registry.h"
#include "engine/audio/audio_source.h"

namespace engine {

void AudioSceneService::FrameEnd() {
    AudioBackend& backend = Audio::Backend();
    ListenerParams listener;
    if (const AudioListener* ear = AudioRegistry::ActiveListener()) {
        listener.position = ear->transform().position();
        listener.rotation = ear->transform().rotation();
    }
    listener.volume = AudioListener::volume;
    listener.paused = AudioListener::pause;
    backend.SetListener(listener);

    const std::vector<AudioSource*>& sources = AudioRegistry::Sources();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        AudioSource& source = *sources[i];
        Scene& home = source.gameObject().scene();
        if (&home != &scene_) {
            // A source moved to a scene without a service (kept across scene loads) is
            // served here this once, and by its own scene's service from the next frame.
            if (home.FindService<AudioSceneService>() != nullptr) continue;
            home.Service<AudioSceneService>();
        }
        source.FrameUpdate(backend);
    }
}

}  // namespace engine

/*
 * Holds the process-wide lists of sources and listeners as raw, non-owning pointers, so each
 * object must remove itself before it dies. The scene services walk the sources each frame, and
 * the last listener in its list is the ear.
 */
#include "engine/audio/audio_registry.h"

#include <algorithm>

#include "engine/audio/audio_source.h"

namespace engine {
namespace {

struct Lists {
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
};

Lists& L() {
    static Lists lists;
    return lists;
}

}  // namespace

void AudioRegistry::AddSource(AudioSource& source) {
    auto& s = L().sources;
    if (std::find(s.begin(), s.end(), &source) == s.end()) s.push_back(&source);
}

void AudioRegistry::RemoveSource(AudioSource& source) { std::erase(L().sources, &source); }

const std::vector<AudioSource*>& AudioRegistry::Sources() { return L().sources; }

void AudioRegistry::AddListener(AudioListener& listener) {
    // Removing first moves a listener that is already listed to the back, making it the ear again
    // without a duplicate entry.
    RemoveListener(listener);
    L().listeners.push_back(&listener);
}

void AudioRegistry::RemoveListener(AudioListener& listener) { std::erase(L().listeners, &listener); }

AudioListener* AudioRegistry::ActiveListener() { return L().listeners.empty() ? nullptr : L().listeners.back(); }

void AudioRegistry::ForgetVoices() {
    for (AudioSource* s : L().sources) s->ForgetVoices();
}

}  // namespace engine

#pragma once
// Internal to engine/audio: the live audio sources and listeners of every scene, in the
// order they went live. A source or listener is listed from the moment it can be heard
// (enabled on an active object of a running scene) until it is disabled or destroyed.

#include <vector>

namespace engine {

class AudioListener;
class AudioSource;

class AudioRegistry {
public:
    static void AddSource(AudioSource& source);
    static void RemoveSource(AudioSource& source);
    static const std::vector<AudioSource*>& Sources();

    static void AddListener(AudioListener& listener);
    static void RemoveListener(AudioListener& listener);
    // The ear: the listener enabled most recently, or null.
    static AudioListener* ActiveListener();

    // The back end is being replaced: every source lets go of its voices.
    static void ForgetVoices();
};

}  // namespace engine

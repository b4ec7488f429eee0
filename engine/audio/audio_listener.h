#pragma once
// AudioListener: the ear. Its transform is where 3D sounds are heard from and which way
// is left and right. One is heard at a time: the one enabled most recently (a scene
// should hold exactly one). Without any listener the ear stays at the world origin.

#include "engine/core/component.h"

namespace engine {

class AudioListener final : public Component {
    ENGINE_COMPONENT(AudioListener)
public:
    // Class-wide, surviving scene loads: the volume of all sound in the game (0..1), and
    // a pause that holds every playing sound where it is until cleared (isPlaying stays
    // true meanwhile, so nothing that waits for a sound to end moves on).
    static inline float volume = 1;
    static inline bool pause = false;

    AudioListener() = default;
    AudioListener(const AudioListener& other) : Component(other) {}
    ~AudioListener() override;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

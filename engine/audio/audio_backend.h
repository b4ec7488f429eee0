#pragma once
// AudioBackend: the narrow server the audio components talk to. A voice plays one clip
// at a time; the components own their voices and push their parameters once per frame.
// Back ends: OpenAL (a sound card, or a loopback device that tests render by hand) and
// null, which plays nothing but keeps every voice's play state and clip time.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/math/types.h"

namespace engine {

class AudioClip;

using VoiceId = uint32_t;  // 0 = none

// OpenAL rejects a pitch of zero or less; every back end plays such a pitch as this.
inline constexpr float kMinimumPitch = 0.01f;

struct VoiceParams {
    Vec3 position{0, 0, 0};  // world, m
    float volume = 1;        // gain 0..1, already 0 when muted
    float pitch = 1;         // playback-rate factor: 2 plays an octave higher and twice as fast
    // 0 = plain 2D (no panning, no distance attenuation); above 0 the voice is placed in
    // the world and the distance attenuation is scaled by the blend.
    float spatialBlend = 0;
    float minDistance = 1;    // m; full volume inside, volume ∝ minDistance / distance beyond
    float maxDistance = 500;  // m; attenuation stops growing beyond
    bool loop = false;
};

struct ListenerParams {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float volume = 1;     // gain applied to everything, 0..1
    bool paused = false;  // every voice holds its place while set
};

struct VoiceStatus {
    bool active = false;  // started and not yet ended or stopped (a paused voice is active)
    float time = 0;       // position in the clip, s; 0 when not active
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string_view name() const = 0;

    // 0 when no voice can be had (the sound is then dropped).
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    // Starts the clip from a position in seconds, unpaused; a null clip stops the voice.
    virtual void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float fromSeconds) = 0;
    // Ends playback and rewinds.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual void Seek(VoiceId voice, float seconds) = 0;
    // Once per frame per voice, after the frame's game code, and before every Play.
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    // Whether Update reads VoiceParams::position. A back end that plays nothing need not
    // be told where its voices are (working a moved source's world position out each
    // frame is most of what a silent frame costs).
    virtual bool placesVoices() const { return true; }
    virtual VoiceStatus Status(VoiceId voice) const = 0;
    virtual void SetListener(const ListenerParams& listener) = 0;
};

}  // namespace engine

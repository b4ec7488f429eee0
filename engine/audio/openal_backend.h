#pragma once
// Internal to engine/audio: the OpenAL Soft back end, on a sound card or on a loopback
// device (ALC_SOFT_loopback) whose output is rendered on request, faster than real
// time and identical on every run; tests listen through the latter.
//
// OpenAL is right-handed with -Z forward; the world is left-handed with +Z forward, so
// positions and orientations cross over with Z negated.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class OpenAlBackend final : public AudioBackend {
public:
    // The named output device, or the system default for an empty name; null when it
    // cannot be opened.
    static std::unique_ptr<OpenAlBackend> OpenDevice(std::string_view deviceName);
    // A loopback device mixing to interleaved float stereo at the given rate, without
    // HRTF or output limiter so that levels stay exact; null when OpenAL lacks it.
    static std::unique_ptr<OpenAlBackend> OpenLoopback(int frequency);
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    std::string_view name() const override { return render_ != nullptr ? "loopback" : "openal"; }
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float fromSeconds) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void Seek(VoiceId voice, float seconds) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    VoiceStatus Status(VoiceId voice) const override;
    void SetListener(const ListenerParams& listener) override;

    // Loopback devices only: mixes the next frames into the buffer (two floats a frame).
    void Render(std::span<float> interleavedStereo);

private:
    OpenAlBackend(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render);

    struct Voice {
        ALuint source = 0;  // 0 = free slot
        std::shared_ptr<const AudioClip> clip;  // the clip whose buffer is attached
        bool paused = false;
    };
    // One uploaded buffer per clip, dropped once the clip is gone (a clip attached to a
    // voice is kept alive by that voice, so a dropped buffer is never in use).
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer;
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
    // Pauses or resumes the source as its own and the listener's pause say.
    void ApplyPause(const Voice& v) const;

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;  // null on a sound card
    std::vector<Voice> voices_;      // slot i holds voice i + 1
    std::vector<Buffer> buffers_;
    bool listenerPaused_ = false;
    bool warnedOutOfSources_ = false;
};

}  // namespace engine

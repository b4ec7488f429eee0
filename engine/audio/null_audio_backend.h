#pragma once
// NullAudioBackend: plays nothing, but runs every voice on the scaled game clock
// (Time::timeAsDouble) so that play state, clip time and the end of non-looping clips
// behave as with a sound card: at time scale 0 every clip holds still. The headless
// game and most tests use it.

#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float fromSeconds) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void Seek(VoiceId voice, float seconds) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    bool placesVoices() const override { return false; }
    VoiceStatus Status(VoiceId voice) const override;
    void SetListener(const ListenerParams& listener) override;

private:
    struct Voice {
        bool used = false;
        std::shared_ptr<const AudioClip> clip;  // set while active
        double time = 0;   // s into the clip
        double clock = 0;  // game time the voice was last brought up to, s
        float pitch = 1;
        bool loop = false;
        bool paused = false;
    };
    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    // Runs the voice's clip on to the current game time.
    void Advance(Voice& v);

    std::vector<Voice> voices_;  // slot i holds voice i + 1
    bool listenerPaused_ = false;
};

}  // namespace engine

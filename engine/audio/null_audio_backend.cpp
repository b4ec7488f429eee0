/*
 * Simulates playback by arithmetic: a voice keeps its position in the clip and the game time it
 * was last brought up to, and Advance adds the time gone by since, scaled by pitch. Seeking,
 * pausing, changing parameters and switching the listener's pause call Advance first, so that this
 * time is counted under the old settings. Status does not advance anything; it reports the
 * position that the last such call left.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/time.h"

namespace engine {

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) {
    if (voice == 0 || voice > voices_.size() || !voices_[voice - 1].used) return nullptr;
    return &voices_[voice - 1];
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) const {
    return const_cast<NullAudioBackend*>(this)->Find(voice);
}

void NullAudioBackend::Advance(Voice& v) {
    const double now = Time::timeAsDouble();
    // A new World starts its clock again from zero.
    const double elapsed = std::max(now - v.clock, 0.0);
    // The clock moves on even when the voice is held or empty, so time spent paused is not added
    // to the clip position later.
    v.clock = now;
    if (v.clip == nullptr || v.paused || listenerPaused_) return;
    v.time += elapsed * std::max(v.pitch, kMinimumPitch);
    const double length = v.clip->length();
    if (v.time < length) return;
    if (v.loop) {
        // Keeps the overshoot instead of restarting at zero: a 2 s looping clip at 1.5 s that runs
        // 3 s more reaches 4.5 s and wraps to 0.5 s.
        v.time = std::fmod(v.time, length);
    } else {
        v.clip.reset();
        v.time = 0;
    }
}

VoiceId NullAudioBackend::CreateVoice() {
    auto freeSlot = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.used; });
    // Growing the vector can move every voice, so a pointer from Find must not be held across this
    // call.
    if (freeSlot == voices_.end()) freeSlot = voices_.insert(voices_.end(), Voice{});
    *freeSlot = Voice{};
    freeSlot->used = true;
    return static_cast<VoiceId>(freeSlot - voices_.begin() + 1);
}

void NullAudioBackend::DestroyVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) *v = Voice{};
}

void NullAudioBackend::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float fromSeconds) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    if (clip == nullptr || clip->samples() == 0) {
        Stop(voice);
        return;
    }
    v->time = std::clamp(static_cast<double>(fromSeconds), 0.0, static_cast<double>(clip->length()));
    v->clip = std::move(clip);
    // Counts from now on; an older clock would add the time before this call to the new clip.
    v->clock = Time::timeAsDouble();
    v->paused = false;
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->clip.reset();
        v->time = 0;
        v->paused = false;
    }
}

void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = Find(voice)) {
        Advance(*v);
        v->paused = paused;
    }
}

void NullAudioBackend::Seek(VoiceId voice, float seconds) {
    if (Voice* v = Find(voice); v != nullptr && v->clip != nullptr) {
        Advance(*v);
        if (v->clip != nullptr) v->time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(v->clip->length()));
    }
}

void NullAudioBackend::Update(VoiceId voice, const VoiceParams& params) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Advance(*v);
    v->pitch = params.pitch;
    v->loop = params.loop;
}

VoiceStatus NullAudioBackend::Status(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (v == nullptr || v->clip == nullptr) return {};
    return {true, static_cast<float>(v->time)};
}

void NullAudioBackend::SetListener(const ListenerParams& listener) {
    if (listener.paused == listenerPaused_) return;
    for (Voice& v : voices_)
        if (v.used) Advance(v);
    listenerPaused_ = listener.paused;
}

}  // namespace engine

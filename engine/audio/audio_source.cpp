/*
 * Turns play requests into calls on back end voices: one main voice for the clip and a pool of
 * voices for one-shots. The first request lists the source in the registry, which brings it a
 * FrameUpdate each frame to push current parameters, notice a changed clip and remove finished
 * temporary objects. Whether something sounds is asked of the back end; only the pause flag, the
 * started clip and the pending start time are kept here. Disabling or destroying the source gives
 * everything back.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/audio/audio_registry.h"
#include "engine/audio/audio_scene_service.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

AudioSource::~AudioSource() { ReleaseVoices(); }

void AudioSource::Reflect(FieldVisitor& v) {
    Field(v, "clip", clip);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "loop", loop);
    Field(v, "mute", mute);
    Field(v, "volume", volume);
    Field(v, "pitch", pitch);
    Field(v, "spatialBlend", spatialBlend);
    Field(v, "minDistance", minDistance);
    Field(v, "maxDistance", maxDistance);
}

bool AudioSource::CanPlay() const {
    if (isActiveAndEnabled() && gameObject().scene().running()) return true;
    Log::Warning("AudioSource on '" + name() + "' cannot play while it is disabled, its object inactive or its scene not running");
    return false;
}

bool AudioSource::EnsureVoice() {
    Playback& p = *playback_;
    // Listing comes before the voice request, so a source that gets no voice still receives frame
    // updates, and a temporary object is still removed.
    if (!p.listed) {
        AudioRegistry::AddSource(*this);
        gameObject().scene().Service<AudioSceneService>();
        p.listed = true;
    }
    if (p.voice == 0) p.voice = Audio::Backend().CreateVoice();
    return p.voice != 0;
}

VoiceParams AudioSource::Params(float volumeScale, const AudioBackend& backend) const {
    VoiceParams params;
    if (backend.placesVoices()) params.position = transform().position();
    // The product is clamped, not the factors: volume 0.8 with scale 1.5 gives 1.2 and plays at 1,
    // while volume 2 with scale 0.25 plays at 0.5.
    params.volume = mute ? 0.0f : std::clamp(volume * volumeScale, 0.0f, 1.0f);
    params.pitch = std::max(pitch, kMinimumPitch);
    params.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    params.minDistance = minDistance;
    params.maxDistance = maxDistance;
    params.loop = loop;
    return params;
}

bool AudioSource::MainVoiceActive() const {
    const Playback& p = *playback_;
    // Comparing with the current clip makes a voice still playing a replaced clip count as
    // inactive at once, before FrameUpdate stops it. The null test keeps a source without a clip
    // from matching a voice that was never started.
    return p.voice != 0 && p.started != nullptr && p.started == clip.get() && Audio::Backend().Status(p.voice).active;
}

void AudioSource::Play() {
    if (!CanPlay() || !EnsureVoice()) return;
    Playback& p = *playback_;
    AudioBackend& backend = Audio::Backend();
    // Resumes only if the current clip is the one held; a paused source whose clip was swapped or
    // has ended starts afresh below.
    if (p.paused && MainVoiceActive()) {
        UnPause();
        return;
    }
    // Also releases held one-shots, which would otherwise stay paused with the flag cleared.
    SetAllPaused(false);
    // Parameters go first so that the voice starts with the right volume, place and looping
    // instead of waiting for the frame's end.
    backend.Update(p.voice, Params(1, backend));
    backend.Play(p.voice, clip.asset, p.startTime);
    p.started = clip.get();
    // A start time set while stopped serves one Play; the next starts from 0.
    p.startTime = 0;
}

void AudioSource::Stop() {
    Playback& p = *playback_;
    AudioBackend& backend = Audio::Backend();
    if (p.voice != 0) backend.Stop(p.voice);
    // The one-shot voices stay in the pool, ready for reuse.
    for (const OneShot& s : p.oneShots) backend.Stop(s.voice);
    p.started = nullptr;
    p.paused = false;
    p.startTime = 0;
}

void AudioSource::SetAllPaused(bool paused) {
    Playback& p = *playback_;
    AudioBackend& backend = Audio::Backend();
    p.paused = paused;
    if (p.voice != 0) backend.SetPaused(p.voice, paused);
    for (const OneShot& s : p.oneShots) backend.SetPaused(s.voice, paused);
}

void AudioSource::Pause() { SetAllPaused(true); }

void AudioSource::UnPause() {
    if (playback_->paused) SetAllPaused(false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (oneShot == nullptr || !CanPlay() || !EnsureVoice()) return;
    Playback& p = *playback_;
    AudioBackend& backend = Audio::Backend();
    // A paused voice still counts as active, so a held one-shot is never overwritten. The pool
    // grows only to the largest overlap: three shots at once make three voices, and a later one
    // reuses whichever has ended.
    auto slot = std::find_if(p.oneShots.begin(), p.oneShots.end(), [&](const OneShot& s) { return !backend.Status(s.voice).active; });
    if (slot == p.oneShots.end()) {
        const VoiceId voice = backend.CreateVoice();
        if (voice == 0) return;
        slot = p.oneShots.insert(p.oneShots.end(), OneShot{voice, volumeScale});
    }
    // Kept because FrameUpdate works the volume out again each frame and needs this shot's own
    // scale.
    slot->volumeScale = volumeScale;
    VoiceParams params = Params(volumeScale, backend);
    // A one-shot on a looping source would otherwise never end or free its voice.
    params.loop = false;
    backend.Update(slot->voice, params);
    backend.Play(slot->voice, std::move(oneShot), 0);
    // A paused source holds everything it plays, this one-shot included, until UnPause.
    if (p.paused) backend.SetPaused(slot->voice, true);
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> oneShot, Vec3 position, float volume) {
    World* world = World::Current();
    if (oneShot == nullptr || world == nullptr) return nullptr;
    GameObject& go = world->activeScene().CreateGameObject("One shot audio");
    go.transform().SetPosition(position);
    // Set up while inactive, so that activation plays it once with every setting in place.
    go.SetActive(false);
    auto& source = go.AddComponent<AudioSource>();
    source.clip.asset = std::move(oneShot);
    source.spatialBlend = 1;
    source.volume = volume;
    // Must be set before activation starts the sound; FrameUpdate reads it to remove the object.
    source.playback_->destroyWhenDone = true;
    go.SetActive(true);
    return &source;
}

bool AudioSource::Sounding() const {
    const Playback& p = *playback_;
    if (MainVoiceActive()) return true;
    const AudioBackend& backend = Audio::Backend();
    return std::any_of(p.oneShots.begin(), p.oneShots.end(), [&](const OneShot& s) { return backend.Status(s.voice).active; });
}

bool AudioSource::isPlaying() const { return !playback_->paused && Sounding(); }

float AudioSource::time() const {
    const Playback& p = *playback_;
    return MainVoiceActive() ? Audio::Backend().Status(p.voice).time : p.startTime;
}

void AudioSource::SetTime(float seconds) {
    Playback& p = *playback_;
    // A live voice is moved directly; otherwise the time is stored for the next Play, with
    // negative values raised to 0.
    if (MainVoiceActive()) Audio::Backend().Seek(p.voice, seconds);
    else p.startTime = std::max(seconds, 0.0f);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { ReleaseVoices(); }

void AudioSource::FrameUpdate(AudioBackend& backend) {
    Playback& p = *playback_;
    if (p.voice != 0) {
        // Another clip was assigned: the old one stops, as if the source had been stopped.
        if (p.started != nullptr && p.started != clip.get()) {
            backend.Stop(p.voice);
            // One-shots play on through the swap, and a paused source stays paused until Play,
            // Stop or UnPause.
            p.started = nullptr;
        }
        backend.Update(p.voice, Params(1, backend));
    }
    for (const OneShot& s : p.oneShots) {
        VoiceParams params = Params(s.volumeScale, backend);
        params.loop = false;
        backend.Update(s.voice, params);
    }
    // Sounding ignores the pause flag, so a paused temporary object is kept until its sound has
    // really ended.
    if (p.destroyWhenDone && !Sounding()) gameObject().scene().Destroy(gameObject());
}

void AudioSource::ReleaseVoices() {
    Playback& p = *playback_;
    // Voices are created only after listing, so an unlisted source has none to return. This also
    // makes the destructor's call harmless after OnDisable.
    if (!p.listed) return;
    AudioBackend& backend = Audio::Backend();
    if (p.voice != 0) backend.DestroyVoice(p.voice);
    for (const OneShot& s : p.oneShots) backend.DestroyVoice(s.voice);
    AudioRegistry::RemoveSource(*this);
    // Carried over the reset so that a temporary object disabled and enabled again is still
    // removed when its clip ends.
    const bool destroyWhenDone = p.destroyWhenDone;
    p = Playback{};
    p.destroyWhenDone = destroyWhenDone;
}

// Drops the ids without destroying the voices, since the back end that owns them is about to go.
// The source stays listed and keeps its start time; its next Play asks the new back end for a
// voice.
void AudioSource::ForgetVoices() {
    Playback& p = *playback_;
    p.voice = 0;
    p.oneShots.clear();
    p.started = nullptr;
    p.paused = false;
}

}  // namespace engine

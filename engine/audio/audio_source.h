#pragma once
// AudioSource: plays clips from its object's position. One clip at a time through
// Play/Stop/Pause, plus any number of overlapping one-shots. Play state and the clip
// time come from the audio back end (see audio.h); the parameters reach it once per
// frame after LateUpdate. Disabling the source or deactivating its object stops it.
// Only mono clips are placed in 3D; stereo clips always play as they are.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

class AudioSource final : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    AssetRef<AudioClip> clip;  // what Play plays; assigning another clip stops the current one
    bool playOnAwake = true;   // play the clip whenever the source becomes live
    bool loop = false;
    bool mute = false;         // silent, but time runs on
    float volume = 1;          // 0..1
    float pitch = 1;           // playback rate: 2 = an octave up and twice as fast; at least 0.01
    // 0 = 2D (no panning or distance), 1 = fully 3D; in between the sound is placed in
    // 3D with its distance attenuation scaled down by the blend.
    float spatialBlend = 0;
    float minDistance = 1;     // m; full volume inside, falling as minDistance / distance beyond
    float maxDistance = 500;   // m; no further attenuation beyond

    AudioSource() = default;
    AudioSource(const AudioSource& other) = default;
    ~AudioSource() override;

    void Reflect(FieldVisitor& v) override;

    // Starts the clip from the beginning (or from a time set while stopped); on a paused
    // source it resumes instead. Only a live source can play: otherwise a warning names
    // the object.
    void Play();
    // Stops the clip and every one-shot and rewinds.
    void Stop();
    // Holds the clip and the one-shots where they are; isPlaying reads false meanwhile.
    void Pause();
    void UnPause();
    // Plays the clip once over whatever is playing, at volume × volumeScale, with this
    // source's pitch and placement. A null clip plays nothing.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1) { PlayOneShot(oneShot.asset, volumeScale); }

    // Plays the clip in 3D at a world point on a temporary object named "One shot audio"
    // in the active scene, which removes itself when the clip has ended. The source is
    // returned for further settings (minimum distance...); null when there is no clip or
    // no world.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> oneShot, Vec3 position, float volume = 1);

    // The clip or a one-shot is sounding (not paused, not ended).
    bool isPlaying() const;
    // Position in the clip, s. Setting it while stopped makes the next Play start there.
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioRegistry;
    friend class AudioSceneService;

    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    struct Playback {
        bool listed = false;   // in the audio registry
        VoiceId voice = 0;     // plays `clip`; 0 until first needed
        const AudioClip* started = nullptr;  // the clip the voice was started with
        std::vector<OneShot> oneShots;       // voices are reused once their clip has ended
        bool paused = false;
        float startTime = 0;   // s; where the next Play starts
        bool destroyWhenDone = false;
    };

    bool CanPlay() const;
    // False when the back end has no voice to give.
    bool EnsureVoice();
    // backend: the one in use (asked once by the caller, not once per voice).
    VoiceParams Params(float volumeScale, const AudioBackend& backend) const;
    bool MainVoiceActive() const;
    // Something has started and not ended, paused or not.
    bool Sounding() const;
    void SetAllPaused(bool paused);
    // Once per frame from the scene's audio service, with the back end in use.
    void FrameUpdate(AudioBackend& backend);
    void ReleaseVoices();
    void ForgetVoices();

    RuntimeOnly<Playback> playback_;
};

}  // namespace engine

#pragma once
// SoundManager: the scene's race cues and music. Stand-in until the Race presentation
// issue: it logs the cues and music starts it is asked for and plays nothing; the
// master volume it applies for real. The audio source, playlist and named sounds come
// with the real one.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/behaviour.h"
#include "engine/math/types.h"
#include "engine/prefs/preference_store.h"

namespace Velrun {

class SoundManager : public engine::Behaviour {
    ENGINE_COMPONENT(SoundManager)
public:
    enum class MusicStart { Immediate = 0, BeforeCountdown = 1, AfterCountdown = 2 };
    friend constexpr auto EnumNames(MusicStart) {
        return std::to_array<std::string_view>({"Immediate", "BeforeCountdown", "AfterCountdown"});
    }

    struct DefaultSounds {
        engine::AssetRef<engine::AudioClip> countdownSound;
        engine::AssetRef<engine::AudioClip> startRaceSound;
        engine::AssetRef<engine::AudioClip> checkpointSound;
        engine::AssetRef<engine::AudioClip> speedTrapSound;

        void Reflect(engine::FieldVisitor& v) {
            engine::Field(v, "countdownSound", countdownSound);
            engine::Field(v, "startRaceSound", startRaceSound);
            engine::Field(v, "checkpointSound", checkpointSound);
            engine::Field(v, "speedTrapSound", speedTrapSound);
        }
    };

    static inline engine::Handle<SoundManager> instance;

    DefaultSounds defaultSounds;
    MusicStart musicStart = MusicStart::Immediate;

    // A one-shot asked for at a point in the world.
    struct PlayedClip {
        std::shared_ptr<engine::AudioClip> clip;
        engine::Vec3 position{0, 0, 0};  // world, m
        float volume = 1;                // 0..1
        float minDistance = 1;           // m of full volume
    };

    // Clips asked for, in order; music starts and volume refreshes counted.
    std::vector<std::shared_ptr<engine::AudioClip>> playedSounds;
    std::vector<PlayedClip> playedClips;
    int musicStarts = 0;
    int volumeRefreshes = 0;

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "defaultSounds", defaultSounds);
        engine::Field(v, "musicStart", musicStart);
    }

    void Awake() override {
        instance = this;
        SetVolume();
    }
    void Start() override {
        if (musicStart == MusicStart::Immediate) StartMusic();
    }

    // A 2D one-shot of the clip.
    void PlayDefaultSound(std::shared_ptr<engine::AudioClip> clip) { playedSounds.push_back(std::move(clip)); }
    // A 3D one-shot of the clip at a world point (crashes).
    void PlayClip(std::shared_ptr<engine::AudioClip> clip, engine::Vec3 position, float volume, float minDistance) {
        playedClips.push_back({std::move(clip), position, volume, minDistance});
    }
    void StartMusic() { ++musicStarts; }
    // The volume of all sound: the stored MasterVolume (0..1), 1 when none is stored.
    void SetVolume() {
        ++volumeRefreshes;
        engine::AudioListener::volume =
            engine::Prefs().HasKey("MasterVolume") ? engine::Prefs().GetFloat("MasterVolume", 1) : 1.0f;
    }
};

}  // namespace Velrun

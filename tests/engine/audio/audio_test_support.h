#pragma once
// Small builders shared by the audio tests: sine clips, and a world whose audio back end
// is chosen per fixture and put back to null afterwards.

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace engine::audio_test {

// A mono (or stereo, same signal on both sides) sine of the given frequency and peak.
inline std::shared_ptr<AudioClip> SineClip(float hz, float seconds, float peak = 0.5f, int rate = 44100, int channels = 1) {
    const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(rate)));
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i * channels + c)] =
                peak * std::sin(2 * std::numbers::pi_v<float> * hz * static_cast<float>(i) / static_cast<float>(rate));
    return AudioClip::Create("Sine" + std::to_string(static_cast<int>(hz)), samples, channels, rate);
}

// A running world on the named back end; every class-wide audio value starts fresh.
class AudioWorld : public ::testing::Test {
protected:
    explicit AudioWorld(std::string backend) : backend_(std::move(backend)) {}

    void SetUp() override {
        AudioListener::volume = 1;
        AudioListener::pause = false;
        ASSERT_TRUE(Audio::Initialise(backend_));
    }
    void TearDown() override {
        Audio::Shutdown();
        AudioListener::volume = 1;
        AudioListener::pause = false;
    }

    // A source that waits for Play, on its own object.
    AudioSource& MakeSource(std::shared_ptr<AudioClip> clip, std::string name = "Source") {
        GameObject& go = world.activeScene().CreateGameObject(std::move(name));
        auto& source = go.AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.clip.asset = std::move(clip);
        return source;
    }

    World world;

private:
    std::string backend_;
};

}  // namespace engine::audio_test

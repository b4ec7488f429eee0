// What the player hears, rendered through OpenAL's loopback device: faster than real
// time and the same on every run.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/rotation.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine::audio_test {
namespace {

// Loudness of a rendered stretch, one value per ear, so that tests can compare sides or take
// ratios.
struct Levels {
    float left = 0;
    float right = 0;  // root mean square of each channel
};

// Plays sources into memory and measures the samples. Changes to a source or listener are made
// first, then Listen ticks the world to pass them on and renders the result. Render alone moves
// the sound forward without a world frame.
class LoopbackAudio : public AudioWorld {
protected:
    LoopbackAudio() : AudioWorld("loopback") {}

    // The base class must start the back end first; the listener is added to a world that already
    // has audio running.
    void SetUp() override {
        AudioWorld::SetUp();
        ear = &world.activeScene().CreateGameObject("Ear").AddComponent<AudioListener>();
    }

    // Returns interleaved left and right values, hence two per frame. The check is an EXPECT
    // because ASSERT needs a function that returns void.
    static std::vector<float> Render(float seconds) {
        std::vector<float> stereo(2 * static_cast<std::size_t>(std::lround(seconds * Audio::kLoopbackFrequency)));
        EXPECT_TRUE(Audio::Render(stereo));
        return stereo;
    }
    // The sums are doubles, so adding many small squares loses little. A sine of peak 0.5 gives
    // about 0.5 / sqrt(2) = 0.35, well above the 0.1 that tests take as heard. The input must hold
    // at least one frame, or the division is by zero.
    static Levels Rms(const std::vector<float>& stereo) {
        double l = 0, r = 0;
        for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
            l += stereo[i] * stereo[i];
            r += stereo[i + 1] * stereo[i + 1];
        }
        const double frames = static_cast<double>(stereo.size() / 2);
        return {static_cast<float>(std::sqrt(l / frames)), static_cast<float>(std::sqrt(r / frames))};
    }
    // Looks at the left channel only, stepping over the right. Zero counts as positive, so a
    // sample that lands exactly on zero isn't counted twice.
    static int ZeroCrossings(const std::vector<float>& stereo) {
        int crossings = 0;
        for (std::size_t i = 2; i < stereo.size(); i += 2)
            if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
        return crossings;
    }
    // One frame hands the parameters over; the first few milliseconds, where the mixer
    // ramps to new gains, are not measured.
    std::vector<float> Listen(float seconds = 0.25f) {
        world.Tick(1.0f / 60);
        Render(0.05f);
        return Render(seconds);
    }
    // Loops, because a test may listen several times at 0.3 s a call, which would run past a
    // one-second clip.
    AudioSource& Sine(float hz = 440, float seconds = 1) {
        AudioSource& source = MakeSource(SineClip(hz, seconds));
        source.loop = true;
        return source;
    }

    // Not owned: the component belongs to its object in the world.
    AudioListener* ear = nullptr;
};

TEST_F(LoopbackAudio, PlayingSineIsHeardAndStoppedOneIsSilent) {
    AudioSource& source = Sine();
    // Listening before Play shows that a source from MakeSource doesn't start by itself.
    EXPECT_LT(Rms(Listen()).left, 1e-6f);
    source.Play();
    const Levels playing = Rms(Listen());
    EXPECT_GT(playing.left, 0.1f);
    EXPECT_NEAR(playing.left, playing.right, 1e-4f);  // 2D: straight ahead
    source.Stop();
    const Levels stopped = Rms(Listen());
    EXPECT_LT(stopped.left, 1e-6f);
    EXPECT_LT(stopped.right, 1e-6f);
}

// Counts zero crossings to measure the frequency. The second count is compared with the first, so
// a small error common to both cancels out.
TEST_F(LoopbackAudio, PitchTwoDoublesTheFrequency) {
    AudioSource& source = Sine(440);
    source.Play();
    const int normal = ZeroCrossings(Listen(0.5f));
    EXPECT_NEAR(normal, 440, 4);  // two crossings a cycle for half a second
    source.pitch = 2;
    const int doubled = ZeroCrossings(Listen(0.5f));
    EXPECT_NEAR(static_cast<double>(doubled) / normal, 2.0, 0.02);
}

TEST_F(LoopbackAudio, SourceAndGlobalVolumesScaleTheAmplitude) {
    AudioSource& source = Sine();
    source.Play();
    // Later levels are divided by this one, so the test doesn't depend on the absolute gain of the
    // mixer.
    const float full = Rms(Listen()).left;
    struct Case {
        float sourceVolume;
        float globalVolume;
        bool mute;
        float expected;
    };
    // The two volumes multiply: 0.5 * 0.5 = 0.25. Mute gives zero even with both at 1.
    const Case cases[] = {{0.5f, 1, false, 0.5f}, {1, 0.5f, false, 0.5f}, {0.5f, 0.5f, false, 0.25f}, {1, 1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.sourceVolume << ", global " << c.globalVolume << ", mute " << c.mute);
        source.volume = c.sourceVolume;
        source.mute = c.mute;
        AudioListener::volume = c.globalVolume;
        EXPECT_NEAR(Rms(Listen()).left / full, c.expected, 0.01f);
    }
}

// The gain is minDistance / distance, with the distance held between 2 and 8: 4 m gives 2 / 4 =
// 0.5, 1 m counts as 2 m and gives 1, and 16 m counts as 8 m and gives 0.25.
TEST_F(LoopbackAudio, ThreeDSourceFadesAsMinDistanceOverDistanceUpToMaxDistance) {
    AudioSource& source = Sine();
    source.spatialBlend = 1;
    source.minDistance = 2;
    source.maxDistance = 8;
    source.Play();
    source.transform().SetPosition({0, 0, 2});
    const float atMinDistance = Rms(Listen()).left;
    struct Case {
        float distance;  // m ahead of the listener
        float expected;  // relative to minDistance
    };
    for (const Case& c : {Case{1, 1}, Case{4, 0.5f}, Case{8, 0.25f}, Case{16, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " m");
        source.transform().SetPosition({0, 0, c.distance});
        EXPECT_NEAR(Rms(Listen()).left / atMinDistance, c.expected, 0.01f);
    }
    // The same source in 2D ignores where it is.
    source.spatialBlend = 0;
    // Still 16 m away, where the 3D source was down to a quarter.
    EXPECT_NEAR(Rms(Listen()).left / atMinDistance, 1.0f, 0.01f);
}

TEST_F(LoopbackAudio, SourceOnTheListenersRightIsHeardOnTheRight) {
    AudioSource& source = Sine();
    source.spatialBlend = 1;
    source.transform().SetPosition({3, 0, 0});
    source.Play();
    const Levels facingForward = Rms(Listen());
    // A factor of five, not silence on the far side, since panning may leave some sound in the
    // other ear.
    EXPECT_GT(facingForward.right, 5 * facingForward.left);
    ear->transform().SetRotation(Euler(0, 180, 0));  // the same point is now on the left
    const Levels turnedAround = Rms(Listen());
    EXPECT_GT(turnedAround.left, 5 * turnedAround.right);
}

TEST_F(LoopbackAudio, RenderedSoundAdvancesTheClipUntilItEnds) {
    AudioSource& source = MakeSource(SineClip(440, 0.4f));
    source.Play();
    Listen(0.2f);  // 0.05 s of ramp, then 0.2 s
    EXPECT_TRUE(source.isPlaying());
    // The tolerance is smaller than the 1/60 s world tick in Listen, so counting that tick on top
    // of the rendered 0.25 s would fail here.
    EXPECT_NEAR(source.time(), 0.25f, 0.01f);
    // Brings the total to 0.45 s, past the end of the 0.4 s clip.
    Render(0.2f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(LoopbackAudio, ListenerPauseSilencesEverythingUntilCleared) {
    AudioSource& source = Sine();
    source.Play();
    Listen();
    AudioListener::pause = true;
    EXPECT_LT(Rms(Listen()).left, 1e-6f);
    // Read after a Listen, whose tick has handed the pause over; from then on rendering must not
    // move the time at all.
    const float held = source.time();
    Render(0.2f);
    EXPECT_EQ(source.time(), held);
    AudioListener::pause = false;
    EXPECT_GT(Rms(Listen()).left, 0.1f);
}

TEST_F(LoopbackAudio, OneShotIsHeardAtItsVolumeScale) {
    AudioSource& loud = MakeSource(nullptr, "Loud");
    loud.PlayOneShot(SineClip(440, 1));
    const float full = Rms(Listen()).left;
    EXPECT_GT(full, 0.1f);
    // The first one-second shot is only 0.3 s in and would otherwise be mixed into the second
    // measurement.
    loud.Stop();
    AudioSource& soft = MakeSource(nullptr, "Soft");
    soft.PlayOneShot(SineClip(440, 1), 0.5f);
    EXPECT_NEAR(Rms(Listen()).left / full, 0.5f, 0.01f);
}

}  // namespace
}  // namespace engine::audio_test

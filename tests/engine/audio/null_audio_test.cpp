/*
 * Checks the playback rules of AudioSource on the null back end, where clip time follows the
 * world's frames and no samples are rendered. Tests change a source, run the world for a number of
 * seconds and then read isPlaying and time. Expected times are sums of the seconds run, scaled by
 * pitch and time scale. The last test needs no world: it checks the names under which a source
 * exposes its fields.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine::audio_test {
namespace {

// Time moves in steps of this size, so checks near the end of a clip leave a margin of whole
// frames.
constexpr float kFrame = 0.01f;  // s

class NullAudio : public AudioWorld {
protected:
    NullAudio() : AudioWorld("null") {}
    void Run(float seconds) { world.RunFor(seconds, kFrame); }
};

// The real duration is length / (pitch * time scale): at pitch 2 and scale 0.25 a one-second clip
// takes 1 / 0.5 = 2 s.
TEST_F(NullAudio, ClipEndsWhenItsTimePassesItsLengthAtThePitchRateInScaledTime) {
    struct Case {
        float pitch;
        float timeScale;
        float realSeconds;  // until a one-second clip has ended
    };
    const Case cases[] = {{1, 1, 1}, {2, 1, 0.5f}, {0.5f, 1, 2}, {1, 0.5f, 2}, {2, 0.25f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", time scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        AudioSource& source = MakeSource(SineClip(440, 1));
        source.pitch = c.pitch;
        source.Play();
        // Half the real duration must give clip time 0.5 in each case, whatever the pitch and
        // scale.
        Run(c.realSeconds / 2);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
        // Stops two frames short of the end, then runs four to land two frames past it. At normal
        // speed that is 0.98 s and 1.02 s, so rounding in the frame count can't decide the result.
        Run(c.realSeconds / 2 - 2 * kFrame);
        EXPECT_TRUE(source.isPlaying());
        Run(4 * kFrame);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(source.time(), 0.0f);
    }
}

TEST_F(NullAudio, TimeScaleZeroFreezesPlayback) {
    AudioSource& source = MakeSource(SineClip(440, 1));
    source.Play();
    Run(0.3f);
    Time::SetTimeScale(0);
    // Five real seconds would end the clip many times over if any of them counted.
    Run(5);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.3f, 1e-3f);
    Time::SetTimeScale(1);
    Run(0.8f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullAudio, LoopingClipWrapsAndPlaysOn) {
    AudioSource& source = MakeSource(SineClip(440, 1));
    source.loop = true;
    source.Play();
    // Two full passes and half of a third: 2.5 - 2 = 0.5.
    Run(2.5f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
}

TEST_F(NullAudio, PauseHoldsThePlaceAndPlayResumesFromIt) {
    AudioSource& source = MakeSource(SineClip(440, 1));
    source.Play();
    Run(0.3f);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    // The one-second wait would finish the clip if the pause didn't hold it.
    Run(1);
    EXPECT_NEAR(source.time(), 0.3f, 1e-3f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    Run(0.2f);
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
}

TEST_F(NullAudio, StopRewindsAndTimeSetWhileStoppedIsWhereTheNextPlayStarts) {
    AudioSource& source = MakeSource(SineClip(440, 1));
    source.Play();
    Run(0.4f);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    // Stop has put the time back to zero, so 0.7 can only come from this call; 0.1 s of play then
    // gives 0.8.
    source.SetTime(0.7f);
    source.Play();
    Run(0.1f);
    EXPECT_NEAR(source.time(), 0.8f, 1e-3f);
    source.SetTime(0.2f);  // while playing: a jump
    EXPECT_NEAR(source.time(), 0.2f, 1e-3f);
    // From the jump to 0.2 this reaches 0.9, still inside the clip; the next 0.2 s passes the end
    // at 1.0.
    Run(0.7f);
    EXPECT_TRUE(source.isPlaying());
    Run(0.2f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullAudio, OneShotsOverlapAndEachEndsAfterItsOwnLength) {
    // The source has no clip of its own, so isPlaying here depends on the one-shots alone.
    AudioSource& source = MakeSource(nullptr);
    source.PlayOneShot(SineClip(440, 0.3f));
    source.PlayOneShot(SineClip(660, 0.5f), 0.5f);
    source.PlayOneShot(std::shared_ptr<AudioClip>{});  // nothing to play, nothing happens
    EXPECT_TRUE(source.isPlaying());
    // At 0.4 s the first shot is over and the second has 0.1 s left; at 0.6 s both are done.
    Run(0.4f);
    EXPECT_TRUE(source.isPlaying());
    Run(0.2f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullAudio, ListenerPauseHoldsEverySoundWithoutEndingIt) {
    AudioSource& main = MakeSource(SineClip(440, 1));
    AudioSource& shots = MakeSource(nullptr);
    main.Play();
    shots.PlayOneShot(SineClip(660, 0.2f));
    Run(0.1f);
    // Set between frames, the pause takes hold at the end of the next frame.
    AudioListener::pause = true;
    Run(kFrame);
    // Read only after the frame in which the pause takes hold, or the exact comparison below would
    // be one frame off.
    const float held = main.time();
    Run(2);
    EXPECT_TRUE(main.isPlaying());
    EXPECT_TRUE(shots.isPlaying());
    EXPECT_EQ(main.time(), held);
    AudioListener::pause = false;
    Run(0.2f);
    // One extra frame is allowed because clearing the pause may also take a frame to act. The 0.2
    // s shot had played at least 0.1 s before the pause, so it ends in this run.
    EXPECT_NEAR(main.time(), held + 0.2f, kFrame + 1e-3f);
    EXPECT_FALSE(shots.isPlaying());
}

TEST_F(NullAudio, PlayOnAwakeStartsWheneverTheSourceBecomesLive) {
    GameObject& go = world.activeScene().CreateGameObject("Horn");
    // The object is inactive before the component is added, so the source can't go live until its
    // clip is set.
    go.SetActive(false);
    auto& source = go.AddComponent<AudioSource>();
    source.clip.asset = SineClip(440, 1);
    EXPECT_FALSE(source.isPlaying());
    go.SetActive(true);
    EXPECT_TRUE(source.isPlaying());
    Run(0.5f);
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    source.SetEnabled(true);
    EXPECT_TRUE(source.isPlaying());
    // Enabling again starts from the beginning and doesn't resume at the 0.5 s reached before.
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(NullAudio, AssigningAnotherClipStopsTheOneThatWasPlaying) {
    AudioSource& source = MakeSource(SineClip(440, 1));
    source.loop = true;
    source.Play();
    Run(0.1f);
    source.clip.asset = SineClip(220, 1);
    // No frame has run since the assignment, so the change must show at once. The run that follows
    // checks that the new clip doesn't start without Play.
    EXPECT_FALSE(source.isPlaying());
    Run(0.1f);
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_TRUE(source.isPlaying());
}

// The returned pointer is used only while the clip plays. After that the object is looked up by
// name, because the source goes away with it.
TEST_F(NullAudio, PlayClipAtPointRemovesItsObjectOnceTheClipHasEnded) {
    AudioSource* source = AudioSource::PlayClipAtPoint(SineClip(440, 0.4f), {3, 0, 4}, 0.7f);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->gameObject().name, "One shot audio");
    EXPECT_EQ(source->transform().position(), Vec3(3, 0, 4));
    EXPECT_EQ(source->spatialBlend, 1.0f);
    EXPECT_EQ(source->volume, 0.7f);
    EXPECT_TRUE(source->isPlaying());
    Run(0.3f);
    EXPECT_NE(FindGameObject("One shot audio"), nullptr);
    Run(0.2f);
    EXPECT_EQ(FindGameObject("One shot audio"), nullptr);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}, 1), nullptr);
}

TEST_F(NullAudio, PlayingASourceThatIsNotLiveWarnsNamingIt) {
    AudioSource& source = MakeSource(SineClip(440, 1), "Siren");
    source.SetEnabled(false);
    // Capture starts after the source is disabled, so it covers just the Play call.
    LogCapture log;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(log.Count("AudioSource on 'Siren' cannot play while it is disabled, its object inactive or its scene not running"), 1);
}

// The copy shares the clip but not the playback state. Starting and stopping it must leave the
// original playing at its own time.
TEST_F(NullAudio, CopyOfAPlayingSourceHasItsOwnPlayback) {
    AudioSource& original = MakeSource(SineClip(440, 1));
    original.Play();
    Run(0.2f);
    GameObject& copy = Instantiate(original.gameObject());
    auto* copied = copy.GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->clip.get(), original.clip.get());
    EXPECT_FALSE(copied->isPlaying());
    copied->Play();
    copied->Stop();
    EXPECT_TRUE(original.isPlaying());
    EXPECT_NEAR(original.time(), 0.2f, 1e-3f);
}

TEST_F(NullAudio, SourceKeptAcrossSceneLoadsPlaysOn) {
    AudioSource& source = MakeSource(SineClip(440, 2));
    source.Play();
    // Must come before the scene is replaced, which would otherwise take the object with it.
    world.DontDestroyOnLoad(source.gameObject());
    Run(0.2f);
    world.SetActiveScene(std::make_unique<Scene>("Next"));
    Run(0.3f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
}

// Content sets fields by name: each name must reach its own member.
TEST(AudioSourceFields, ReachTheirMembersByName) {
    // Records the order of the fields and writes a recognisable value into each. Booleans are
    // flipped, and a float gets its position in the list counted from one, so two swapped members
    // would show up as wrong numbers.
    class SetByName final : public FieldVisitorBase {
    public:
        std::vector<std::string> names;
        void Visit(std::string_view n, bool& b) override {
            names.emplace_back(n);
            b = !b;
        }
        void Visit(std::string_view n, float& f) override {
            names.emplace_back(n);
            // The name is added first, so the fifth field, volume, receives 5.
            f = static_cast<float>(names.size());
        }
        void Visit(std::string_view n, AssetField f) override {
            names.emplace_back(n);
            EXPECT_EQ(f.assetType, "AudioClip");
        }
        using FieldVisitorBase::Visit;
    };
    AudioSource source;
    SetByName visitor;
    source.Reflect(visitor);
    EXPECT_EQ(visitor.names, (std::vector<std::string>{"clip", "playOnAwake", "loop", "mute", "volume", "pitch", "spatialBlend",
                                                       "minDistance", "maxDistance"}));
    // Flipped from its default of true, while loop and mute go from false to true.
    EXPECT_FALSE(source.playOnAwake);
    EXPECT_TRUE(source.loop);
    EXPECT_TRUE(source.mute);
    EXPECT_EQ(source.volume, 5);
    EXPECT_EQ(source.pitch, 6);
    EXPECT_EQ(source.spatialBlend, 7);
    EXPECT_EQ(source.minDistance, 8);
    EXPECT_EQ(source.maxDistance, 9);
}

}  // namespace
}  // namespace engine::audio_test

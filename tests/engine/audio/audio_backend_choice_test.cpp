/*
 * Initialises audio by back end name and checks which one ends up running, what is logged and what
 * happens to sounds. The fixture starts no back end, so a test makes its own Initialise call
 * before it plays or renders. Two of the tests make Initialise fail and check that the null back
 * end is left in place.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine::audio_test {
namespace {

class AudioBackendChoice : public ::testing::Test {
protected:
    // Runs before the world member is destroyed, so audio shuts down while the sources still
    // exist.
    void TearDown() override { Audio::Shutdown(); }
    World world;
};

TEST_F(AudioBackendChoice, MissingDeviceWarnsOnceAndRunsOnTheNullBackEnd) {
    LogCapture log;
    EXPECT_FALSE(Audio::Initialise("openal", "Velrun test device that does not exist"));
    EXPECT_EQ(Audio::BackendName(), "null");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Entries()[0].text, Audio::kNoDeviceWarning);

    // Sound still keeps time, and says nothing more.
    GameObject& go = world.activeScene().CreateGameObject("Engine");
    auto& source = go.AddComponent<AudioSource>();
    source.clip.asset = SineClip(440, 0.5f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    // 0.6 s outlasts the 0.5 s clip, so the sound must have ended by itself.
    world.RunFor(0.6f, 0.02f);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(AudioBackendChoice, UnknownNameIsAnErrorAndLeavesTheNullBackEnd) {
    LogCapture log;
    EXPECT_FALSE(Audio::Initialise("fmod"));
    EXPECT_EQ(Audio::BackendName(), "null");
    EXPECT_EQ(log.Count("unknown audio back end 'fmod'; use openal, null or loopback"), 1);
    std::vector<float> buffer(2, 1.0f);
    EXPECT_FALSE(Audio::Render(buffer));
}

TEST_F(AudioBackendChoice, SwitchingBackEndsStopsEverySound) {
    ASSERT_TRUE(Audio::Initialise("null"));
    GameObject& go = world.activeScene().CreateGameObject("Engine");
    auto& source = go.AddComponent<AudioSource>();
    source.clip.asset = SineClip(440, 1);
    source.loop = true;
    source.Play();
    ASSERT_TRUE(source.isPlaying());
    // No Shutdown in between: the second Initialise itself must stop the looping source, which
    // would otherwise never end.
    ASSERT_TRUE(Audio::Initialise("loopback"));
    EXPECT_EQ(Audio::BackendName(), "loopback");
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace engine::audio_test

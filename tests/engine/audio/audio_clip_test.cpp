/*
 * Builds clips straight from sample vectors, with no file or back end, and checks the stored
 * 16-bit data and the derived length. Float input is converted and int16 input is kept as given. A
 * layout that Create refuses gives a null clip and one error in the log.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine::audio_test {
namespace {

TEST(AudioClip, DescribesGeneratedSamples) {
    // 22050 mono values at 44100 Hz last 22050 / 44100 = 0.5 s.
    const std::vector<float> mono(22050, 0.25f);
    auto clip = AudioClip::Create("Tick", mono, 1, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Tick");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    const std::vector<int16_t> stereo{1, -1, 2, -2, 3, -3};
    auto pair = AudioClip::Create("Pair", stereo, 2, 8000);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->samples(), 3);  // frames, not values
    EXPECT_FLOAT_EQ(pair->length(), 3.0f / 8000.0f);
    EXPECT_EQ(std::vector<int16_t>(pair->data().begin(), pair->data().end()), stereo);
}

TEST(AudioClip, ClampsFloatSamplesToFullScale) {
    const std::vector<float> in{1.5f, -2.0f, 0.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()};
    auto clip = AudioClip::Create("Loud", in, 1, 44100);
    ASSERT_NE(clip, nullptr);
    // Full scale is 32767 on both sides, so -2 clamps to -32767 and not -32768. 0.5 * 32767 =
    // 16383.5 rounds away from zero to 16384, and NaN becomes silence.
    EXPECT_EQ(std::vector<int16_t>(clip->data().begin(), clip->data().end()), (std::vector<int16_t>{32767, -32767, 16384, -16384, 0}));
}

TEST(AudioClip, RejectsLayoutsItCannotPlayNamingTheClip) {
    struct Case {
        int channels;
        int frequency;
        std::size_t count;
        const char* reason;
    };
    // A case breaks one rule only: six values do make whole frames of three channels, so the
    // channel count alone is at fault there.
    const Case cases[] = {
        {3, 44100, 6, "3 channels"},
        {1, 0, 4, "sample rate 0 Hz"},
        {2, 44100, 5, "do not make whole stereo frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A fresh capture per case keeps the count of one entry from including earlier cases.
        LogCapture log;
        const std::vector<float> samples(c.count, 0.0f);
        EXPECT_EQ(AudioClip::Create("Broken", samples, c.channels, c.frequency), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_NE(log.Entries()[0].text.find("'Broken'"), std::string::npos);
        EXPECT_NE(log.Entries()[0].text.find(c.reason), std::string::npos) << log.Entries()[0].text;
    }
}

}  // namespace
}  // namespace engine::audio_test

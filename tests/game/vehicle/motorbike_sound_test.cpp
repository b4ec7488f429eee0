// Motorbike sounds: the engine loop's pitch and volume, and the synthesiser that makes
// the engine, nitro, skid and crash clips.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/resources.h"
#include "game/vehicle/sound_synth.h"
#include "tests/engine/content/content_dir.h"
#include "tests/game/vehicle/motorbike_rig.h"

namespace Velrun::test {
namespace {

// Tests the engine loop first and the clips behind it second. The loop is checked by calling
// EngineSound directly with chosen gears and speeds, then on a bike accelerating along the road.
// The synthesiser's clips are converted to floats and measured for peak, seam and frequency
// content. The last test goes through the asset loader, with a small WAV file written on the spot
// to show that synthesised and file-based clips work side by side.
TEST(MotorbikeSound, EnginePitchFollowsTheSpeedWithinTheGearAndVolumeTheThrottle) {
    TestScene scene;
    engine::World& world = scene.world;
    TestBike t = MakeTestBike(world.activeScene(), {}, 0, {.audio = true});
    // Runs the set-up, which builds the gear table that the pitch is calculated from.
    Steps(world, 1);
    Motorbike_Controller& b = *t.bike;
    engine::AudioSource& sound = *b.engineAudioSource.Get();
    struct Case {
        int gear;
        float speed;
        float throttle;
        float pitch;   // the target: speed / gear's top entry + 1
        float volume;  // |throttle| + 0.75, at most 1
    };
    // Table 0, 25, 50, 75, 100, 210: pitch rises within a gear and drops at an upshift.
    const Case cases[] = {
        {1, 12.5f, 0, 1.5f, 0.75f}, {1, 25, 1, 2, 1}, {2, 25, 1, 1.5f, 1}, {2, 50, 0.1f, 2, 0.85f},
        {3, 50, 0, 50.0f / 75 + 1, 0.75f}, {5, 150, 1, 150.0f / 210 + 1, 1}, {4, 120, 1, 2, 1}, {1, 10, 0, 1.4f, 0.75f},
    };
    // The cases share one source, so each starts from the pitch and volume the previous one ended
    // on. Gear 4 at 120 shows the upper limit: 120 / 100 + 1 would be 2.2, but the pitch stops at
    // 2.
    for (const Case& c : cases) {
        b.currentGear = c.gear;
        b.currentSpeed = c.speed;
        b.motorInput = c.throttle;
        // Sixty frames of up to 0.05 cover a change of 3, far more than the pitch range from 1 to
        // 2 needs, so the targets are reached before the final checks.
        for (int frame = 0; frame < 60; ++frame) {
            const float pitch = sound.pitch;
            const float volume = sound.volume;
            // Called directly instead of ticking the world, so that no physics step changes the
            // gear or speed set above.
            b.EngineSound();
            ASSERT_LE(std::fabs(sound.pitch - pitch), 0.05f + 1e-6f) << "at most 0.05 per frame";
            ASSERT_LE(std::fabs(sound.volume - volume), 0.05f + 1e-6f);
            ASSERT_LE(sound.volume, 1) << "a source plays at most at full volume";
        }
        EXPECT_NEAR(sound.pitch, c.pitch, 1e-5f) << "gear " << c.gear << " at " << c.speed;
        EXPECT_NEAR(sound.volume, c.volume, 1e-5f) << "throttle " << c.throttle;
    }
}

TEST(MotorbikeSound, EngineSoundRisesAndFallsWithTheGearsOnTheRoad) {
    TestScene scene;
    engine::World& world = scene.world;
    TestBike t = MakeTestBike(world.activeScene(), {0, 0, -1400}, 0, {.audio = true});
    t.bike->engineSound.asset = SoundSynth::Make("EngineMid");
    t.bike->controllable = true;
    t.Inputs(1, 0, 0);
    int upshifts = 0;
    int drops = 0;
    for (int i = 0; i < 400; ++i) {
        const int gearBefore = t.bike->currentGear;
        const float pitchBefore = t.bike->engineAudioSource->pitch;
        Steps(world, 1);
        // A change out of gear 0 is not counted, which leaves the four shifts from 1 to 5.
        if (t.bike->currentGear > gearBefore && gearBefore > 0) {
            ++upshifts;
            // The pitch moves by at most 0.05 per frame, so it needs a few frames to fall below
            // its value from before the shift.
            Steps(world, 5);
            if (t.bike->engineAudioSource->pitch < pitchBefore) ++drops;
        }
        EXPECT_GE(t.bike->engineAudioSource->pitch, 1);
        EXPECT_LE(t.bike->engineAudioSource->pitch, 2.0f + 1e-5f);
    }
    EXPECT_EQ(upshifts, 4) << "1 to 5";
    EXPECT_EQ(drops, 4) << "the pitch falls back at every upshift";
}

// ---------------------------------------------------------------- the synthesiser

std::vector<float> Samples(const engine::AudioClip& clip) {
    std::vector<float> out;
    // Dividing by 32768 maps 16-bit samples to the range from −1 up to just under 1.
    for (int16_t s : clip.data()) out.push_back(static_cast<float>(s) / 32768.0f);
    return out;
}

// Strength of one frequency in the samples (a single-bin Fourier transform).
double Strength(const std::vector<float>& x, double hz, int rate) {
    // Summing against both cosine and sine makes the result independent of the tone's phase.
    // Dividing by the sample count at the end makes clips of different lengths comparable; a
    // steady sine of amplitude A gives about A / 2 at its own frequency.
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return std::hypot(re, im) / static_cast<double>(x.size());
}

TEST(MotorbikeSoundSynth, EveryNamedSoundIsAMonoClipThatRepeatsExactly) {
    for (std::string_view name : SoundSynth::Names()) {
        const std::shared_ptr<engine::AudioClip> clip = SoundSynth::Make(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->channels(), 1) << "mono, so that it is placed in 3D";
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_GT(clip->length(), 0.5f) << name;
        const std::vector<float> x = Samples(*clip);
        float peak = 0;
        for (float s : x) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, 0.85f, 0.01f) << name << " is normalised with headroom";
        const std::shared_ptr<engine::AudioClip> again = SoundSynth::Make(name);
        // Passing both end iterators makes a difference in length fail too, not just a difference
        // in samples.
        EXPECT_TRUE(std::equal(clip->data().begin(), clip->data().end(), again->data().begin(), again->data().end()))
            << name << " comes out the same every time";
    }
    // An unknown name gives null, not a substitute clip.
    EXPECT_EQ(SoundSynth::Make("EngineHuge"), nullptr);
}

TEST(MotorbikeSoundSynth, LoopsJoinWithoutAClickAndOneShotsFadeToSilence) {
    for (std::string_view name : SoundSynth::Names()) {
        const std::vector<float> x = Samples(*SoundSynth::Make(name));
        // The name prefix decides which rule applies: crash clips play once and must fade out, the
        // others are treated as loops.
        if (name.starts_with("Crash")) {
            EXPECT_EQ(x.back(), 0) << name << " ends in silence";
            EXPECT_LT(std::fabs(x.front()), 0.01f) << name << " starts without a click";
            continue;
        }
        // The seam (last sample to first) is no bigger a step than the clip takes anyway.
        float largestStep = 0;
        // Starts at 1 because every sample is compared with the one before it.
        for (std::size_t i = 1; i < x.size(); ++i) largestStep = std::max(largestStep, std::fabs(x[i] - x[i - 1]));
        EXPECT_LE(std::fabs(x.front() - x.back()), largestStep) << name;
    }
}

TEST(MotorbikeSoundSynth, EngineDronesSitOnTheirBasePitches) {
    const std::pair<const char*, double> engines[] = {{"EngineLow", 56}, {"EngineMid", 90}, {"EngineHigh", 140}};
    for (const auto& [name, hz] : engines) {
        const std::vector<float> x = Samples(*SoundSynth::Make(name));
        // Harmonics lie at whole multiples of the base pitch, so 1.5 and 2.5 times it fall between
        // them. For EngineLow that compares 56 Hz with 84 Hz, and 112 Hz with 140 Hz.
        const double fundamental = Strength(x, hz, SoundSynth::kFrequency);
        // Between the harmonics there is only the rasp's noise.
        EXPECT_GT(fundamental, 10 * Strength(x, hz * 1.5, SoundSynth::kFrequency)) << name;
        EXPECT_GT(Strength(x, hz * 2, SoundSynth::kFrequency), 10 * Strength(x, hz * 2.5, SoundSynth::kFrequency)) << name << " has harmonics";
    }
}

void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples) {
    // Opening an output stream does not create missing folders, so the parent is made first.
    std::filesystem::create_directories(file.parent_path());
    // The stream closes when the function returns, so the file is complete before the loader opens
    // it.
    std::ofstream out(file, std::ios::binary);
    const auto put = [&](uint32_t v, int bytes) {
        // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: 44 bytes of header − 8 = 36, plus the
    // samples. Four samples make 36 + 8 = 44.
    put(36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);      // PCM
    put(1, 2);      // mono
    put(8000, 4);   // Hz
    put(16000, 4);  // bytes per second
    // Bytes per sample frame, followed by bits per sample; one 16-bit channel makes 2 and 16.
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(bytes, 4);
    // The cast to unsigned keeps the two's complement bits, so −1000 becomes 0xFC18 and is stored
    // as 18 FC.
    for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
}

TEST(MotorbikeSoundSynth, TheLoaderMakesSynthPathsAndStillReadsWavFiles) {
    engine::content_test::ContentDir dir;
    WriteWav(dir.Path() / "Sounds" / "Horn.wav", {0, 1000, -1000, 0});
    SoundSynth::RegisterLoader();

    const std::shared_ptr<engine::AudioClip> skid = engine::Assets::Load<engine::AudioClip>("Synth/Skid");
    ASSERT_NE(skid, nullptr);
    EXPECT_EQ(skid->name(), "Skid");
    // Compares pointers, so a second clip with equal samples would not pass.
    EXPECT_EQ(engine::Assets::Load<engine::AudioClip>("Synth/Skid"), skid) << "cached like every asset";

    const std::shared_ptr<engine::AudioClip> horn = engine::Assets::Load<engine::AudioClip>("Sounds/Horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->samples(), 4);
    // The rate comes from the file's header, not from the synthesiser's 22050.
    EXPECT_EQ(horn->frequency(), 8000);

    // This overload takes the type by name and returns a Result, so the error text can be
    // examined.
    const engine::Result<std::shared_ptr<void>> unknown = engine::Assets::Load("AudioClip", "Synth/Tuba");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error->message.find("no synthesised sound is called 'Tuba'"), std::string::npos);
    EXPECT_NE(unknown.error->message.find("EngineLow, EngineMid, EngineHigh"), std::string::npos) << "names the known ones";
    // A missing path outside Synth must fail as well, with an error that still names the asset.
    const engine::Result<std::shared_ptr<void>> missing = engine::Assets::Load("AudioClip", "Sounds/Nothing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error->ToString().find("Nothing"), std::string::npos) << missing.error->ToString();
}

}  // namespace
}  // namespace Velrun::test

/*
 * Builds WAV files byte by byte, writes them to a temporary directory and reads them back through
 * ReadWav or the asset loader. A WavSpec says what the file should contain, including deliberate
 * damage; Wav turns it into bytes and Write stores them. Good files are compared sample by sample,
 * and bad ones must yield an error that says what is wrong.
 */
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip_loader.h"
#include "engine/audio/wav_reader.h"
#include "engine/content/assets.h"
#include "engine/content/resources.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine::audio_test {
namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, as WAV files store numbers, whatever the byte order of the machine.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// The id must have at least four characters, hence the trailing space in "fmt ". The announced
// size is passed separately so that it can disagree with the body. A body of odd length gets a
// padding byte that the size doesn't count.
void PutChunk(Bytes& b, const char* id, const Bytes& body, uint32_t announcedSize) {
    b.insert(b.end(), id, id + 4);
    Put32(b, announcedSize);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) b.push_back(0);
}

// The defaults describe a plain 16-bit mono file at 44100 Hz, so a test names only what it
// changes.
struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    Bytes data{};
    bool extensible = false;
    bool withFmt = true;
    bool withData = true;
    bool oddChunkFirst = false;  // a LIST chunk of odd size before the others
    long dataSizeDelta = 0;      // announce this many bytes more than the data chunk holds
};

// The body is put together first, because the RIFF header in front of it holds its size.
Bytes Wav(const WavSpec& s) {
    Bytes body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    if (s.oddChunkFirst) PutChunk(body, "LIST", Bytes{'a', 'b', 'c'}, 3);
    if (s.withFmt) {
        Bytes fmt;
        // An extensible header has this marker in place of the tag; the real tag follows in the
        // sub-format below.
        Put16(fmt, s.extensible ? 0xFFFE : s.tag);
        Put16(fmt, s.channels);
        Put32(fmt, s.rate);
        // Bytes per second, then bytes per frame: 44100 Hz 16-bit mono gives 88200 and 2.
        Put32(fmt, s.rate * s.channels * s.bits / 8);
        Put16(fmt, static_cast<uint32_t>(s.channels * s.bits / 8));
        Put16(fmt, s.bits);
        if (s.extensible) {
            Put16(fmt, 22);          // extension size
            Put16(fmt, s.bits);      // valid bits
            Put32(fmt, 0);           // channel mask
            Put16(fmt, s.tag);       // sub-format GUID, whose first two bytes are the tag
            // The other 14 bytes of the 16-byte GUID are left zero, which brings the fmt chunk to
            // 40 bytes.
            fmt.insert(fmt.end(), 14, 0);
        }
        PutChunk(body, "fmt ", fmt, static_cast<uint32_t>(fmt.size()));
    }
    // Added as signed numbers, so the delta could also be negative. Four bytes with a delta of 100
    // are announced as 104.
    if (s.withData) PutChunk(body, "data", s.data, static_cast<uint32_t>(static_cast<long>(s.data.size()) + s.dataSizeDelta));
    Bytes file{'R', 'I', 'F', 'F'};
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Copies the bit pattern with memcpy, since a cast would convert the value instead.
Bytes FloatBytes(std::initializer_list<float> values) {
    Bytes b;
    for (float f : values) {
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        Put32(b, raw);
    }
    return b;
}

// The low half goes first, so that the eight bytes come out in little-endian order.
Bytes DoubleBytes(std::initializer_list<double> values) {
    Bytes b;
    for (double d : values) {
        uint64_t raw;
        std::memcpy(&raw, &d, 8);
        Put32(b, static_cast<uint32_t>(raw));
        Put32(b, static_cast<uint32_t>(raw >> 32));
    }
    return b;
}

class WavReader : public ::testing::Test {
protected:
    // Makes missing parent folders, so a name may contain a path. The stream closes on return,
    // before the caller reads the file, and writing the same name again replaces the old content.
    std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = dir.Path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    prefs_test::TempDir dir;
};

TEST_F(WavReader, DecodesEveryEncodingToSixteenBits) {
    struct Case {
        const char* what;
        WavSpec spec;
        std::vector<int16_t> expected;
    };
    // Wider integers drop their low bytes: 0x123456 becomes 0x1234. Unsigned 8-bit samples are
    // centred on 128, so 255 becomes (255 - 128) * 256 = 32512. Floats are clamped, scaled by
    // 32767 and rounded: 0.25 gives 8191.75, stored as 8192.
    const Case cases[] = {
        {"16-bit", {.data = {0x00, 0x00, 0xE8, 0x03, 0x18, 0xFC, 0xFF, 0x7F}}, {0, 1000, -1000, 32767}},
        {"8-bit unsigned", {.bits = 8, .data = {128, 255, 0}}, {0, 32512, -32768}},
        {"24-bit keeps the top bytes", {.bits = 24, .data = {0x56, 0x34, 0x12, 0xBA, 0xDC, 0xFE}}, {0x1234, static_cast<int16_t>(0xFEDC)}},
        {"32-bit integer", {.bits = 32, .data = {0x78, 0x56, 0x34, 0x12}}, {0x1234}},
        {"32-bit float, clamped", {.tag = 3, .bits = 32, .data = FloatBytes({0.5f, -1.0f, 2.0f})}, {16384, -32767, 32767}},
        {"64-bit float", {.tag = 3, .bits = 64, .data = DoubleBytes({0.25, -0.25})}, {8192, -8192}},
        {"extensible header", {.data = {0x10, 0x00}, .extensible = true}, {16}},
        {"odd-sized chunk before fmt", {.data = {0x20, 0x00}, .oddChunkFirst = true}, {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = ReadWav(Write("Clip.wav", Wav(c.spec)));
        ASSERT_TRUE(clip) << clip.error->ToString();
        EXPECT_EQ(std::vector<int16_t>(clip.value->data().begin(), clip.value->data().end()), c.expected);
    }
}

TEST_F(WavReader, KeepsTheLayoutAndNamesTheClipAfterTheFile) {
    // 16000 bytes at 4 bytes a frame make 4000 frames, which last 0.5 s at 8000 Hz.
    WavSpec stereo{.channels = 2, .rate = 8000, .data = Bytes(8000 * 4 / 2, 0)};  // half a second of 16-bit stereo
    auto clip = ReadWav(Write("Engine Loop.wav", Wav(stereo)));
    ASSERT_TRUE(clip) << clip.error->ToString();
    EXPECT_EQ(clip.value->name(), "Engine Loop");
    EXPECT_EQ(clip.value->channels(), 2);
    EXPECT_EQ(clip.value->frequency(), 8000);
    EXPECT_EQ(clip.value->samples(), 4000);
    EXPECT_FLOAT_EQ(clip.value->length(), 0.5f);
}

TEST_F(WavReader, ReportsWhatIsWrongWithABrokenFile) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    Bytes notRiff = Wav({.data = {0, 0}});
    // Changes the last letter of "RIFF" and leaves the rest of the file valid.
    notRiff[3] = 'X';
    // The surround data is one whole 12-byte frame, so only the channel count is wrong. In the
    // last case, 6 bytes hold one stereo frame of 4 and half of another.
    const Case cases[] = {
        {"empty file", {}, "not a WAV file"},
        {"other container", notRiff, "not a WAV file"},
        {"no fmt chunk", Wav({.data = {0, 0}, .withFmt = false}), "no fmt chunk"},
        {"no data chunk", Wav({.withData = false}), "no data chunk"},
        {"compressed", Wav({.tag = 2, .bits = 4, .data = {0, 0}}), "unsupported sample encoding (format tag 2, 4 bits)"},
        {"surround", Wav({.channels = 6, .data = Bytes(12, 0)}), "6 channels; only mono and stereo"},
        {"cut short", Wav({.data = {0, 0, 0, 0}, .dataSizeDelta = 100}), "the data chunk is cut short: 104 bytes announced, 4 present"},
        {"half a frame", Wav({.channels = 2, .data = {0, 0, 0, 0, 0, 0}}), "do not hold whole frames of 4 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = Write("Broken.wav", c.bytes);
        auto clip = ReadWav(path);
        ASSERT_FALSE(clip);
        // The error carries the path in its own field, apart from the message.
        EXPECT_EQ(clip.error->file, path.string());
        EXPECT_NE(clip.error->message.find(c.message), std::string::npos) << clip.error->message;
    }
    // A file that doesn't exist is reported through the same error result.
    auto missing = ReadWav(dir.Path() / "Nowhere.wav");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error->ToString().find("Nowhere.wav"), std::string::npos);
    EXPECT_NE(missing.error->message.find("cannot be opened"), std::string::npos);
}

TEST_F(WavReader, ContentNamesSoundsThroughTheAssetLoader) {
    Write("Sounds/Beep.wav", Wav({.data = {0x01, 0x00}}));
    Write("Sounds/Bad.wav", Bytes{'n', 'o', 'p', 'e'});
    // The root and the loader must both be set up before the first Load, which finds files by
    // names relative to the root.
    Resources::SetContentRoot(dir.Path());
    RegisterAudioClipLoader();

    auto byExtension = Assets::Load<AudioClip>("Sounds/Beep.wav");
    ASSERT_NE(byExtension, nullptr);
    EXPECT_EQ(byExtension->name(), "Beep");
    // The extension may be left out. Comparing the pointers shows that two loads give the same
    // clip object.
    EXPECT_EQ(Assets::Load<AudioClip>("Sounds/Beep"), Assets::Load<AudioClip>("Sounds/Beep"));  // cached, shared

    {
        // Covers only the two failing loads, whose entries are then checked in call order.
        LogCapture log;
        EXPECT_EQ(Assets::Load<AudioClip>("Sounds/Bad.wav"), nullptr);
        // This file was never written, yet the message is about the format and not about a missing
        // file.
        EXPECT_EQ(Assets::Load<AudioClip>("Music/Theme.ogg"), nullptr);
        ASSERT_EQ(log.Entries().size(), 2u);
        EXPECT_NE(log.Entries()[0].text.find("Bad.wav"), std::string::npos);
        EXPECT_NE(log.Entries()[0].text.find("not a WAV file"), std::string::npos);
        EXPECT_NE(log.Entries()[1].text.find("Music/Theme.ogg"), std::string::npos);
        EXPECT_NE(log.Entries()[1].text.find("sounds must be WAV files"), std::string::npos);
    }
    // The content root is set through a static call and would outlast this test, so it is reset
    // here.
    Resources::SetContentRoot({});
}

}  // namespace
}  // namespace engine::audio_test

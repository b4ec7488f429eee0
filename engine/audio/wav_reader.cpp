/*
 * Reads the whole file into memory, walks its RIFF chunks and converts the samples to 16-bit for
 * AudioClip::Create. The walk only notes the format and where the data lies; both are checked
 * after it, so the two chunks may come in either order and unknown ones are skipped. Unsupported
 * must pass before any sample is converted, since Sample and the divisions in ReadWav rely on the
 * combinations it lets through.
 */
#include "engine/audio/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more would not
    // fit after moving up 24 bits.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

int16_t FromFloat(double s) {
    // clamp lets NaN through, and lround has no specified result for it.
    if (std::isnan(s)) return 0;
    // Full scale is the same on both sides: 1 gives 32767 and -1 gives -32767, while 0.5 gives
    // 16383.5, rounded to 16384.
    return static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0));
}

// One little-endian sample of the format, as 16 bits.
int16_t Sample(const unsigned char* p, const Format& f) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            uint32_t raw = U32(p);
            std::memcpy(&v, &raw, sizeof v);
            return FromFloat(v);
        }
        // Unsupported admits float only at 32 or 64 bits, so what remains here is the 64-bit case.
        uint64_t raw = static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &raw, sizeof v);
        return FromFloat(v);
    }
    switch (f.bits) {
        // Maps 0 to -32768, 128 to 0 and 255 to 32512.
        case 8: return static_cast<int16_t>((p[0] - 128) * 256);  // 8-bit WAV is unsigned
        case 16: return static_cast<int16_t>(U16(p));
        // The offset is 1 for 24 bits and 2 for 32; the lower bytes are dropped without rounding.
        default: return static_cast<int16_t>(U16(p + f.bits / 8 - 2));  // the two most significant bytes
    }
}

std::optional<std::string> Unsupported(const Format& f) {
    const bool ok = (f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)) ||
                    (f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64));
    if (!ok)
        return "unsupported sample encoding (format tag " + std::to_string(f.tag) + ", " + std::to_string(f.bits) +
               " bits); save it as 16-bit PCM";
    if (f.channels != 1 && f.channels != 2)
        return std::to_string(f.channels) + " channels; only mono and stereo sounds are supported";
    // ReadWav casts the unsigned rate to int, so a rate above 2147483647 arrives negative and is
    // refused here too.
    if (f.frequency <= 0) return "sample rate " + std::to_string(f.frequency) + " Hz in the fmt chunk";
    // Channels and bits are known to be nonzero by now, so a match also rules out a zero block
    // size, by which ReadWav divides. Stereo at 16 bits needs 2 * 16 / 8 = 4.
    if (f.blockAlign != f.channels * f.bits / 8)
        return "the fmt chunk's block size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
               " channels of " + std::to_string(f.bits) + " bits";
    return std::nullopt;
}

}  // namespace

Result<std::shared_ptr<AudioClip>> ReadWav(const std::filesystem::path& file) {
    auto fail = [&](std::string message) { return LoadError{file.string(), 0, 0, "", std::move(message)}; };

    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("the sound file cannot be opened");
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail("the sound file cannot be read");
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");

    std::optional<Format> format;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::string id(reinterpret_cast<const char*>(chunk), 4);
        const std::size_t size = U32(chunk + 4);
        const std::size_t available = bytes.size() - at - 8;
        // Past this check the whole chunk body lies inside the file's bytes, which the field reads
        // and the data pointer below depend on.
        if (size > available) {
            if (id == "data")
                return fail("the data chunk is cut short: " + std::to_string(size) + " bytes announced, " + std::to_string(available) +
                            " present");
            return fail("chunk '" + id + "' runs past the end of the file");
        }
        if (id == "fmt ") {
            if (size < 16) return fail("the fmt chunk is too short (" + std::to_string(size) + " bytes)");
            Format f;
            f.tag = U16(chunk + 8);
            f.channels = U16(chunk + 10);
            f.frequency = static_cast<int>(U32(chunk + 12));
            f.blockAlign = U16(chunk + 20);
            f.bits = U16(chunk + 22);
            // The extensible header keeps the real encoding in the first two bytes of its sub-format.
            if (f.tag == kFormatExtensible) {
                if (size < 40) return fail("the extensible fmt chunk is too short (" + std::to_string(size) + " bytes)");
                f.tag = U16(chunk + 32);
            }
            format = f;
        } else if (id == "data") {
            data = chunk + 8;
            dataSize = size;
        }
        // A 5-byte chunk advances by 8 + 5 + 1 = 14. If the file lacks the last pad byte, this
        // lands one past the end and the loop stops.
        at += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    if (!format) return fail("no fmt chunk");
    // Tests the pointer, not the size: an empty data chunk passes and gives zero samples.
    if (data == nullptr) return fail("no data chunk");
    if (auto reason = Unsupported(*format)) return fail(*reason);
    if (dataSize % static_cast<std::size_t>(format->blockAlign) != 0)
        return fail("the data chunk's " + std::to_string(dataSize) + " bytes do not hold whole frames of " +
                    std::to_string(format->blockAlign) + " bytes");

    const std::size_t bytesPerSample = static_cast<std::size_t>(format->bits / 8);
    // Counts the samples of all channels together: 8 bytes of 16-bit stereo make 4 interleaved
    // samples, or 2 frames.
    std::vector<int16_t> samples(dataSize / bytesPerSample);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = Sample(data + i * bytesPerSample, *format);
    return AudioClip::Create(file.stem().string(), std::span<const int16_t>(samples), format->channels, format->frequency);
}

}  // namespace engine

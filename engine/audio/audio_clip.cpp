/*
 * Builds in-memory sounds from interleaved samples. Both Create overloads run the layout check
 * first, so a bad layout is logged and gives null before any sample is copied. Float input is then
 * converted to 16-bit, while 16-bit input is copied unchanged.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(data)), channels_(channels), frequency_(frequency) {}

bool AudioClip::CheckLayout(std::string_view name, std::size_t count, int channels, int frequency) {
    const std::string clip = "audio clip '" + std::string(name) + "': ";
    if (channels != 1 && channels != 2) {
        Log::Error(clip + std::to_string(channels) + " channels; only mono (1) and stereo (2) clips are supported");
        return false;
    }
    if (frequency <= 0) {
        Log::Error(clip + "sample rate " + std::to_string(frequency) + " Hz; it must be positive");
        return false;
    }
    // Relies on the channel test above, which keeps the divisor from being zero. Mono always
    // leaves remainder 0, so only stereo can fail, as 5 samples over 2 channels do.
    if (count % static_cast<std::size_t>(channels) != 0) {
        Log::Error(clip + std::to_string(count) + " samples do not make whole stereo frames");
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const float> interleaved, int channels, int frequency) {
    if (!CheckLayout(name, interleaved.size(), channels, frequency)) return nullptr;
    std::vector<int16_t> data(interleaved.size());
    std::transform(interleaved.begin(), interleaved.end(), data.begin(), [](float s) {
        // NaN would pass through clamp and has no defined lround result, so it becomes silence.
        // Otherwise 0.5 gives 16383.5, rounded to 16384, and -3 clamps to -1 and gives -32767.
        if (std::isnan(s)) return int16_t{0};
        return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const int16_t> interleaved, int channels, int frequency) {
    if (!CheckLayout(name, interleaved.size(), channels, frequency)) return nullptr;
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::vector<int16_t>(interleaved.begin(), interleaved.end()), channels, frequency));
}

}  // namespace engine

#pragma once
// AudioClip: a sound held in memory as interleaved 16-bit PCM, the format every audio
// back end takes as it is. Made from generated samples or decoded from a file (see
// wav_reader.h); immutable once made, so back ends may cache what they upload.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr std::string_view kAssetType = "AudioClip";

    // Samples are interleaved (left, right for stereo); floats are clamped to -1..1.
    // channels must be 1 or 2, frequency positive and the sample count a multiple of
    // the channel count; otherwise the reason is logged as an error, naming the clip,
    // and the result is null.
    static std::shared_ptr<AudioClip> Create(std::string name, std::span<const float> interleaved, int channels, int frequency);
    static std::shared_ptr<AudioClip> Create(std::string name, std::span<const int16_t> interleaved, int channels, int frequency);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  // sample frames per second, Hz
    // Sample frames per channel (a stereo clip of one second at 44100 Hz has 44100).
    int samples() const { return static_cast<int>(data_.size()) / channels_; }
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }  // s
    std::span<const int16_t> data() const { return data_; }

private:
    AudioClip(std::string name, std::vector<int16_t> data, int channels, int frequency);
    static bool CheckLayout(std::string_view name, std::size_t count, int channels, int frequency);

    std::string name_;
    std::vector<int16_t> data_;
    int channels_;
    int frequency_;
};

}  // namespace engine

#pragma once
// Reads WAV files into audio clips: integer PCM of 8, 16, 24 or 32 bits and IEEE
// float of 32 or 64 bits, mono or stereo, plain or extensible headers. Samples wider
// than 16 bits keep their top 16 bits.

#include <filesystem>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/content/load_result.h"

namespace engine {

// The clip is named after the file's stem. A file that cannot be read, is not a WAV
// file, uses another encoding or is cut short gives an error naming the file and what
// is wrong with it.
Result<std::shared_ptr<AudioClip>> ReadWav(const std::filesystem::path& file);

}  // namespace engine

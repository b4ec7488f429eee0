/*
 * Connects the asset system to the WAV reader: a content path is resolved to a file, checked by
 * extension and decoded, and a reader error is handed back to the caller as it is.
 */
#include "engine/audio/audio_clip_loader.h"

#include "engine/audio/wav_reader.h"
#include "engine/content/assets.h"
#include "engine/content/resources.h"

namespace engine {

void RegisterAudioClipLoader() {
    Assets::RegisterLoader(std::string(AudioClip::kAssetType), [](const std::string& path) -> Result<std::shared_ptr<void>> {
        std::filesystem::path file = Resources::PathOf(path);
        if (!file.has_extension()) file += ".wav";
        // The comparison is case-sensitive, so a name ending in ".WAV" is refused.
        if (file.extension() != ".wav")
            return LoadError{path, 0, 0, "", "sounds must be WAV files; '" + file.extension().string() + "' is not read"};
        Result<std::shared_ptr<AudioClip>> clip = ReadWav(file);
        if (!clip) return *clip.error;
        return std::shared_ptr<void>(std::move(clip.value));
    });
}

}  // namespace engine

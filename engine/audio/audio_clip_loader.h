#pragma once
// Lets content name sound files: registers the "AudioClip" asset loader, which reads
// WAV files under the content root ({"asset": "Sounds/Engine.wav"}; a path without an
// extension gets ".wav"). Call once at start-up, with the other loaders.

namespace engine {

void RegisterAudioClipLoader();

}  // namespace engine

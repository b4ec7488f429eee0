#pragma once
// Audio: the audio server, chosen by name at start-up. Without Initialise the null back
// end serves, so headless runs and tests need no set-up.
//
//     Audio::Initialise("openal");   // the windowed game: the default sound device
//     Audio::Initialise("null");     // headless: nothing is heard, play state still runs
//     Audio::Initialise("loopback"); // tests: mixed on request through Audio::Render
//
// Changing the back end stops every sound that is playing. Main thread only.

#include <span>
#include <string_view>

namespace engine {

class AudioBackend;

class Audio {
public:
    // Mixing rate of the loopback back end, Hz.
    static constexpr int kLoopbackFrequency = 44100;
    // Logged once when "openal" finds no device to open; the game then runs silent.
    static constexpr std::string_view kNoDeviceWarning =
        "no audio device could be opened; running without sound (connect an output device, or start with the null audio back end)";

    // backend is "openal", "null" or "loopback"; device names an OpenAL output device
    // (empty: the system default). False when the requested back end could not be had,
    // which leaves the null back end in place: an unknown name or a missing loopback
    // extension is logged as an error, an "openal" device that cannot be opened as the
    // warning above.
    static bool Initialise(std::string_view backend, std::string_view device = {});
    // Back to the null back end.
    static void Shutdown();

    // Inline: every source asks for it, several times a frame.
    static AudioBackend& Backend() { return current_ != nullptr ? *current_ : FirstBackend(); }
    // "openal", "null" or "loopback".
    static std::string_view BackendName();

    // Mixes the next frames of the loopback back end into the buffer (interleaved
    // stereo floats at kLoopbackFrequency). False, leaving the buffer alone, on any
    // other back end.
    static bool Render(std::span<float> interleavedStereo);

private:
    // Sets up the audio state (the null back end) on first use.
    static AudioBackend& FirstBackend();
    // The back end in service, once the state is set up.
    static inline AudioBackend* current_ = nullptr;
};

}  // namespace engine

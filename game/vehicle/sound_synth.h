#pragma once
// SoundSynth: the vehicles' sounds made in code instead of recorded: engine drones
// (harmonics over a firing pulse) at three base pitches, a nitro whoosh, a tyre-skid
// loop and three crash thumps. Every clip is mono at 22050 Hz (so it can be placed in
// 3D), and the same name always gives the same samples: noise comes from a generator
// with a fixed seed per sound. Loops repeat without a click: every tone fits a whole
// number of cycles into the loop and noise is filtered round the loop's end.
//
// Content names them as assets under "Synth/": {"asset": "Synth/EngineLow"}.

#include <memory>
#include <span>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace Velrun {

class SoundSynth {
public:
    static constexpr std::string_view kFolder = "Synth/";
    static constexpr int kFrequency = 22050;  // Hz

    // EngineLow, EngineMid, EngineHigh (loops, base 56 / 90 / 140 Hz, meant for pitch
    // 1..2), NitroWhoosh and Skid (loops), CrashThump1..3 (one-shots).
    static std::span<const std::string_view> Names();

    // The clip of that name (named after it), or null for a name not in Names().
    static std::shared_ptr<engine::AudioClip> Make(std::string_view name);

    // Registers the "AudioClip" asset loader: a path under "Synth/" gives the
    // synthesised clip (an unknown name is an error listing the known ones); every other
    // path reads a WAV file under the content root as the engine's loader does. Call
    // after engine::RegisterAudioClipLoader, which it replaces.
    static void RegisterLoader();
};

}  // namespace Velrun

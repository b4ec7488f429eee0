#include "game/vehicle/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/wav_reader.h"
#include "engine/content/assets.h"
#include "engine/content/resources.h"
#include "engine/math/random.h"

namespace Velrun {
namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kRate = SoundSynth::kFrequency;
constexpr float kPeak = 0.85f;  // every clip is normalised to this peak, leaving headroom for mixing

using Samples = std::vector<double>;

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double TimeOf(int frame) { return frame / kRate; }

// A biquad section (direct form I) of the usual audio cookbook shapes.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static Biquad BandPass(double centreHz, double q) {
        const double w = kTau * centreHz / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        return {alpha / a0, 0, -alpha / a0, -2 * std::cos(w) / a0, (1 - alpha) / a0};
    }
    static Biquad LowPass(double cutoffHz, double q) {
        const double w = kTau * cutoffHz / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    }
};

// Filters in place. A loop is filtered round its end (two passes, keeping the second)
// so that the filter's state where the loop restarts matches where it ended.
void Filter(Samples& x, const Biquad& f, bool loop) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Samples out(x.size());
    for (int pass = loop ? 0 : 1; pass < 2; ++pass)
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double y = f.b0 * x[i] + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
            x2 = x1;
            x1 = x[i];
            y2 = y1;
            y1 = y;
            out[i] = y;
        }
    x = std::move(out);
}

Samples Noise(int frames, engine::Random& random) {
    Samples n(static_cast<std::size_t>(frames));
    for (double& s : n) s = random.Range(-1.0f, 1.0f);
    return n;
}

void Normalise(Samples& x) {
    double peak = 0;
    for (double s : x) peak = std::max(peak, std::fabs(s));
    if (peak <= 0) return;
    for (double& s : x) s *= kPeak / peak;
}

// ---------------------------------------------------------------- engine drones

// One engine voice: harmonics of the firing frequency over one second (so that every
// whole-hertz partial closes its loop), a combustion rasp pulsed at the firing rate and
// a slow wobble of the idle.
struct EngineRecipe {
    int firingHz;               // base pitch at playback pitch 1; even when subHarmonic is used
    int harmonics;              // partials above the fundamental
    double rolloff;             // partial k has amplitude 1 / k^rolloff ...
    double oddBoost;            // ... times this for odd k (a single's buzz)
    double subHarmonic;         // amplitude of the partial at half the firing rate (a twin's lope)
    double rasp;                // amount of pulsed noise
    double raspCutoffHz;
    std::uint64_t seed;
};

Samples Engine(const EngineRecipe& r) {
    const int frames = Frames(1.0);
    engine::Random random(r.seed);
    std::vector<double> phase(static_cast<std::size_t>(r.harmonics) + 1);
    for (double& p : phase) p = random.Range(0.0f, static_cast<float>(kTau));
    Samples rasp = Noise(frames, random);
    Filter(rasp, Biquad::LowPass(r.raspCutoffHz, 0.7), true);

    Samples x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = TimeOf(i);
        const double cycle = kTau * r.firingHz * t;
        double tone = r.subHarmonic * std::sin(cycle / 2 + phase[0]);
        for (int k = 1; k <= r.harmonics; ++k) {
            const double amplitude = (k % 2 == 1 ? r.oddBoost : 1.0) / std::pow(k, r.rolloff);
            tone += amplitude * std::sin(k * cycle + phase[static_cast<std::size_t>(k)]);
        }
        // Each firing: a sharp pressure pulse that the rasp rides on.
        const double pulse = std::pow(0.5 + 0.5 * std::cos(cycle), 4);
        const double wobble = 1 + 0.04 * std::sin(kTau * 3 * t);
        x[static_cast<std::size_t>(i)] = wobble * (tone + r.rasp * pulse * rasp[static_cast<std::size_t>(i)] * 4);
    }
    return x;
}

// ---------------------------------------------------------------- loops of noise and tone

Samples NitroWhoosh() {
    const int frames = Frames(2.0);
    engine::Random random(0x6e69747230ULL);
    Samples hiss = Noise(frames, random);
    Samples roar = hiss;
    Samples rumble = Noise(frames, random);
    Filter(hiss, Biquad::BandPass(2600, 0.9), true);
    Filter(roar, Biquad::BandPass(700, 1.4), true);
    Filter(rumble, Biquad::LowPass(160, 0.8), true);
    Samples x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = TimeOf(i);
        const double swell = 1 + 0.25 * std::sin(kTau * 1 * t) + 0.1 * std::sin(kTau * 3.5 * t);
        const auto k = static_cast<std::size_t>(i);
        x[k] = swell * (1.0 * roar[k] + 0.45 * hiss[k] + 1.6 * rumble[k]);
    }
    return x;
}

Samples Skid() {
    const int frames = Frames(1.0);
    engine::Random random(0x736b6964ULL);
    Samples hiss = Noise(frames, random);
    Filter(hiss, Biquad::BandPass(1900, 1.2), true);
    Samples x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = TimeOf(i);
        // A rubber squeal that wavers (whole cycles per loop keep it seamless).
        const double vibrato = 1.2 * std::sin(kTau * 7 * t) + 0.6 * std::sin(kTau * 11 * t);
        const double squealPhase = kTau * 1040 * t + vibrato;
        const double strength = 0.7 + 0.3 * std::sin(kTau * 2 * t) * std::sin(kTau * 5 * t);
        const double squeal = std::sin(squealPhase) + 0.35 * std::sin(2 * squealPhase) + 0.12 * std::sin(3 * squealPhase);
        x[static_cast<std::size_t>(i)] = strength * squeal * 0.6 + hiss[static_cast<std::size_t>(i)] * 1.5;
    }
    return x;
}

// ---------------------------------------------------------------- crash thumps

struct ThumpRecipe {
    double startHz, endHz;  // the body's thud sweeps down between these
    double thudSeconds;     // decay time constant of the thud
    std::array<double, 3> clankHz;  // inharmonic partials of bent metal
    double clank;
    std::uint64_t seed;
};

Samples Thump(const ThumpRecipe& r) {
    const int frames = Frames(0.7);
    engine::Random random(r.seed);
    Samples crunch = Noise(frames, random);
    Filter(crunch, Biquad::LowPass(1800, 0.7), false);
    Samples x(static_cast<std::size_t>(frames));
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = TimeOf(i);
        const double hz = r.endHz + (r.startHz - r.endHz) * std::exp(-t / 0.08);
        phase += kTau * hz / kRate;
        const double attack = std::min(1.0, t / 0.002);  // no click at the start
        double clank = 0;
        for (double partial : r.clankHz) clank += std::sin(kTau * partial * t);
        const auto k = static_cast<std::size_t>(i);
        x[k] = attack * (std::sin(phase) * std::exp(-t / r.thudSeconds) + 1.2 * crunch[k] * std::exp(-t / 0.035) +
                         r.clank * clank * std::exp(-t / 0.09));
    }
    // Fade the tail to silence so the one-shot ends cleanly.
    const int fade = Frames(0.05);
    for (int i = 0; i < fade; ++i) x[static_cast<std::size_t>(frames - 1 - i)] *= static_cast<double>(i) / fade;
    return x;
}

// ---------------------------------------------------------------- the catalogue

constexpr std::array<std::string_view, 8> kNames = {"EngineLow", "EngineMid",   "EngineHigh",  "NitroWhoosh",
                                                    "Skid",      "CrashThump1", "CrashThump2", "CrashThump3"};

Samples Synthesise(std::string_view name) {
    // A big twin's loping rumble, a single's buzz, a four's smooth scream.
    if (name == "EngineLow") return Engine({56, 28, 0.9, 1.0, 0.55, 0.35, 900, 0x456e4c6fULL});
    if (name == "EngineMid") return Engine({90, 22, 1.1, 1.8, 0.0, 0.5, 1400, 0x456e4d69ULL});
    if (name == "EngineHigh") return Engine({140, 16, 1.3, 0.8, 0.0, 0.25, 2600, 0x456e4869ULL});
    if (name == "NitroWhoosh") return NitroWhoosh();
    if (name == "Skid") return Skid();
    if (name == "CrashThump1") return Thump({130, 42, 0.16, {523, 1347, 2213}, 0.10, 0x63723031ULL});
    if (name == "CrashThump2") return Thump({160, 50, 0.12, {611, 1580, 2790}, 0.16, 0x63723032ULL});
    if (name == "CrashThump3") return Thump({105, 36, 0.22, {447, 1190, 1933}, 0.06, 0x63723033ULL});
    return {};
}

std::string KnownNames() {
    std::string out;
    for (std::string_view n : kNames) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

}  // namespace

std::span<const std::string_view> SoundSynth::Names() { return kNames; }

std::shared_ptr<engine::AudioClip> SoundSynth::Make(std::string_view name) {
    Samples x = Synthesise(name);
    if (x.empty()) return nullptr;
    Normalise(x);
    std::vector<float> samples(x.begin(), x.end());
    return engine::AudioClip::Create(std::string(name), samples, 1, kFrequency);
}

void SoundSynth::RegisterLoader() {
    engine::Assets::RegisterLoader(std::string(engine::AudioClip::kAssetType),
                                   [](const std::string& path) -> engine::Result<std::shared_ptr<void>> {
                                       if (path.starts_with(kFolder)) {
                                           const std::string name = path.substr(kFolder.size());
                                           std::shared_ptr<engine::AudioClip> clip = Make(name);
                                           if (!clip)
                                               return engine::LoadError{path, 0, 0, "",
                                                                        "no synthesised sound is called '" + name +
                                                                            "'; the synthesiser makes " + KnownNames()};
                                           return std::shared_ptr<void>(std::move(clip));
                                       }
                                       // Recorded sounds: WAV files under the content root.
                                       std::filesystem::path file = engine::Resources::PathOf(path);
                                       if (!file.has_extension()) file += ".wav";
                                       if (file.extension() != ".wav")
                                           return engine::LoadError{path, 0, 0, "",
                                                                    "sounds must be WAV files or Synth/<Name>; '" +
                                                                        file.extension().string() + "' is not read"};
                                       engine::Result<std::shared_ptr<engine::AudioClip>> clip = engine::ReadWav(file);
                                       if (!clip) return *clip.error;
                                       return std::shared_ptr<void>(std::move(clip.value));
                                   });
}

}  // namespace Velrun

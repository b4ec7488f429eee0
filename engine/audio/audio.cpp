#include "engine/audio/audio.h"

#include <memory>
#include <string>

#include "engine/audio/audio_registry.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/openal_backend.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct State {
    // The registry's sources hold voices of this back end: it must be torn down first.
    State() { (void)AudioRegistry::Sources(); }
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    OpenAlBackend* loopback = nullptr;  // the back end, when it is a loopback device
};

State& S() {
    static State state;
    return state;
}

void Replace(std::unique_ptr<AudioBackend> next, OpenAlBackend* loopback) {
    State& s = S();
    AudioRegistry::ForgetVoices();
    s.loopback = nullptr;
    s.backend.reset();  // OpenAL allows one current context: close the old device first
    s.backend = std::move(next);
    s.loopback = loopback;
}

}  // namespace

bool Audio::Initialise(std::string_view backend, std::string_view device) {
    // Whatever was open closes first: OpenAL has one current context per process.
    Shutdown();
    if (backend == "null") return true;
    if (backend == "loopback") {
        std::unique_ptr<OpenAlBackend> loopback = OpenAlBackend::OpenLoopback(kLoopbackFrequency);
        if (loopback == nullptr) {
            Log::Error("the loopback audio back end needs OpenAL Soft's ALC_SOFT_loopback extension, which this OpenAL lacks; using the null back end");
            return false;
        }
        OpenAlBackend* raw = loopback.get();
        Replace(std::move(loopback), raw);
        current_ = S().backend.get();
        return true;
    }
    if (backend == "openal") {
        std::unique_ptr<OpenAlBackend> openal = OpenAlBackend::OpenDevice(device);
        if (openal == nullptr) {
            Log::Warning(kNoDeviceWarning);
            return false;
        }
        Replace(std::move(openal), nullptr);
        current_ = S().backend.get();
        return true;
    }
    Log::Error("unknown audio back end '" + std::string(backend) + "'; use openal, null or loopback");
    return false;
}

void Audio::Shutdown() {
    Replace(std::make_unique<NullAudioBackend>(), nullptr);
    current_ = S().backend.get();
}

AudioBackend& Audio::FirstBackend() {
    current_ = S().backend.get();
    return *current_;
}

std::string_view Audio::BackendName() { return S().backend->name(); }

bool Audio::Render(std::span<float> interleavedStereo) {
    if (S().loopback == nullptr) return false;
    S().loopback->Render(interleavedStereo);
    return true;
}

}  // namespace engine

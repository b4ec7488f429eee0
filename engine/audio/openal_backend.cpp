/*
 * Plays voices through OpenAL sources: a factory opens a device and makes its context current, and
 * the AL calls in the other methods act on that context. CreateVoice takes a source, Play attaches
 * the buffer that BufferFor shares between voices playing the same clip, and Update passes on
 * volume, pitch and placement. A source is held while its own pause or the listener's is set, and
 * ApplyPause settles the two whenever either changes.
 */
#include "engine/audio/openal_backend.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/math/rotation.h"

namespace engine {
namespace {

void AlVector(ALuint source, ALenum param, Vec3 v) { alSource3f(source, param, v.x, v.y, -v.z); }

}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenDevice(std::string_view deviceName) {
    const std::string name(deviceName);
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (device == nullptr) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // The null test comes first because making a null context current succeeds and merely detaches
    // the present one.
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context, nullptr));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::OpenLoopback(int frequency) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || render == nullptr) return nullptr;
    ALCdevice* device = open(nullptr);
    if (device == nullptr) return nullptr;
    // Pairs of key and value, closed by a zero. Channels and sample type must match the float
    // stereo span that Render passes on.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            frequency,       ALC_HRTF_SOFT,        ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context, render));
}

OpenAlBackend::OpenAlBackend(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render)
    : device_(device), context_(context), render_(render) {
    // Volume falls as minDistance / distance beyond minDistance and stops falling at
    // maxDistance: the inverse-distance rule every 3D sound of the game is tuned for.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

OpenAlBackend::~OpenAlBackend() {
    // Sources go first, since OpenAL refuses to delete a buffer still attached to one, and both
    // deletions need the context to be current. Only then is the context released and destroyed,
    // and its device closed last.
    for (const Voice& v : voices_)
        if (v.source != 0) alDeleteSources(1, &v.source);
    for (const Buffer& b : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

OpenAlBackend::Voice* OpenAlBackend::Find(VoiceId voice) {
    if (voice == 0 || voice > voices_.size() || voices_[voice - 1].source == 0) return nullptr;
    return &voices_[voice - 1];
}

const OpenAlBackend::Voice* OpenAlBackend::Find(VoiceId voice) const { return const_cast<OpenAlBackend*>(this)->Find(voice); }

VoiceId OpenAlBackend::CreateVoice() {
    // Clears any earlier error so that the check below sees only what alGenSources did.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) {
        if (!warnedOutOfSources_) Log::Warning("every OpenAL source is in use; further sounds are dropped until one ends");
        warnedOutOfSources_ = true;
        // Find refuses 0, so later calls with this id do nothing.
        return 0;
    }
    auto freeSlot = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.source == 0; });
    if (freeSlot == voices_.end()) freeSlot = voices_.insert(voices_.end(), Voice{});
    *freeSlot = Voice{source, nullptr, false};
    return static_cast<VoiceId>(freeSlot - voices_.begin() + 1);
}

void OpenAlBackend::DestroyVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        alSourceStop(v->source);
        alDeleteSources(1, &v->source);
        *v = Voice{};
    }
}

ALuint OpenAlBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    // Deletes the OpenAL buffers before erase_if drops the entries holding their names. The sweep
    // runs only here, so the buffer of a clip that is gone stays until the next call or the
    // destructor.
    for (const Buffer& b : buffers_)
        if (b.clip.expired()) alDeleteBuffers(1, &b.buffer);
    std::erase_if(buffers_, [](const Buffer& b) { return b.clip.expired(); });
    for (const Buffer& b : buffers_)
        if (b.clip.lock() == clip) return b.buffer;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const std::span<const int16_t> data = clip->data();
    alBufferData(buffer, clip->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.data(),
                 static_cast<ALsizei>(data.size_bytes()), clip->frequency());
    buffers_.push_back({clip, buffer});
    return buffer;
}

void OpenAlBackend::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float fromSeconds) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    if (clip == nullptr || clip->samples() == 0) {
        Stop(voice);
        return;
    }
    // OpenAL rejects a change of buffer on a playing or paused source.
    alSourceStop(v->source);
    // The voice still holds its old clip while BufferFor sweeps, so the buffer being replaced is
    // not deleted while attached. v->clip may change only after this line.
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
    v->clip = std::move(clip);
    v->paused = false;
    alSourcef(v->source, AL_SEC_OFFSET, std::clamp(fromSeconds, 0.0f, v->clip->length()));
    alSourcePlay(v->source);
    // alSourcePlay knows nothing of the listener's pause, so a voice started during it is held at
    // once.
    ApplyPause(*v);
}

void OpenAlBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        v->clip.reset();
        v->paused = false;
    }
}

void OpenAlBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = Find(voice)) {
        v->paused = paused;
        ApplyPause(*v);
    }
}

void OpenAlBackend::ApplyPause(const Voice& v) const {
    ALint state = AL_INITIAL;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // Either pause is enough to hold the source, so lifting one does not resume a voice the other
    // still holds. A source that has stopped matches neither branch below, which keeps an ended
    // clip from starting again.
    const bool hold = v.paused || listenerPaused_;
    if (hold && state == AL_PLAYING) alSourcePause(v.source);
    else if (!hold && state == AL_PAUSED) alSourcePlay(v.source);
}

void OpenAlBackend::Seek(VoiceId voice, float seconds) {
    if (Voice* v = Find(voice); v != nullptr && v->clip != nullptr)
        alSourcef(v->source, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, v->clip->length()));
}

void OpenAlBackend::Update(VoiceId voice, const VoiceParams& params) {
    const Voice* v = Find(voice);
    if (v == nullptr) return;
    const ALuint s = v->source;
    alSourcef(s, AL_GAIN, std::clamp(params.volume, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, std::max(params.pitch, kMinimumPitch));
    alSourcei(s, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    if (params.spatialBlend <= 0) {
        // Pinned to the listener: heard straight, at full volume, wherever it is.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        return;
    }
    const float minDistance = std::max(params.minDistance, 0.0f);
    // Undoes the listener-relative mode that an earlier update without spatial blend may have left
    // on this source.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    AlVector(s, AL_POSITION, params.position);
    alSourcef(s, AL_REFERENCE_DISTANCE, minDistance);
    // Keeps the range from inverting: a minimum of 10 with a maximum of 5 gives 10 for both, and
    // the volume then does not fall with distance.
    alSourcef(s, AL_MAX_DISTANCE, std::max(params.maxDistance, minDistance));
    // The blend weakens the distance rule, where gain is min / (min + blend * (distance - min)):
    // at distance 3 with a minimum of 1, blend 1 gives 1/3 and blend 0.5 gives 1/2.
    alSourcef(s, AL_ROLLOFF_FACTOR, std::min(params.spatialBlend, 1.0f));
}

VoiceStatus OpenAlBackend::Status(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (v == nullptr || v->clip == nullptr) return {};
    ALint state = AL_INITIAL;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // The voice keeps its clip after playing out, as the buffer is still attached, so a natural
    // end shows only in the source's state.
    if (state != AL_PLAYING && state != AL_PAUSED) return {};
    float time = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &time);
    return {true, time};
}

void OpenAlBackend::SetListener(const ListenerParams& listener) {
    alListener3f(AL_POSITION, listener.position.x, listener.position.y, -listener.position.z);
    const Vec3 at = Rotate(listener.rotation, kVecForward);
    const Vec3 up = Rotate(listener.rotation, kVecUp);
    const ALfloat orientation[] = {at.x, at.y, -at.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::max(listener.volume, 0.0f));
    if (listener.paused == listenerPaused_) return;
    // Must be set before the loop, because ApplyPause reads it.
    listenerPaused_ = listener.paused;
    for (const Voice& v : voices_)
        if (v.source != 0 && v.clip != nullptr) ApplyPause(v);
}

void OpenAlBackend::Render(std::span<float> interleavedStereo) {
    // OpenAL counts frames, not floats: a span of 960 floats asks for 480 frames.
    if (render_ != nullptr) render_(device_, interleavedStereo.data(), static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

}  // namespace engine

// The mixer on OpenAL Soft. The device mixes and pans; distance, blend and Doppler are worked out in
// spatial.cpp and handed over as a gain, a pitch and a listener-relative direction, so OpenAL's own
// distance model and Doppler are switched off. Headless, the loopback device renders on our call,
// which makes the mix and the audio clock a pure function of the frames run.
#include "engine/audio/detail/mixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"

// Plays clips through a fixed pool of voices, each of which gets its device source on first use.
// Play and PlayOneShot take a voice, bind the clip's buffer, place the sound with Apply, then
// start or schedule it. Update refreshes the listener, collects finished and ownerless voices and
// reapplies the owners' fields. On loopback, Render produces the samples, starts scheduled voices
// on time and advances the clock; on a real device Update starts them. A voice silenced by the
// global pause is marked held, which keeps that pause apart from a source's own Pause.
static_assert(sizeof(ALuint) == sizeof(unsigned), "voices keep device sources as unsigned");

namespace engine::detail {

// Owns the device and its context. A half-opened one can simply be dropped, since the destructor
// skips whatever is still null. The function pointers stay null when an extension is absent, and
// callers test them.
struct Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCGETINTEGER64VSOFT getInteger64 = nullptr;  // the device clock, when the driver has one
    LPALDEFERUPDATESSOFT deferUpdates = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates = nullptr;
    int64_t clockBase = 0;  // nanoseconds of the device clock at open
    std::chrono::steady_clock::time_point openedAt = std::chrono::steady_clock::now();

    ~Device() {
        // A context must not be current when it is destroyed, and it has to go before its device.
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};

namespace {

constexpr float kTeleportSpeed = 200.0f;     // faster than this between frames is a jump, not motion
constexpr float kMaxGain = 4.0f;             // a one-shot may be scaled above the source's volume
constexpr int kReservedMixesPerSecond = 10;  // a mix is reserved for frames up to a tenth of a second

// How fast something moved since the frame before; a jump faster than kTeleportSpeed is no motion.
Vector3 Motion(const Vector3& now, const Vector3& before, float deltaSeconds) {
    // Callers pass a positive deltaSeconds. At 60 frames a second, 3 units in a frame is 180 units
    // a second and counts as motion; 4 units is 240 and gives zero.
    const Vector3 velocity = (now - before) / deltaSeconds;
    return glm::length(velocity) < kTeleportSpeed ? velocity : Vector3(0.0f);
}

std::unique_ptr<Device> OpenDevice(int maxVoices) {
    auto d = std::make_unique<Device>();
    d->device = alcOpenDevice(nullptr);
    if (!d->device) return nullptr;
    const ALCint attrs[] = {ALC_MONO_SOURCES, maxVoices, 0};
    d->context = alcCreateContext(d->device, attrs);
    if (!d->context || !alcMakeContextCurrent(d->context)) return nullptr;
    if (alcIsExtensionPresent(d->device, "ALC_SOFT_device_clock")) {
        d->getInteger64 =
            reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(d->device, "alcGetInteger64vSOFT"));
        // Clock subtracts this base, so audio time counts from the opening of the device.
        if (d->getInteger64) d->getInteger64(d->device, ALC_DEVICE_CLOCK_SOFT, 1, &d->clockBase);
    }
    return d;
}

std::unique_ptr<Device> OpenLoopback(int sampleRate, int maxVoices, std::string& why) {
    // The loopback functions are looked up on a null device because they are needed before any
    // device exists.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "the OpenAL library has no loopback device";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto d = std::make_unique<Device>();
    d->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // The open call stands last so that it runs only once every entry point has been found.
    if (!open || !supported || !d->renderSamples || !(d->device = open(nullptr))) {
        why = "the loopback device could not be opened";
        return nullptr;
    }
    if (!supported(d->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        why = "the loopback device cannot mix stereo floats at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    // No HRTF and no limiter: the mix is plain panning and gain, the same on every machine.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            ALC_MONO_SOURCES,
                            maxVoices,
                            0};
    d->context = alcCreateContext(d->device, attrs);
    if (!d->context || !alcMakeContextCurrent(d->context)) {
        why = "the loopback device refused its format";
        return nullptr;
    }
    return d;
}

}  // namespace

Mixer* Mixer::Current() {
    return Services().audio;
}

Mixer::Mixer(const AudioSettings& settings) : sampleRate_(settings.sampleRate) {
    assert(!Services().audio && "only one AudioModule runs at a time");
    assert(settings.sampleRate > 0 && settings.maxVoices > 0);
    // Registered before anything is opened, so Current returns this mixer even when audio turns
    // out to be off. The calls then find device_ null or voices_ empty and do nothing.
    Services().audio = this;
    if (!settings.headless) {
        device_ = OpenDevice(settings.maxVoices);
        if (device_) {
            loopback_ = false;
            ALCint frequency = 0;
            alcGetIntegerv(device_->device, ALC_FREQUENCY, 1, &frequency);
            // The card may run at another rate than the settings asked for; sampleRate_ follows
            // the card.
            if (frequency > 0) sampleRate_ = frequency;
        } else {
            Log::Warning(
                "No audio device could be opened: sound is mixed to a loopback device and not heard");
        }
    }
    if (!device_) {
        std::string why;
        device_ = OpenLoopback(sampleRate_, settings.maxVoices, why);
        if (!device_) {
            Log::Error("Audio is off: ", why);
            return;
        }
    }
    // Needs a current context, so it comes after a device has been opened.
    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        device_->deferUpdates =
            reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        device_->processUpdates =
            reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    }
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    voices_.resize(static_cast<size_t>(settings.maxVoices));
    // A frame's mix and its voice starts keep their storage: frames of the usual length, and the odd
    // one a sample longer where the running total rounds up, mix without allocating.
    starts_.reserve(voices_.size());
    // Two floats per frame: at 48000 Hz this reserves 9600 floats, or 4800 stereo frames.
    lastMix_.reserve(static_cast<size_t>(sampleRate_ / kReservedMixesPerSecond) * 2);
    // Volume and pause may have been set before this mixer existed, so both are taken over here.
    SetMasterVolume(AudioSystem::masterVolume());
    paused_ = AudioSystem::paused();
}

Mixer::~Mixer() {
    if (device_) {
        // Sources go first, because a buffer still attached to a source cannot be deleted. Both
        // need the context, so the device is closed last.
        for (Voice& v : voices_) {
            if (!v.source) continue;
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.second);
    }
    device_.reset();
    if (Services().audio == this) Services().audio = nullptr;
}

double Mixer::Clock() const {
    // On loopback, time is the count of frames rendered: 24000 at 48000 Hz is 0.5 s. Without a
    // device Render still counts frames, so the clock keeps moving.
    if (!device_ || loopback_) return static_cast<double>(rendered_) / sampleRate_;
    if (device_->getInteger64) {
        ALCint64SOFT ns = 0;
        device_->getInteger64(device_->device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
        return static_cast<double>(ns - device_->clockBase) * 1e-9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - device_->openedAt).count();
}

// ---------------------------------------------------------------------------------------------
// Voices.

Mixer::Voice* Mixer::Find(VoiceId id) {
    // Indices are one-based and 0 means no voice. The generation must match too, so an id kept by
    // a source goes dead once its voice is released or given to another sound.
    if (id.index == 0 || id.index > voices_.size()) return nullptr;
    Voice& v = voices_[id.index - 1];
    return v.state != State::Free && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
    return const_cast<Mixer*>(this)->Find(id);
}

VoiceId Mixer::IdOf(const Voice& v) const {
    return {static_cast<uint32_t>(&v - voices_.data()) + 1, v.generation};
}

bool Mixer::Owns(const Voice& v, const AudioSource& source) const {
    return v.state != State::Free && v.owner.Get() == &source;
}

int Mixer::DeviceState(const Voice& v) const {
    // Device states are AL_INITIAL after a rewind, AL_PLAYING, AL_PAUSED and AL_STOPPED. Only the
    // device knows when a clip has run out, so the mixer's own state can lag behind until Update
    // collects the voice.
    ALint state = AL_INITIAL;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state;
}

// Prefers a free voice that already has a device source, then a free one without, then the oldest
// one-shot. A source's main voice is never cut off. Returns null when nothing can be had.
Mixer::Voice* Mixer::Acquire() {
    Voice* chosen = nullptr;
    for (Voice& v : voices_) {
        if (v.state != State::Free) continue;
        if (v.source) {
            chosen = &v;
            break;
        }
        if (!chosen) chosen = &v;
    }
    if (!chosen) {
        // Every voice is busy: cut off the oldest one-shot rather than drop the new sound.
        for (Voice& v : voices_)
            if (v.oneShot && (!chosen || v.serial < chosen->serial)) chosen = &v;
        if (!warnedVoices_) {
            warnedVoices_ = true;
            Log::Warning("All ", voices_.size(), " audio voices are busy: ",
                         chosen ? "the oldest one-shot sounds are cut off" : "new sounds are dropped");
        }
        if (!chosen) return nullptr;
        Release(*chosen);
    }
    if (!chosen->source) {
        // Clears any earlier error, so the check below sees only the result of creating the
        // source.
        alGetError();
        alGenSources(1, &chosen->source);
        if (alGetError() != AL_NO_ERROR) {
            chosen->source = 0;
            if (!warnedVoices_) {
                warnedVoices_ = true;
                Log::Warning("The audio device has no more voices: new sounds are dropped");
            }
            return nullptr;
        }
        // Placement is ours: the device sees listener-relative directions and no distance model.
        alSourcei(chosen->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(chosen->source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcef(chosen->source, AL_MAX_GAIN, kMaxGain);
    }
    // The counter lives in the services, not in the mixer, so an id left over from an earlier
    // mixer does not match a voice of this one.
    chosen->generation = ++Services().voiceGeneration;
    chosen->state = State::Scheduled;  // in use; the caller sets the real state
    chosen->held = false;
    chosen->placed = false;
    chosen->pendingOffset = 0.0f;
    chosen->serial = ++serial_;
    // Impossible values, so the first Apply sends every setting to the device. NaN differs even
    // from itself, which forces the direction through.
    chosen->applied = VoiceMix{-1.0f, -1.0f, Vector3(NAN), -1.0f};
    chosen->appliedLoop = -1;
    return chosen;
}

// Frees the voice but keeps its device source and bound clip for reuse; the next Bind of the same
// clip then has nothing to send. The new generation makes all ids handed out for it stale.
void Mixer::Release(Voice& v) {
    if (v.source) alSourceStop(v.source);
    v.state = State::Free;
    v.held = false;
    v.owner = nullptr;
    v.generation = ++Services().voiceGeneration;
}

// Uploads a clip once and shares its buffer between voices. The source must not be playing or
// paused, since the device refuses to change its buffer then; callers rewind it first.
bool Mixer::Bind(Voice& v, const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it == buffers_.end()) {
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(buffer, format, clip->data().data(),
                     static_cast<ALsizei>(clip->data().size() * sizeof(int16_t)), clip->frequency());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            Log::Error("Audio clip \"", clip->name(), "\" could not be handed to the audio device");
            return false;
        }
        // The entry holds the clip as well as the buffer. That keeps the clip alive, so its
        // address, which is the key, cannot come to mean another clip.
        it = buffers_.emplace(clip.get(), std::make_pair(clip, buffer)).first;
    }
    if (v.clip != clip) {
        alSourcei(v.source, AL_BUFFER, 0);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(it->second.second));
        // A stereo clip plays its channels straight to the speakers, as music should.
        alSourcei(v.source, AL_DIRECT_CHANNELS_SOFT, clip->channels() == 2 ? AL_TRUE : AL_FALSE);
        v.clip = clip;
    }
    return true;
}

// Needs the clip, owner and oneShot of the voice to be set already. In a 2 s clip, 5 s becomes 1 s
// when looping; otherwise it becomes 2 s less one sample. Negative and NaN offsets become 0.
float Mixer::Clamp(const Voice& v, float seconds) const {
    const float length = v.clip->length();
    if (!(seconds > 0.0f)) return 0.0f;
    if (seconds < length) return seconds;
    const bool loops = !v.oneShot && v.owner && v.owner->loop;
    // One sample short of the end: the device refuses an offset at the end itself.
    return loops ? std::fmod(seconds, length) : std::max(0.0f, length - 1.0f / v.clip->frequency());
}

void Mixer::Start(Voice& v, const AudioSource& owner) {
    v.state = State::Playing;
    // During a global pause the voice counts as playing but stays silent on the device;
    // SetPaused(false) starts it later.
    v.held = paused_ && !owner.ignoreListenerPause;
    if (!v.held) alSourcePlay(v.source);
}

void Mixer::Play(AudioSource& source, std::shared_ptr<const AudioClip> clip, double startTime) {
    if (!device_ || !clip) return;
    // A source has one main voice, so playing again restarts that voice instead of layering a
    // second.
    Voice* v = Find(source.voice_);
    if (!v) {
        v = Acquire();
        if (!v) return;
    }
    // Rewinding stops the sound, allows Bind to change the buffer and puts the device in
    // AL_INITIAL, the state in which Time and SetTime rely on pendingOffset.
    alSourceRewind(v->source);
    if (!Bind(*v, clip)) {
        Release(*v);
        return;
    }
    source.voice_ = IdOf(*v);
    v->owner = &source;
    v->oneShot = false;
    v->volumeScale = 1.0f;
    // A reused voice forgets its last position, so moving the source between two plays is not
    // heard as Doppler.
    v->placed = false;
    v->serial = ++serial_;
    v->pendingOffset = Clamp(*v, source.startTime_);
    source.startTime_ = 0.0f;
    if (v->pendingOffset > 0.0f) alSourcef(v->source, AL_SEC_OFFSET, v->pendingOffset);
    // Placed before it starts, so the first samples already have the right gain and direction. A
    // delta of 0 gives no velocity.
    Apply(*v, source, 0.0f);
    // A time that has already passed starts at once instead of being scheduled.
    if (startTime >= 0.0 && startTime > Clock()) {
        v->state = State::Scheduled;
        v->startTime = startTime;
        v->held = paused_ && !source.ignoreListenerPause;
    } else {
        Start(*v, source);
    }
}

void Mixer::PlayOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!device_ || !clip) return;
    // Takes a new voice each time and leaves source.voice_ alone, so one-shots overlap each other
    // and the main sound, and Time and SetTime do not see them.
    Voice* v = Acquire();
    if (!v) return;
    alSourceRewind(v->source);
    if (!Bind(*v, clip)) {
        Release(*v);
        return;
    }
    v->owner = &source;
    v->oneShot = true;
    v->volumeScale = std::max(0.0f, volumeScale);
    Apply(*v, source, 0.0f);
    Start(*v, source);
}

void Mixer::Stop(AudioSource& source) {
    // Covers one-shots as well as the main voice.
    for (Voice& v : voices_)
        if (Owns(v, source)) Release(v);
    source.voice_ = {};
}

void Mixer::Pause(AudioSource& source) {
    for (Voice& v : voices_) {
        if (!Owns(v, source) || v.state == State::Paused) continue;
        // A held voice is already silent on the device, so only its state changes.
        if (v.state == State::Playing && !v.held) alSourcePause(v.source);
        v.state = State::Paused;
        // From here the source's own pause rules: SetPaused skips paused voices, and Start works
        // out held again on UnPause.
        v.held = false;
    }
}

bool Mixer::UnPause(AudioSource& source) {
    bool resumed = false;
    for (Voice& v : voices_) {
        if (!Owns(v, source) || v.state != State::Paused) continue;
        Start(v, source);
        resumed = true;
    }
    return resumed;
}

bool Mixer::Resume(AudioSource& source, const AudioClip* clip) {
    const Voice* main = Find(source.voice_);
    // Only the main voice decides, but UnPause then wakes the source's paused one-shots too.
    if (!main || main->state != State::Paused || main->clip.get() != clip) return false;
    UnPause(source);
    return true;
}

bool Mixer::IsPlaying(const AudioSource& source) const {
    for (const Voice& v : voices_) {
        if (!Owns(v, source)) continue;
        if (v.state == State::Scheduled) return true;
        // A held voice counts as playing although the device is silent. Otherwise the device is
        // asked, so a finished clip reads as stopped before Update collects it.
        if (v.state == State::Playing && (v.held || DeviceState(v) == AL_PLAYING)) return true;
    }
    return false;
}

bool Mixer::Time(const AudioSource& source, float& seconds) const {
    const Voice* v = Find(source.voice_);
    if (!v) return false;
    const int state = DeviceState(*v);
    // Not yet played, whether scheduled or held, so the answer is the offset it will start from.
    if (state == AL_INITIAL) {
        seconds = v->pendingOffset;
    } else if (state == AL_STOPPED) {
        seconds = 0.0f;  // finished, not yet collected
    } else {
        alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    }
    return true;
}

bool Mixer::SetTime(AudioSource& source, float seconds) {
    Voice* v = Find(source.voice_);
    if (!v) return false;
    seconds = Clamp(*v, seconds);
    // Remembered for Time, which reads pendingOffset until the device source is first played.
    if (DeviceState(*v) == AL_INITIAL) v->pendingOffset = seconds;
    alSourcef(v->source, AL_SEC_OFFSET, seconds);
    return true;
}

int Mixer::VoiceCount() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.state != State::Free; }));
}

// ---------------------------------------------------------------------------------------------
// Everything at once.

void Mixer::SetMasterVolume(float volume) {
    if (device_) alListenerf(AL_GAIN, Math::Clamp01(volume));
}

void Mixer::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    for (Voice& v : voices_) {
        if (v.state != State::Playing && v.state != State::Scheduled) continue;
        const AudioSource* owner = v.owner.Get();
        if (!owner || owner->ignoreListenerPause) continue;
        if (paused && !v.held) {
            // A scheduled voice has nothing sounding to pause; the held mark alone keeps it from
            // starting.
            if (v.state == State::Playing) alSourcePause(v.source);
            v.held = true;
        } else if (!paused && v.held) {
            v.held = false;
            if (v.state == State::Playing) alSourcePlay(v.source);
        }
    }
}

void Mixer::ShiftOrigin(const Vector3& shift) {
    // The remembered positions move with the world, so the shift is not taken for motion. A shift
    // of 2 units at 60 frames a second would otherwise pass as 120 units a second, below the
    // teleport limit.
    listener_.position += shift;
    for (Voice& v : voices_) v.lastPosition += shift;
}

ListenerPose Mixer::Listen(float deltaSeconds) {
    ListenerPose pose;
    AudioListener* listener = AudioListener::active();
    if (listener) {
        const Transform* t = listener->transform();
        pose.position = t->position();
        pose.rotation = t->rotation();
        // Velocity is measured only against the same listener; after a switch the distance between
        // two listeners is not motion.
        if (lastListener_.Get() == listener && deltaSeconds > 0.0f)
            pose.velocity = Motion(pose.position, listener_.position, deltaSeconds);
    }
    lastListener_ = listener;
    listener_ = pose;
    return pose;
}

void Mixer::Apply(Voice& v, const AudioSource& owner, float deltaSeconds) {
    SourcePose s;
    s.position = owner.transform()->position();
    // Velocity needs a position from an earlier Apply of this same sound, which placed records.
    if (v.placed && deltaSeconds > 0.0f) s.velocity = Motion(s.position, v.lastPosition, deltaSeconds);
    v.lastPosition = s.position;
    v.placed = true;
    // The scale is applied after the clamp, so a one-shot can exceed 1: volume 1 with scale 2
    // gives 2. The final gain is cut at kMaxGain.
    s.volume = Math::Clamp01(owner.volume) * v.volumeScale;
    s.mute = owner.mute;
    s.pitch = owner.pitch;
    s.spatialBlend = owner.spatialBlend;
    s.minDistance = owner.minDistance;
    s.maxDistance = owner.maxDistance;
    s.dopplerLevel = owner.dopplerLevel;
    if (s.spatialBlend > 0.0f && !AudioListener::active() && !warnedNoListener_) {
        warnedNoListener_ = true;
        Log::Warning("No AudioListener is enabled: 3D sounds are placed around the world origin");
    }

    // The result is compared with what was last sent, and only differences go to the device.
    const VoiceMix mix = Spatialize(s, listener_);
    if (mix.gain != v.applied.gain) alSourcef(v.source, AL_GAIN, std::min(mix.gain, kMaxGain));
    // The device takes no pitch of 0; a frozen source just crawls.
    if (mix.pitch != v.applied.pitch) alSourcef(v.source, AL_PITCH, std::max(mix.pitch, 1e-3f));
    if (mix.direction != v.applied.direction)
        alSource3f(v.source, AL_POSITION, mix.direction.x, mix.direction.y, mix.direction.z);
    if (mix.radius != v.applied.radius) alSourcef(v.source, AL_SOURCE_RADIUS, mix.radius);
    v.applied = mix;
    const int loop = !v.oneShot && owner.loop ? 1 : 0;
    if (loop != v.appliedLoop) {
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        v.appliedLoop = loop;
    }
}

void Mixer::Update(float deltaSeconds) {
    if (!device_) return;
    if (device_->deferUpdates && !loopback_) device_->deferUpdates();  // the frame's changes land together
    // Must come before the voices, since Apply places them against listener_.
    Listen(deltaSeconds);
    // Read once, so all voices are judged against the same time. With frames of 20 ms, a voice due
    // within the next 10 ms starts now and a later one waits.
    const double now = Clock();
    for (Voice& v : voices_) {
        if (v.state == State::Free) continue;
        const AudioSource* owner = v.owner.Get();
        if (!owner) {
            // The owner is gone, so nothing could steer or stop this voice any more.
            Release(v);
            continue;
        }
        if (v.state == State::Playing && !v.held && DeviceState(v) == AL_STOPPED) {
            Release(v);
            continue;
        }
        // A sound card mixes on its own time: start scheduled voices on the frame nearest their time.
        if (v.state == State::Scheduled && !v.held && !loopback_ && v.startTime <= now + deltaSeconds * 0.5)
            Start(v, *owner);
        Apply(v, *owner, deltaSeconds);
    }
    if (device_->processUpdates && !loopback_) device_->processUpdates();
}

// Fills lastMix_ with interleaved stereo and moves the loopback clock on. With no frames, no
// device or a real one, the mix is silence of the requested length.
void Mixer::Render(int64_t frames) {
    const size_t samples = static_cast<size_t>(std::max<int64_t>(frames, 0)) * 2;
    // A longer mix than any before grows with room to spare, so that one a little longer again
    // does not grow it once more.
    if (samples > lastMix_.capacity()) lastMix_.reserve(samples + samples / 4);
    lastMix_.resize(samples);
    if (frames <= 0 || !device_ || !loopback_) {
        std::fill(lastMix_.begin(), lastMix_.end(), 0.0f);
        rendered_ += std::max<int64_t>(frames, 0);
        return;
    }
    // Scheduled voices start on their own sample: the mix is cut into runs between starts.
    std::vector<std::pair<int64_t, size_t>>& starts = starts_;
    starts.clear();
    // At 48000 Hz with 24000 frames done and 800 asked for, a voice set for 0.51 s falls on frame
    // 24480: 480 frames are mixed, the voice starts, then the other 320 follow.
    const int64_t end = rendered_ + frames;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // Held voices stay scheduled; if their time passes meanwhile, they start at the beginning
        // of the first mix after the pause ends.
        if (v.state != State::Scheduled || v.held) continue;
        const int64_t at = std::llround(v.startTime * sampleRate_);
        // A start time already behind the clock is moved up to the first frame of this mix.
        if (at < end) starts.emplace_back(std::max(at, rendered_), i);
    }
    // The runs below only go forward, so the starts must be in time order; equal times fall back
    // to voice order.
    std::sort(starts.begin(), starts.end());
    int64_t at = rendered_;
    auto mixTo = [&](int64_t until) {
        // Voices starting on the same frame need no mixing between them.
        if (until <= at) return;
        device_->renderSamples(device_->device, lastMix_.data() + (at - rendered_) * 2,
                               static_cast<ALCsizei>(until - at));
        at = until;
    };
    for (const auto& [sample, index] : starts) {
        mixTo(sample);
        Voice& v = voices_[index];
        // A voice whose owner is gone is left unstarted for Update to release.
        if (const AudioSource* owner = v.owner.Get()) Start(v, *owner);
    }
    mixTo(end);
    rendered_ = end;
}

}  // namespace engine::detail

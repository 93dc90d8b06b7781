// The mixer: the OpenAL Soft device and context, a fixed set of voices (device sources) handed to
// AudioSources as they play, clip buffers, the listener pause and the audio clock. OpenAL types stay
// in mixer.cpp; this header only names them by their plain integer handles.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/detail/spatial.h"

namespace engine::detail {

struct Device;  // the OpenAL device, context and extension entry points

class Mixer {
public:
    explicit Mixer(const AudioSettings& settings);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The running mixer, or null.
    static Mixer* Current();

    // A device (a sound card or the loopback) is open; otherwise every call does nothing.
    bool ok() const { return device_ != nullptr; }
    bool loopback() const { return loopback_; }
    int sampleRate() const { return sampleRate_; }
    double Clock() const;

    // `startTime` below 0 plays now; otherwise at that audio-clock time.
    void Play(AudioSource& source, std::shared_ptr<const AudioClip> clip, double startTime);
    void PlayOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale);
    void Stop(AudioSource& source);
    void Pause(AudioSource& source);
    // False when nothing of the source was paused.
    bool UnPause(AudioSource& source);
    // Play() on a paused source: resumes it when its clip is still `clip`; false otherwise.
    bool Resume(AudioSource& source, const AudioClip* clip);
    bool IsPlaying(const AudioSource& source) const;
    // False when the source has no voice for its clip.
    bool Time(const AudioSource& source, float& seconds) const;
    bool SetTime(AudioSource& source, float seconds);

    void SetMasterVolume(float volume);
    void SetPaused(bool paused);

    // Places every voice from its source's transform and settings and frees finished ones.
    void Update(float deltaSeconds);
    // The world moved by `shift`: the positions kept for working out motion (Doppler) move along,
    // so that the shift does not read as a jump.
    void ShiftOrigin(const Vector3& shift);
    // Loopback: mixes `frames` more sample frames, starting scheduled voices on their sample.
    void Render(int64_t frames);
    int64_t renderedFrames() const { return rendered_; }
    std::span<const float> lastMix() const { return lastMix_; }
    int VoiceCount() const;

private:
    enum class State { Free, Scheduled, Playing, Paused };
    struct Voice {
        unsigned source = 0;  // the device source, made on first use
        uint32_t generation = 0;
        State state = State::Free;
        bool oneShot = false;
        bool held = false;  // stopped by the listener pause; resumes with it
        Ref<AudioSource> owner;
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1.0f;
        double startTime = 0.0;      // of a scheduled voice, on the audio clock
        float pendingOffset = 0.0f;  // where a voice not yet started will start
        uint64_t serial = 0;         // start order: the oldest one-shot is cut off first
        Vector3 lastPosition{0.0f};
        bool placed = false;
        // What the device last got, so that a still source costs no calls.
        VoiceMix applied{-1.0f, -1.0f, Vector3(NAN), -1.0f};
        int appliedLoop = -1;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    VoiceId IdOf(const Voice& v) const;
    Voice* Acquire();
    void Release(Voice& v);
    bool Bind(Voice& v, const std::shared_ptr<const AudioClip>& clip);
    void Start(Voice& v, const AudioSource& owner);
    void Apply(Voice& v, const AudioSource& owner, float deltaSeconds);
    bool Owns(const Voice& v, const AudioSource& source) const;
    int DeviceState(const Voice& v) const;
    ListenerPose Listen(float deltaSeconds);
    float Clamp(const Voice& v, float seconds) const;

    std::unique_ptr<Device> device_;
    bool loopback_ = true;
    int sampleRate_ = 48000;
    bool paused_ = false;
    std::vector<Voice> voices_;
    std::unordered_map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, unsigned>> buffers_;
    uint64_t serial_ = 0;
    int64_t rendered_ = 0;
    std::vector<float> lastMix_;
    // Render's voices starting within the mix, kept across mixes so a frame does not allocate.
    std::vector<std::pair<int64_t, size_t>> starts_;
    ListenerPose listener_;
    Ref<AudioListener> lastListener_;
    bool warnedVoices_ = false;
    bool warnedNoListener_ = false;
};

}  // namespace engine::detail

// Audio: clips, sources, the listener, master volume, pausing and the audio clock, on OpenAL Soft.
//
// Needs: engine/core (components, transforms, time, log), engine/content (assets). Nothing of
// OpenAL shows here: the mixer behind these types lives in engine/audio/detail/.
//
//   engine::AudioModule audio(engine::AudioSettings{.headless = true});
//   engine.AddModule(&audio);
//   auto* src = go->AddComponent<engine::AudioSource>();
//   src->clip = {"audio/pain_big.wav"};
//   src->Play();
//
// How it behaves:
// - Sources are placed relative to the one active AudioListener (the last one enabled, normally on
//   the main camera) every frame, at the end of the frame, so they follow their objects.
// - Distance roll-off is linear: full volume up to minDistance, silent from maxDistance on.
//   spatialBlend mixes the flat (2D) and the positioned (3D) sound: 0 is flat, 1 fully 3D.
// - Headless (and on a machine without an audio device) the mix goes to OpenAL Soft's loopback
//   device. Each frame renders exactly the frame's length of samples, and the audio clock counts
//   rendered samples, so a run is deterministic and tests can read the mix. With a device, the clock
//   is the device's own (samples played).
// - Master volume and pause act on everything at once, like a listener's volume and pause;
//   sources with ignoreListenerPause keep playing while paused (a pause menu's button sounds).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

class AssetSource;

namespace detail {
class Mixer;
// A voice of the mixer, by slot and generation; stale ids (a finished voice, an old mixer) match
// nothing.
struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;
};
}  // namespace detail

// A sound in memory: interleaved 16-bit PCM, mono or stereo. Clips are immutable and shared.
class AudioClip {
public:
    // Asserts on a programming error: 1 or 2 channels, a positive frequency, whole sample frames.
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);

    // Decodes a RIFF WAVE file (16-bit PCM, mono or stereo). Null, with `error` saying what is wrong,
    // when the bytes are not such a file.
    static std::shared_ptr<const AudioClip> FromWav(std::string name, std::string_view bytes,
                                                    std::string* error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one per channel pair); `length()` seconds at `frequency()`.
    int samples() const { return static_cast<int>(data_.size() / static_cast<size_t>(channels_)); }
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<int16_t>& data() const { return data_; }

private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<int16_t> data_;
};

// The clip cache: one decoded clip per asset path, loaded on first use.
namespace AudioClips {
// Where paths resolve. Unset, clips come from the content bound to the app (ContentLibrary).
// Changing the source empties the cache.
void SetSource(std::shared_ptr<const AssetSource> assets);
// The clip at `path`; null for an empty path, and null with one log line (once per path) when the
// file is missing or malformed.
std::shared_ptr<const AudioClip> Get(const AssetPath& path);
// Registers a clip made in code under `path` (replacing what was cached there).
void Add(const AssetPath& path, std::shared_ptr<const AudioClip> clip);
void Clear();
}  // namespace AudioClips

// A sound emitter on an object. Designers set the fields; code calls Play, Stop and the rest.
class AudioSource : public Behaviour {
    CS_TYPE(AudioSource)
public:
    AssetPath clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; 2 is an octave up and ends in half the time
    bool loop = false;
    bool mute = false;        // silent, but playback goes on (the position keeps advancing)
    bool playOnAwake = true;  // plays whenever the source becomes enabled
    bool ignoreListenerPause = false;
    float spatialBlend = 0.0f;   // 0 flat (2D) .. 1 positioned (3D)
    float minDistance = 1.0f;    // full volume up to here
    float maxDistance = 500.0f;  // silent from here on (linear roll-off between)
    float dopplerLevel = 1.0f;   // 0 turns the Doppler shift off

    // Plays the clip from the start (or from the time set while stopped); on a paused source,
    // resumes. A disabled source does not play (one log line).
    void Play();
    // Starts on the audio clock at `audioTime` (seconds, AudioSystem::time()); at once if past.
    // Headless, the start is exact to the sample.
    void PlayScheduled(double audioTime);
    // Stops the clip and every one-shot of this source; the time returns to 0.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once over whatever the source plays, with this source's settings and place,
    // at volume × volumeScale. Stop() cuts it off; it does not change `clip`.
    void PlayOneShot(const AssetPath& oneShot, float volumeScale = 1.0f);

    // The clip or a one-shot is playing (a source held by the listener pause still counts;
    // a paused source does not).
    bool isPlaying() const;
    // The playback position of the clip in seconds. Set while stopped, the next Play starts there.
    float time() const;
    void SetTime(float seconds);

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::Mixer;
    detail::VoiceId voice_;   // the voice playing `clip`; one-shots are found by owner
    float startTime_ = 0.0f;  // set while stopped: where the next Play starts
};

// The ears of the scene, on the main camera: position and orientation from its transform. One
// listener is heard at a time: the one enabled last.
class AudioListener : public Behaviour {
    CS_TYPE(AudioListener)
public:
    // The listener heard now, or null (then 3D sounds are placed around the world origin).
    static AudioListener* active();

    void OnEnable() override;
    void OnDisable() override;
};

// Everything at once: master volume, pause, the audio clock.
namespace AudioSystem {
// 0 silences, 1 is full; any value between works. Kept while no module runs.
void SetMasterVolume(float volume);
float masterVolume();
// Pauses every source except those with ignoreListenerPause; they resume where they were. The audio
// clock keeps running.
void SetPaused(bool paused);
bool paused();
// Seconds of audio since the module started: the device clock, or the rendered samples headless.
double time();
// A mixer is running (headless or on a device).
bool available();
}  // namespace AudioSystem

struct AudioSettings {
    // Mix into the loopback device, frame by frame with the engine, instead of a sound card.
    bool headless = true;
    int sampleRate = 48000;
    // Voices playing at once; beyond, the oldest one-shot is cut off for the new sound.
    int maxVoices = 128;
    // Where clip paths resolve; null: the content bound to the app.
    std::shared_ptr<const AssetSource> assets;
};

// The engine module: opens the device, places the listener and sources from their transforms at the
// end of every frame and, on the loopback device, renders the frame's samples. One at a time.
class AudioModule final : public EngineModule {
public:
    explicit AudioModule(const AudioSettings& settings = {});
    explicit AudioModule(bool headless, std::shared_ptr<const AssetSource> assets = nullptr);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    void EndFrame() override;
    void OriginShifted(const Vector3& shift) override;

    // The mix goes to the loopback device (headless, or no device could be opened).
    bool loopback() const;
    int sampleRate() const;
    // The last frame's mix on the loopback device: interleaved stereo floats (left, right, ...).
    std::span<const float> LastMix() const;
    // Renders `frames` more sample frames at once, outside the engine's frame (loopback only;
    // the audio clock advances with them). Returns the mix.
    std::span<const float> Render(int frames);
    // Voices in use (playing, paused or scheduled).
    int VoiceCount() const;

private:
    void HookClock();
    std::unique_ptr<detail::Mixer> mixer_;
    Engine* hooked_ = nullptr;
    double timeBase_ = -1.0;    // the engine's unscaled time when this module rendered first
    int64_t engineFrames_ = 0;  // sample frames rendered for engine frames since then
};

void RegisterAudioTypes();

}  // namespace engine

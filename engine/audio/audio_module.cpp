// The audio module and the audio system facade: opens the mixer, drives it at the end of every frame
// and gives the engine its audio clock.
#include <cassert>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/detail/mixer.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"

namespace engine {

namespace {
// Kept while no module runs, so a setting made before the audio starts (the sound toggle) holds.
}  // namespace

namespace AudioSystem {

void SetMasterVolume(float volume) {
    Services().masterVolume = std::isfinite(volume) ? Math::Clamp01(volume) : 1.0f;
    if (detail::Mixer* mixer = detail::Mixer::Current()) mixer->SetMasterVolume(Services().masterVolume);
}

float masterVolume() {
    return Services().masterVolume;
}

void SetPaused(bool paused) {
    Services().audioPaused = paused;
    if (detail::Mixer* mixer = detail::Mixer::Current()) mixer->SetPaused(paused);
}

bool paused() {
    return Services().audioPaused;
}

double time() {
    const detail::Mixer* mixer = detail::Mixer::Current();
    return mixer ? mixer->Clock() : 0.0;
}

bool available() {
    const detail::Mixer* mixer = detail::Mixer::Current();
    return mixer && mixer->ok();
}

}  // namespace AudioSystem

void RegisterAudioTypes() {
    RegisterType<AudioSource>();
    RegisterType<AudioListener>();
}

AudioModule::AudioModule(bool headless, std::shared_ptr<const AssetSource> assets)
    : AudioModule(AudioSettings{.headless = headless, .assets = std::move(assets)}) {}

AudioModule::AudioModule(const AudioSettings& settings) {
    RegisterAudioTypes();
    if (settings.assets) AudioClips::SetSource(settings.assets);
    // A new module reads the content as it is now, not as an earlier run cached it.
    AudioClips::Clear();
    mixer_ = std::make_unique<detail::Mixer>(settings);
    HookClock();
}

AudioModule::~AudioModule() {
    if (hooked_ && Engine::Current() == hooked_) hooked_->clock().audioClock = nullptr;
    mixer_.reset();
}

void AudioModule::HookClock() {
    Engine* engine = Engine::Current();
    if (!engine || engine == hooked_) return;
    hooked_ = engine;
    detail::Mixer* mixer = mixer_.get();
    engine->clock().audioClock = [mixer] { return mixer->Clock(); };
}

void AudioModule::OriginShifted(const Vector3& shift) {
    if (mixer_) mixer_->ShiftOrigin(shift);
}

void AudioModule::EndFrame() {
    HookClock();
    const Clock& clock = hooked_->clock();
    mixer_->Update(clock.unscaledDeltaTime);
    if (!mixer_->loopback()) return;
    // The loopback renders exactly the engine's unscaled time, rounded once from its running total
    // so that frames of any length add up without drift.
    if (timeBase_ < 0.0) {
        timeBase_ = clock.unscaledTime - clock.unscaledDeltaTime;
        engineFrames_ = 0;
    }
    const int64_t total = std::llround((clock.unscaledTime - timeBase_) * mixer_->sampleRate());
    mixer_->Render(total - engineFrames_);
    engineFrames_ = total;
}

bool AudioModule::loopback() const {
    return mixer_->loopback();
}
int AudioModule::sampleRate() const {
    return mixer_->sampleRate();
}
std::span<const float> AudioModule::LastMix() const {
    return mixer_->lastMix();
}

std::span<const float> AudioModule::Render(int frames) {
    assert(frames >= 0);
    mixer_->Update(static_cast<float>(frames) / mixer_->sampleRate());
    mixer_->Render(mixer_->loopback() ? frames : 0);
    return mixer_->lastMix();
}

int AudioModule::VoiceCount() const {
    return mixer_->VoiceCount();
}

}  // namespace engine

// AudioSource: the designer's fields and the calls the game makes; the voices behind them belong to
// the mixer. Without a running AudioModule the calls do nothing and nothing plays.
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/detail/mixer.h"
#include "engine/core/log.h"

namespace engine {

// Holds a sound's settings and turns game calls into requests to the running mixer, which keeps
// the voices and reads these fields again on each update. Play and PlayScheduled share one path
// that resumes a paused voice or starts the clip afresh, while PlayOneShot adds a voice beside it.
// A position set while no voice exists waits in startTime_ for the next start.
CS_DEFINE_TYPE(AudioSource, Behaviour)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("dopplerLevel", &AudioSource::dopplerLevel)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

namespace {

// The running mixer, if `self` may start a sound: a disabled source warns and gets none.
detail::Mixer* MixerToPlay(AudioSource& self) {
    detail::Mixer* mixer = detail::Mixer::Current();
    if (mixer && !self.isActiveAndEnabled()) {
        Log::Warning("AudioSource on \"", self.gameObject()->Path(), "\" cannot play while it is disabled");
        return nullptr;
    }
    // Also null when no mixer runs, and then without a warning.
    return mixer;
}

void PlayAt(AudioSource& self, double startTime) {
    detail::Mixer* mixer = MixerToPlay(self);
    if (!mixer) return;
    std::shared_ptr<const AudioClip> clip = AudioClips::Get(self.clip);
    // If the main voice is paused on this same clip, playing continues from where it stopped and
    // startTime is ignored. With another clip the mixer restarts the voice from the new one.
    if (mixer->Resume(self, clip.get())) return;
    mixer->Play(self, std::move(clip), startTime);
}

}  // namespace

void AudioSource::Play() {
    // A negative time means at once; the mixer schedules only times from 0 up.
    PlayAt(*this, -1.0);
}

void AudioSource::PlayScheduled(double audioTime) {
    // Raised to 0 so that a negative time is not passed on as the marker Play uses.
    PlayAt(*this, std::max(0.0, audioTime));
}

void AudioSource::Stop() {
    // Dropped as well, so a position set before Stop does not leak into the next Play.
    startTime_ = 0.0f;
    if (detail::Mixer* mixer = detail::Mixer::Current()) mixer->Stop(*this);
}

void AudioSource::Pause() {
    if (detail::Mixer* mixer = detail::Mixer::Current()) mixer->Pause(*this);
}

void AudioSource::UnPause() {
    if (detail::Mixer* mixer = detail::Mixer::Current()) mixer->UnPause(*this);
}

void AudioSource::PlayOneShot(const AssetPath& oneShot, float volumeScale) {
    detail::Mixer* mixer = MixerToPlay(*this);
    if (!mixer) return;
    mixer->PlayOneShot(*this, AudioClips::Get(oneShot), volumeScale);
}

bool AudioSource::isPlaying() const {
    const detail::Mixer* mixer = detail::Mixer::Current();
    return mixer && mixer->IsPlaying(*this);
}

float AudioSource::time() const {
    // Time leaves seconds untouched when the source has no main voice, so the waiting start
    // position is the answer then.
    float seconds = startTime_;
    if (const detail::Mixer* mixer = detail::Mixer::Current()) mixer->Time(*this, seconds);
    return seconds;
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    detail::Mixer* mixer = detail::Mixer::Current();
    // Kept only when no voice took the new position; the next start uses it once and clears it.
    if (!mixer || !mixer->SetTime(*this, seconds)) startTime_ = std::max(0.0f, seconds);
}

bool AudioSource::Validate(std::string& error) const {
    struct Range {
        const char* field;
        float value, low, high;
    };
    const Range ranges[] = {
        {"volume", volume, 0.0f, 1.0f},
        {"pitch", pitch, 0.0f, 3.0f},
        {"spatialBlend", spatialBlend, 0.0f, 1.0f},
        {"dopplerLevel", dopplerLevel, 0.0f, 5.0f},
        {"minDistance", minDistance, 0.0f, INFINITY},
    };
    for (const Range& r : ranges) {
        // Asked as "inside the range" so that a NaN, which fails every comparison, is reported
        // instead of slipping through.
        if (r.value >= r.low && r.value <= r.high) continue;
        error = Log::Concat("AudioSource.", r.field, " is ", r.value, ", expected ", r.low, " to ", r.high);
        return false;
    }
    // Equal distances are refused too: 5 and 5 leave no span between them. The negated form also
    // catches NaN.
    if (!(maxDistance > minDistance)) {
        error = Log::Concat("AudioSource.maxDistance is ", maxDistance, ", expected more than minDistance (",
                            minDistance, ")");
        return false;
    }
    return true;
}

void AudioSource::OnEnable() {
    if (playOnAwake && !clip.empty()) Play();
}

// A source that goes dark (its object deactivated, the component disabled) falls silent, as a pooled
// sound object must when the pool takes it back.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    // Cuts the voices off now; otherwise they would sound until the mixer's next update finds
    // their owner gone.
    Stop();
}

}  // namespace engine

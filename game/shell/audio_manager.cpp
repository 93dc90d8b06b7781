// AudioManager: the run-wide music and sound manager (see audio_manager.h).
#include "game/shell/audio_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

CS_DEFINE_TYPE(AudioManager, engine::Behaviour)
void AudioManager::Reflect(engine::TypeBuilder<AudioManager>& t) {
    t.Field("SoundClips", &AudioManager::SoundClips)
        .Field("musicMuted", &AudioManager::musicMuted)
        .Field("lastSound", &AudioManager::lastSound)
        .Method("StopMusic", &AudioManager::StopMusic)
        .Method("PlaySound", &AudioManager::PlaySound);
}

void AudioManager::Awake() {
    // Every page scene may carry a manager so that any of them can be started on its own; the first
    // one keeps the music going across the run.
    if (instance && instance.Get() != this) {
        // Switched off first: its music source would otherwise start over the running music for the
        // rest of the frame, until the deferred destroy.
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());

    std::vector<engine::AudioSource*> found;
    gameObject()->GetComponents(found);
    Sources.assign(found.begin(), found.end());
    if (Sources.size() <= kEffectsSource) {
        engine::Log::Warning("AudioManager on \"", gameObject()->Path(), "\" has ", Sources.size(),
                             " audio sources, needs 3 (1 music, 2 effects): what has no source stays silent");
    }
}

void AudioManager::StopMusic(bool mute) {
    musicMuted = mute;
    if (engine::AudioSource* music = musicSource()) music->mute = mute;
}

void AudioManager::PlaySound(int sound) {
    if (sound < 0 || sound >= static_cast<int>(SoundClips.size())) {
        engine::Log::Error("AudioManager: no sound clip number ", sound, " (", SoundClips.size(),
                           " clips are set); the sound is skipped");
        return;
    }
    lastSound = sound;
    engine::AudioSource* effects = effectsSource();
    if (!effects) return;
    effects->Stop();
    effects->clip = SoundClips[static_cast<size_t>(sound)];
    if (!effects->clip.empty()) effects->Play();
}

}  // namespace game

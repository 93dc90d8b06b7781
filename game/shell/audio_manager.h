// AudioManager: the one music and sound manager of the run. It survives scene loads; the first one
// created serves the whole run and later copies remove themselves before they make a sound. Pages
// mute or unmute the music and play numbered sound effects through the class-wide instance.
//
// The manager's object carries its audio sources, numbered from 0 in component order: source 1
// plays the music (clip and looping are set on it in the content, the code only mutes it), source 2
// plays the effects. Source 0 is not used by the code.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AudioManager : public engine::Behaviour {
    CS_TYPE(AudioManager)
public:
    static inline engine::Ref<AudioManager> instance;

    static constexpr size_t kMusicSource = 1;
    static constexpr size_t kEffectsSource = 2;

    // Every audio source of the manager's object, taken when it is created.
    std::vector<engine::Ref<engine::AudioSource>> Sources;
    // Sound effects by number (designer): 2 panel open or story page, 3 panel close, 4 complete
    // page, 5 failed page, 6 mission start; buttons use the number set on them.
    std::vector<engine::AssetPath> SoundClips;

    // What was last asked of the manager, for the log and the tests that follow the page flow.
    bool musicMuted = false;
    int lastSound = -1;  // none yet

    void Awake() override;

    // Mutes or unmutes the music; the music keeps playing silently, so it goes on where it would
    // have been.
    void StopMusic(bool mute);
    // Stops the effects source and plays clip `sound` of SoundClips on it: a new sound cuts off the
    // previous one. An unset clip plays nothing.
    void PlaySound(int sound);

    engine::AudioSource* musicSource() const { return SourceAt(kMusicSource); }
    engine::AudioSource* effectsSource() const { return SourceAt(kEffectsSource); }

private:
    engine::AudioSource* SourceAt(size_t index) const {
        return index < Sources.size() ? Sources[index].Get() : nullptr;
    }
};

}  // namespace game

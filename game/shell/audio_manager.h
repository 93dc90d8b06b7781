// AudioManager: the one music and sound manager of the run. It survives scene loads; the first one
// created serves the whole run and later copies remove themselves. Pages mute or unmute the music
// and play numbered sound effects through the class-wide instance.
//
// There is no audio engine yet: StopMusic and PlaySound record what they were asked (the mute flag,
// the last sound number) so the flow can be followed and tested. The sound work connects `Sources`
// to real audio sources (1 music, 2 effects) and plays `SoundClips` through them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AudioManager : public engine::Behaviour {
    CS_TYPE(AudioManager)
public:
    static inline engine::Ref<AudioManager> instance;

    // The manager's audio sources, taken at creation: entry 1 music, entry 2 effects. Empty until
    // the engine has audio sources.
    std::vector<engine::Ref<engine::Component>> Sources;
    // Sound effects by number (designer).
    std::vector<engine::AssetPath> SoundClips;

    // What was last asked of the manager.
    bool musicMuted = false;
    int lastSound = -1;  // none yet

    void Awake() override;

    // Mutes or unmutes the music; the music keeps its position.
    void StopMusic(bool mute);
    // Plays clip `sound` of SoundClips on the effects source, cutting off the previous effect.
    void PlaySound(int sound);
};

}  // namespace game

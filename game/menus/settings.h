// Settings: the menu's settings panel. Its one setting is sound on or off, shared by every settings
// panel for the whole run and never stored, so every launch starts with sound on. Sound off sets
// the master volume to 0, which silences the music and every effect at once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class Settings : public engine::Behaviour {
    CS_TYPE(Settings)
public:
    static inline bool SoundOn = true;

    engine::Ref<engine::GameObject> soundOnBtn;   // shown while sound is on
    engine::Ref<engine::GameObject> soundOffBtn;  // shown while sound is off

    void OnEnable() override;
    void ToggleSound();
    void Close();

private:
    bool firstEnable_ = true;
};

}  // namespace game

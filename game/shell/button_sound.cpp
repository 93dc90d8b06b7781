// ButtonSound: the press sound of a button (see button_sound.h).
#include "game/shell/button_sound.h"

#include "game/shell/audio_manager.h"

namespace game {

CS_DEFINE_TYPE(ButtonSound, engine::Behaviour)
void ButtonSound::Reflect(engine::TypeBuilder<ButtonSound>& t) {
    t.Field("sound", &ButtonSound::sound).Method("OnPointerDown", &ButtonSound::OnPointerDown);
}

void ButtonSound::OnPointerDown() {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySound(sound);
}

}  // namespace game

// Settings: see settings.h.
#include "game/menus/settings.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "game/shell/audio_manager.h"

namespace game {

namespace {
// Keeps the two sound buttons and the master volume in step with one static flag shared by the
// panels. A panel reads that flag at its first enable only; from then on its own ToggleSound sets
// its buttons. Closing deactivates the panel's object and destroys nothing.
constexpr int kSoundPanelClose = 3;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

CS_DEFINE_TYPE(Settings, engine::Behaviour)
void Settings::Reflect(engine::TypeBuilder<Settings>& t) {
    t.Field("soundOnBtn", &Settings::soundOnBtn)
        .Field("soundOffBtn", &Settings::soundOffBtn)
        .Method("ToggleSound", &Settings::ToggleSound)
        .Method("Close", &Settings::Close);
}

void Settings::OnEnable() {
    if (!firstEnable_) return;
    firstEnable_ = false;
    // With sound on the panel keeps its designed state.
    if (!SoundOn) {
        SetShown(soundOnBtn, false);
        SetShown(soundOffBtn, true);
    }
}

void Settings::ToggleSound() {
    engine::Log::Info("Toggle");
    // Flipped first, because the buttons and the volume below follow from the new value.
    SoundOn = !SoundOn;
    SetShown(soundOnBtn, SoundOn);
    SetShown(soundOffBtn, !SoundOn);
    engine::AudioSystem::SetMasterVolume(SoundOn ? 1.0f : 0.0f);
}

void Settings::Close() {
    // Without an AudioManager the sound is skipped, but the panel still closes.
    if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySound(kSoundPanelClose);
    gameObject()->SetActive(false);
}

}  // namespace game

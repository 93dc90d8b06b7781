// TempAudioTimer: a temporary sound object's countdown (see temp_audio_timer.h).
#include "game/pool/temp_audio_timer.h"

#include "engine/core/game_object.h"

namespace game {

// Switches a sound object off after a delay, using one routine whose id is kept in timer_. Awake
// must have stored the object in obj before a countdown ends, since the routine deactivates
// through that reference.
CS_DEFINE_TYPE(TempAudioTimer, engine::Behaviour)
void TempAudioTimer::Reflect(engine::TypeBuilder<TempAudioTimer>& t) {
    t.Field("aSource", &TempAudioTimer::aSource);
}

bool TempAudioTimer::Validate(std::string& error) const {
    if (aSource) return true;
    error = "TempAudioTimer needs \"aSource\": the audio source its sounds play on";
    return false;
}

void TempAudioTimer::Awake() {
    obj = gameObject();
}

void TempAudioTimer::DeactivateAfter(float seconds) {
    // Stopping comes first, because the next line overwrites the only id of the old countdown.
    StopRoutine(timer_);
    timer_ = StartRoutine(DeactivateTimer(seconds));
}

engine::Routine TempAudioTimer::DeactivateTimer(float seconds) {
    co_await engine::Seconds(seconds);
    if (engine::GameObject* self = obj.Get()) self->SetActive(false);
}

}  // namespace game

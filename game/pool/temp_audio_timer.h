// TempAudioTimer: the countdown of a temporary sound object (entry 0 of the object pool). When its
// sound has had the time it needs, the object switches itself off; the pool's ring hands it out again
// in turn. The countdown runs in game time, so a paused game keeps its sounds' objects.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class TempAudioTimer : public engine::Behaviour {
    CS_TYPE(TempAudioTimer)
public:
    // The object's audio source (designer, required).
    engine::Ref<engine::AudioSource> aSource;
    // The object itself, taken when it wakes.
    engine::Ref<engine::GameObject> obj;

    bool Validate(std::string& error) const override;
    void Awake() override;

    // Deactivates the object `seconds` of game time from now. A countdown still running is replaced:
    // the ring may hand out this object again while its last sound plays, and the old countdown must
    // not cut the new sound short.
    void DeactivateAfter(float seconds);

private:
    engine::Routine DeactivateTimer(float seconds);
    engine::RoutineId timer_;
};

}  // namespace game

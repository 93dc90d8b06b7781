// EnemyAi: the simple stationary enemy of the mission objects. It turns towards its target and hurts
// the player on a timer, and dies by a headshot (CharacterDamage::HeadShot calls Die). This is the
// part the NPC damage needs — the fields and a real Die that stops the attack timer; turning and the
// timer itself come with the mission objects' work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace game {

class CharacterDamage;
class PlayerWeapons;

class EnemyAi : public engine::Behaviour {
    CS_TYPE(EnemyAi)
public:
    // The name the attack timer routines run under.
    static constexpr const char* kTimerRoutine = "StartAnimations";

    float speed = 0.0f;  // turn rate, radians per second
    engine::Ref<engine::Transform> target;
    engine::Ref<CharacterDamage> CharacterDamageComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;

    // Stops the attack timer.
    void Die();
};

}  // namespace game

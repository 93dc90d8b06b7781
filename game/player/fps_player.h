// FPSPlayer: the player's hit points and death. The mission manager shows the hit points on the HUD
// and calls Die when the player is finally dead. This is the part the mission needs today; damage,
// healing, bullet time and the view glue join it with the player work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class FPSPlayer : public engine::Behaviour {
    CS_TYPE(FPSPlayer)
public:
    static inline engine::Ref<FPSPlayer> instance;

    // Current hit points; the player is down below 1.
    float hitPoints = 100.0f;
    // Cap for healing; the HUD shows hitPoints/maximumHitPoints.
    float maximumHitPoints = 200.0f;
    bool bulletTimeActive = false;
    // Set by Die: the player has died for good in this mission.
    bool dead = false;

    void Awake() override;

    // The final death, once the continue offer is declined or used up. It changes no hit points and
    // loads nothing: the mission manager fails the mission.
    void Die();
};

}  // namespace game

// Trigger volumes that hurt. DamageZone hurts the player and the NPCs standing in it, all on one timer
// (together they are hurt once per `delay`); InstantDeathCollider kills the player at any health and
// takes any other physics body out of the scene; ElevatorCrushCollider, under an elevator, kills the
// player once and re-arms when the player has left more than 1 s after the crush.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {
class Collider;
}

namespace game {

class FPSPlayer;

class DamageZone : public engine::Behaviour {
    CS_TYPE(DamageZone)
public:
    float damage = 1.0f;
    float delay = 1.75f;
    // Earliest time of the next application, for the player and every NPC alike.
    float damageTime = 0.0f;

    bool Validate(std::string& error) const override;
    void Start() override;
    void OnTriggerStay(engine::Collider* other) override;

private:
    engine::Ref<FPSPlayer> FPSPlayerComponent;
};

class InstantDeathCollider : public engine::Behaviour {
    CS_TYPE(InstantDeathCollider)
public:
    void OnTriggerEnter(engine::Collider* other) override;
};

class ElevatorCrushCollider : public engine::Behaviour {
    CS_TYPE(ElevatorCrushCollider)
public:
    engine::AssetPath squishSnd;
    bool fxPlayed = false;
    float crushTime = 0.0f;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

}  // namespace game

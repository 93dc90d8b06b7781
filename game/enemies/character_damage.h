// CharacterDamage: an NPC's hit points and its death (rag doll, death animation or a replacement
// body), and the kill report to the mission.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class CharacterDamage : public engine::Behaviour {
    CS_TYPE(CharacterDamage)
public:
    float hitPoints = 100.0f;

    // `attacker` is the attacker's transform (the player's weapon, an NPC) or null; `hitBody` the
    // body part that was hit, or null; `bodyForce` that part's impulse factor.
    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Transform* attacker, bool isPlayer, bool isExplosion, engine::Rigidbody* hitBody,
                     float bodyForce);
};

}  // namespace game

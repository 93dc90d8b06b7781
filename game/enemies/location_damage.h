// LocationDamage: one body part of an NPC; scales the hits it takes and reports headshots.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"

namespace engine {
class Transform;
}

namespace game {

class AI;

class LocationDamage : public engine::Behaviour {
    CS_TYPE(LocationDamage)
public:
    engine::Ref<AI> AIComponent;
    float damageMultiplier = 1.0f;

    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Transform* attacker, bool isPlayer, bool isExplosion);
};

}  // namespace game

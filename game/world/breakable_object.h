// BreakableObject: a destructible prop (a crate, a barrel) on the breakable layer. Bullets, arrows,
// blasts and NPC shots lower its hit points through ApplyDamage. Breaking (its sound, hiding its mesh
// and collider, releasing what is stuck to it) joins it with the pickups-and-destructibles work; today
// it only takes the damage.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class BreakableObject : public engine::Behaviour {
    CS_TYPE(BreakableObject)
public:
    // Damage it takes before breaking (designer).
    float hitPoints = 150.0f;
    bool broken = false;

    void ApplyDamage(float damage);
};

}  // namespace game

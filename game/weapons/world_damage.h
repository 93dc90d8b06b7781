// Damage to the world objects a shot or a strike can meet on the default layer: the player's and the
// NPCs' hits both go through here, so a new kind of damageable object is added in one place.
#pragma once

#include "engine/core/game_object.h"
#include "game/weapons/explosive_object.h"
#include "game/world/apple_fall.h"
#include "game/world/breakable_object.h"
#include "game/world/mine_explosion.h"

namespace game {

// Damages the first of these components found on `go`; false when it has none of them.
template <class First, class... Rest>
bool DamageFirstOf(engine::GameObject* go, float amount) {
    if (First* c = go->GetComponent<First>()) {
        c->ApplyDamage(amount);
        return true;
    }
    if constexpr (sizeof...(Rest) > 0)
        return DamageFirstOf<Rest...>(go, amount);
    else
        return false;
}

// A hit on a world object: a falling fruit takes it, and so does the first of a breakable object, an
// explosive object and a mine. Returns whether anything took damage.
inline bool DamageWorldObject(engine::GameObject* go, float amount) {
    const bool fruit = DamageFirstOf<AppleFall>(go, amount);
    return DamageFirstOf<BreakableObject, ExplosiveObject, MineExplosion>(go, amount) || fruit;
}

}  // namespace game

// Damage to the world objects a shot, a strike or a blast can meet on the default and breakable
// layers: the player's, the NPCs' and the explosives' hits all go through here, and reach the world
// pieces through WorldTarget (and the explosive object by its type), so a new kind of damageable
// object is added in one place.
#pragma once

#include "engine/core/game_object.h"
#include "game/common/world_target.h"
#include "game/weapons/explosive_object.h"

namespace game {

// Damages the first target of `kind` on `go` (Explosive: its ExplosiveObject); whether there was one.
inline bool DamageKind(engine::GameObject* go, WorldTarget::Kind kind, float amount) {
    if (kind == WorldTarget::Kind::Explosive) {
        ExplosiveObject* explosive = go->GetComponent<ExplosiveObject>();
        if (explosive) explosive->ApplyDamage(amount);
        return explosive;
    }
    for (const auto& c : go->components())
        if (auto* target = dynamic_cast<WorldTarget*>(c.get()); target && target->WorldTargetKind() == kind) {
            target->TakeWorldHit(amount);
            return true;
        }
    return false;
}

// Damages the first of these kinds present on `go`; false when it has none of them.
template <WorldTarget::Kind... kinds>
bool DamageFirstKind(engine::GameObject* go, float amount) {
    return (DamageKind(go, kinds, amount) || ...);
}

// A hit on a world object: a falling fruit takes it, and so does the first of a breakable object, an
// explosive object and a mine. Returns whether anything took damage.
inline bool DamageWorldObject(engine::GameObject* go, float amount) {
    using K = WorldTarget::Kind;
    const bool fruit = DamageKind(go, K::Loose, amount);
    return DamageFirstKind<K::Breakable, K::Explosive, K::Mine>(go, amount) || fruit;
}

// A hit on the breakable layer: only a breakable object takes it.
inline bool DamageBreakable(engine::GameObject* go, float amount) {
    return DamageKind(go, WorldTarget::Kind::Breakable, amount);
}

// A blast reaching a world object: the first of a breakable object, an explosive object, a mine and
// a fruit takes it (so mines and explosives in reach go off in turn).
inline bool BlastWorldObject(engine::GameObject* go, float amount) {
    using K = WorldTarget::Kind;
    return DamageFirstKind<K::Breakable, K::Explosive, K::Mine, K::Loose>(go, amount);
}

}  // namespace game

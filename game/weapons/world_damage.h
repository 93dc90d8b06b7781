// Damage to the world objects a shot or a strike can meet on the default layer: the player's and the
// NPCs' hits both go through here, so a new kind of damageable object is added in one place.
#pragma once

#include "engine/core/game_object.h"
#include "game/common/world_target.h"
#include "game/weapons/explosive_object.h"

namespace game {

// A hit on a world object: a falling fruit takes it, and so does the first of a breakable object, an
// explosive object and a mine. Returns whether anything took damage.
inline bool DamageWorldObject(engine::GameObject* go, float amount) {
    bool took = false;
    WorldTarget* first = nullptr;
    for (const auto& c : go->components()) {
        auto* target = dynamic_cast<WorldTarget*>(c.get());
        if (!target) continue;
        if (target->WorldTargetKind() == WorldTarget::Kind::Loose) {
            target->TakeWorldHit(amount);
            took = true;
        } else if (!first || target->WorldTargetKind() < first->WorldTargetKind()) {
            first = target;
        }
    }
    if (first && first->WorldTargetKind() < WorldTarget::Kind::Explosive) {
        first->TakeWorldHit(amount);
        return true;
    }
    if (ExplosiveObject* explosive = go->GetComponent<ExplosiveObject>()) {
        explosive->ApplyDamage(amount);
        return true;
    }
    if (first) first->TakeWorldHit(amount);
    return took || first;
}

// A hit on the breakable layer: only a breakable object takes it.
inline bool DamageBreakable(engine::GameObject* go, float amount) {
    for (const auto& c : go->components())
        if (auto* target = dynamic_cast<WorldTarget*>(c.get());
            target && target->WorldTargetKind() == WorldTarget::Kind::Breakable) {
            target->TakeWorldHit(amount);
            return true;
        }
    return false;
}

}  // namespace game

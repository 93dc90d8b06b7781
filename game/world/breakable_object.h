// BreakableObject: a destructible prop (a crate, a barrel) on the breakable layer. Bullets, arrows,
// blasts and NPC shots lower its hit points through ApplyDamage; the hit that takes them to 0 breaks
// it: its break sound (pitched down in bullet time), its mesh and box collider off, and for the rest
// of the scene whatever gets stuck in its place (bullet marks, arrows) is let go every 0.1 s. A broken
// object is never repaired or removed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "game/common/world_target.h"

namespace game {

class BreakableObject : public engine::Behaviour, public WorldTarget {
    CS_TYPE(BreakableObject)
public:
    // Damage it takes before breaking (designer).
    float hitPoints = 150.0f;
    bool broken = false;

    void ApplyDamage(float damage);

    Kind WorldTargetKind() const override { return Kind::Breakable; }
    void TakeWorldHit(float amount) override { ApplyDamage(amount); }

private:
    engine::Routine ReleaseStuck();
};

}  // namespace game

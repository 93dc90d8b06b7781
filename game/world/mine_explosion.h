// MineExplosion: a land mine. The mine itself and its proximity trigger child each carry one; the
// child has `isRadiusCollider` set and a trigger sphere. Stepped on (a player, an NPC part or any
// body entering the sphere) the mine beeps and `damageDelay` later flashes, bangs and deals its blast
// in the same frame, then stays hidden in the scene; shot (any damage) it flashes and bangs at once,
// deals its blast `damageDelay` later and is removed once its sound has finished. The blast gives the
// full `explosionDamage` to everything on `blastMask` within 1.5 × `radius` that nothing shields, and
// sets off other mines and explosives in reach.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "game/common/world_target.h"

namespace game {

class WeaponEffects;

class MineExplosion : public engine::Behaviour, public WorldTarget {
    CS_TYPE(MineExplosion)
public:
    // Damage to each target in reach, and the delay between arming and the blast (designer).
    float explosionDamage = 200.0f;
    float damageDelay = 0.2f;
    // Push per unit of the target body's mass.
    float blastForce = 15.0f;
    engine::AssetPath explosionFX, beepFx;
    // False on the mine itself, true on its proximity-trigger child (designer).
    bool isRadiusCollider = false;
    int blastMask = -1;
    int initPosMask = -1;
    // The proximity sphere's radius, read from the child at start.
    float radius = 0.0f;
    bool triggered = false;
    bool detonated = false;
    bool audioPlayed = false;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Sets the mine off; ignored on the proximity child and once it has gone off.
    void ApplyDamage(float damage);

    Kind WorldTargetKind() const override { return Kind::Mine; }
    void TakeWorldHit(float amount) override { ApplyDamage(amount); }

private:
    engine::Routine Detonate();
    engine::Routine RemoveWhenSilent();
    void Bang();
    void Blast();
    void HitTarget(engine::Collider* target);
    engine::SphereCollider* ProximitySphere() const;

    engine::Ref<WeaponEffects> WeaponEffectsComponent;
    // Kept between blasts so that a blast costs no allocation.
    std::vector<engine::Collider*> inReach_;
};

}  // namespace game

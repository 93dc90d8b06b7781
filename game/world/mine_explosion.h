// MineExplosion: a land mine. The mine itself and its proximity trigger child each carry one; the
// child has `isRadiusCollider` set. Any damage on the mine sets it off (`detonated`); the beep, the
// delayed blast, its reach and the removal join it with the pickups-and-destructibles work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class MineExplosion : public engine::Behaviour {
    CS_TYPE(MineExplosion)
public:
    // Damage to each target in reach, and the delay between arming and the blast (designer).
    float explosionDamage = 200.0f;
    float damageDelay = 0.2f;
    float blastForce = 15.0f;
    engine::AssetPath explosionFX, beepFx;
    // False on the mine itself, true on its proximity-trigger child (designer).
    bool isRadiusCollider = false;
    int blastMask = -1;
    int initPosMask = -1;
    float radius = 0.0f;
    bool triggered = false;
    bool detonated = false;
    bool audioPlayed = false;

    // Sets the mine off; ignored on the proximity child and once it has gone off.
    void ApplyDamage(float damage);
};

}  // namespace game

// ExplosiveObject: what goes off — a thrown grenade (pooled) or an explosive placed in a level (not
// pooled, `objectPoolIndex` 0). Bullets, arrows and other blasts lower its hit points; at 0 it is
// marked `detonated`. The delayed blast with its fall-off, shielding and push, and the return to the
// pool, join it with the thrown-weapons work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ExplosiveObject : public engine::Behaviour {
    CS_TYPE(ExplosiveObject)
public:
    // Damage it absorbs before going off (designer), and its value at start.
    float hitPoints = 100.0f;
    float initialHitPoints = 100.0f;
    float explosionDamage = 200.0f;
    float damageDelay = 0.2f;
    float blastForce = 15.0f;
    float radius = 7.0f;
    int blastMask = -1;
    int obstructionMask = -1;
    // Pool entry it returns to; 0: destroyed instead (designer).
    int objectPoolIndex = 0;
    bool detonated = false;
    bool audioPlayed = false;

    void Awake() override;
    // Lowers `hitPoints`; at 0 or below, the first time, the object goes off.
    void ApplyDamage(float damage);
    // Ready for another throw: hit points restored, not gone off.
    void ResetExplosiveObject();
};

}  // namespace game

// ExplosiveObject: its description for the content and scripts, and the damage that sets it off.
#include "game/weapons/explosive_object.h"

namespace game {

CS_DEFINE_TYPE(ExplosiveObject, engine::Behaviour)
void ExplosiveObject::Reflect(engine::TypeBuilder<ExplosiveObject>& t) {
    t.Field("hitPoints", &ExplosiveObject::hitPoints)
        .Field("explosionDamage", &ExplosiveObject::explosionDamage)
        .Field("damageDelay", &ExplosiveObject::damageDelay)
        .Field("blastForce", &ExplosiveObject::blastForce)
        .Field("radius", &ExplosiveObject::radius)
        .Field("blastMask", &ExplosiveObject::blastMask)
        .Field("obstructionMask", &ExplosiveObject::obstructionMask)
        .Field("objectPoolIndex", &ExplosiveObject::objectPoolIndex)
        .Field("detonated", &ExplosiveObject::detonated)
        .Method("ApplyDamage", &ExplosiveObject::ApplyDamage)
        .Method("ResetExplosiveObject", &ExplosiveObject::ResetExplosiveObject);
}

void ExplosiveObject::Awake() {
    initialHitPoints = hitPoints;
}

void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (hitPoints <= 0.0f && !detonated) detonated = true;
}

void ExplosiveObject::ResetExplosiveObject() {
    hitPoints = initialHitPoints;
    detonated = false;
    audioPlayed = false;
}

}  // namespace game

// MineExplosion: its description for the content and scripts, and the damage that sets it off.
#include "game/world/mine_explosion.h"

namespace game {

CS_DEFINE_TYPE(MineExplosion, engine::Behaviour)
void MineExplosion::Reflect(engine::TypeBuilder<MineExplosion>& t) {
    t.Field("explosionDamage", &MineExplosion::explosionDamage)
        .Field("damageDelay", &MineExplosion::damageDelay)
        .Field("blastForce", &MineExplosion::blastForce)
        .Field("explosionFX", &MineExplosion::explosionFX)
        .Field("beepFx", &MineExplosion::beepFx)
        .Field("isRadiusCollider", &MineExplosion::isRadiusCollider)
        .Field("blastMask", &MineExplosion::blastMask)
        .Field("initPosMask", &MineExplosion::initPosMask)
        .Field("radius", &MineExplosion::radius)
        .Field("triggered", &MineExplosion::triggered)
        .Field("detonated", &MineExplosion::detonated)
        .Method("ApplyDamage", &MineExplosion::ApplyDamage);
}

void MineExplosion::ApplyDamage(float /*damage*/) {
    if (isRadiusCollider || detonated) return;
    detonated = true;
}

}  // namespace game

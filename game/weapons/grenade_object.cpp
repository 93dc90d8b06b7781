// GrenadeObject: its description for the content and scripts, and the fuse.
#include "game/weapons/grenade_object.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/weapons/explosive_object.h"

namespace game {

CS_DEFINE_TYPE(GrenadeObject, engine::Behaviour)
void GrenadeObject::Reflect(engine::TypeBuilder<GrenadeObject>& t) {
    t.Field("fuseTimeAmt", &GrenadeObject::fuseTimeAmt).Field("startTime", &GrenadeObject::startTime);
}

void GrenadeObject::Awake() {
    ExplosiveObjectComponent = gameObject()->GetComponent<ExplosiveObject>();
}

void GrenadeObject::OnEnable() {
    startTime = engine::Time::time();
}

void GrenadeObject::Update() {
    ExplosiveObject* explosive = ExplosiveObjectComponent.Get();
    if (!explosive || engine::Time::time() <= startTime + fuseTimeAmt) return;
    // Enough to set it off; once it has gone off further calls change nothing that matters.
    if (!explosive->detonated) explosive->ApplyDamage(explosive->hitPoints + 1.0f);
}

}  // namespace game

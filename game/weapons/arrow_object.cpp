// ArrowObject: its description for the content and scripts, and the start of a flight.
#include "game/weapons/arrow_object.h"

#include "engine/core/time.h"

namespace game {

CS_DEFINE_TYPE(ArrowObject, engine::Behaviour)
void ArrowObject::Reflect(engine::TypeBuilder<ArrowObject>& t) {
    t.Field("damage", &ArrowObject::damage)
        .Field("damageAdd", &ArrowObject::damageAdd)
        .Field("force", &ArrowObject::force)
        .Field("waitDuration", &ArrowObject::waitDuration)
        .Field("hitCheckDist", &ArrowObject::hitCheckDist)
        .Field("rayMask", &ArrowObject::rayMask)
        .Field("scale", &ArrowObject::scale)
        .Field("initialColSize", &ArrowObject::initialColSize)
        .Field("objectPoolIndex", &ArrowObject::objectPoolIndex)
        .Field("hit", &ArrowObject::hit)
        .Field("falling", &ArrowObject::falling)
        .Method("InitializeProjectile", &ArrowObject::InitializeProjectile);
}

void ArrowObject::InitializeProjectile() {
    hit = false;
    falling = false;
    startTime = engine::Time::time();
    hitTime = 0.0f;
}

}  // namespace game

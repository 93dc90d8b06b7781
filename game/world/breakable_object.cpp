// BreakableObject: its description for the content and scripts, and the damage it takes.
#include "game/world/breakable_object.h"

namespace game {

CS_DEFINE_TYPE(BreakableObject, engine::Behaviour)
void BreakableObject::Reflect(engine::TypeBuilder<BreakableObject>& t) {
    t.Field("hitPoints", &BreakableObject::hitPoints)
        .Field("broken", &BreakableObject::broken)
        .Method("ApplyDamage", &BreakableObject::ApplyDamage);
}

void BreakableObject::ApplyDamage(float damage) {
    hitPoints -= damage;
}

}  // namespace game

// LocationDamage: see location_damage.h.
#include "game/enemies/location_damage.h"

#include "game/enemies/ai.h"

namespace game {

CS_DEFINE_TYPE(LocationDamage, engine::Behaviour)
void LocationDamage::Reflect(engine::TypeBuilder<LocationDamage>& t) {
    t.Field("AIComponent", &LocationDamage::AIComponent).Field("damageMultiplier", &LocationDamage::damageMultiplier);
}

void LocationDamage::ApplyDamage(float, engine::Vector3, engine::Vector3, engine::Transform*, bool, bool) {}

}  // namespace game

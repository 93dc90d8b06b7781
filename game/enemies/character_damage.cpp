// CharacterDamage: see character_damage.h.
#include "game/enemies/character_damage.h"

namespace game {

CS_DEFINE_TYPE(CharacterDamage, engine::Behaviour)
void CharacterDamage::Reflect(engine::TypeBuilder<CharacterDamage>& t) {
    t.Field("hitPoints", &CharacterDamage::hitPoints);
}

void CharacterDamage::ApplyDamage(float damage, engine::Vector3, engine::Vector3, engine::Transform*, bool, bool,
                                  engine::Rigidbody*, float) {
    hitPoints -= damage;
}

}  // namespace game

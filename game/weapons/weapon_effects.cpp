// WeaponEffects: impacts and marks by surface (see weapon_effects.h).
#include "game/weapons/weapon_effects.h"

namespace game {

CS_DEFINE_TYPE(WeaponEffects, engine::Behaviour)
void WeaponEffects::Reflect(engine::TypeBuilder<WeaponEffects>&) {}

bool WeaponEffects::ImpactEffects(engine::Collider*, engine::Vector3, bool, bool, engine::Vector3) { return true; }

void WeaponEffects::BulletMarks(const engine::RaycastHit&, bool) {}

}  // namespace game

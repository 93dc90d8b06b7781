// WeaponBehavior: its description for the content and scripts.
#include "game/weapons/weapon_behavior.h"

namespace game {

CS_DEFINE_TYPE(WeaponBehavior, engine::Behaviour)
void WeaponBehavior::Reflect(engine::TypeBuilder<WeaponBehavior>& t) {
    t.Field("haveWeapon", &WeaponBehavior::haveWeapon)
        .Field("weaponNumber", &WeaponBehavior::weaponNumber)
        .Field("ammo", &WeaponBehavior::ammo);
}

}  // namespace game

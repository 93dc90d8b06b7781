// WeaponBehavior: one weapon of the player's inventory — whether it is owned, its slot number and
// its ammunition. The mission HUD reads the grenade weapon's count from it. Firing, reloading and
// aiming join it with the weapons work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class WeaponBehavior : public engine::Behaviour {
    CS_TYPE(WeaponBehavior)
public:
    // The player owns this weapon (designer).
    bool haveWeapon = false;
    // Its slot in the inventory's weapon list, set by the inventory at creation.
    int weaponNumber = 0;
    // Reserve ammunition; for a weapon without reload (a grenade), the rounds themselves.
    int ammo = 150;
};

}  // namespace game

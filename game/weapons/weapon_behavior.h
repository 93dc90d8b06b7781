// WeaponBehavior: one weapon of the player's inventory — whether it is owned, its slot number and
// its ammunition, and what the player's body asks of the weapon in hand: whether it can be aimed or
// jumped with while aiming, whether aiming blocks (melee weapons) and how well, when it last swung or
// fired, and whether a reload can start. The mission HUD reads the grenade weapon's count from it.
// Firing, reloading and the weapon's poses join it with the weapons work.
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
    // The empty-hands weapon (designer).
    bool unarmed = false;

    // Seconds between shots or swings, and the game time of the last one.
    float fireRate = 0.097f;
    float shootStartTime = -16.0f;
    // A shot was fired and has not finished.
    bool shooting = false;
    // A melee strike is running.
    bool meleeActive = false;

    // The weapon can be aimed, and jumped with while aiming (designer).
    bool canZoom = true;
    bool canJumpZoom = false;
    // Aiming means blocking (melee weapons, designer), and what a block does: the share of the damage
    // it takes away, the cone it covers (the least dot product of the player's forward and the
    // direction to the attacker), whether only melee hits are blocked, whether a hit ends the block.
    bool zoomIsBlock = false;
    float blockDefenseAmt = 0.0f;
    float blockCoverage = 0.5f;
    bool onlyBlockMelee = false;
    bool hitCancelsBlock = false;
    engine::AssetPath blockSound;

    bool Validate(std::string& error) const override;

    // Asked by locomotion when the reload control is pressed while sprinting: true when a reload
    // starts. No reload can start until the weapon has its magazine and reload.
    bool CheckForReload();
};

}  // namespace game

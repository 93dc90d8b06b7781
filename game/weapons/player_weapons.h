// PlayerWeapons: the player's weapon inventory. It sits on the weapon root under the player; an
// object's index in `weaponOrder` is its slot (0 empty hands, 1 primary, 2 secondary, 3 melee, 4 and
// above further weapons), and exactly one weapon object is switched on: the one in hand. Other code
// changes weapons by starting the selection routine on the inventory:
//
//   inv->StartRoutine(inv->SelectWeapon(2, false, false));
//
// This is the part the mission manager needs today; the timed switch, quick throws, drops and the
// shop's slot filling join it with the weapons work.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace game {

class WeaponBehavior;

class PlayerWeapons : public engine::Behaviour {
    CS_TYPE(PlayerWeapons)
public:
    static inline engine::Ref<PlayerWeapons> instance;

    // The player object (designer).
    engine::Ref<engine::GameObject> playerObj;
    // Behaviour of the weapon in hand.
    engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
    // Slot selected at creation if its weapon is owned (designer).
    int firstWeapon = 0;
    // Slot of the selected thrown weapon.
    int grenadeWeapon = 0;
    // Slot in hand.
    int currentWeapon = 0;
    // Index into grenadeOrder of the selected thrown weapon.
    int currentGrenade = 0;
    // The slot list (designer); every entry carries a WeaponBehavior.
    std::vector<engine::Ref<engine::GameObject>> weaponOrder;
    // Thrown weapons (designer); entry 0 is the grenade whose count the HUD shows.
    std::vector<engine::Ref<engine::GameObject>> grenadeOrder;
    engine::Ref<WeaponBehavior> GrenadeWeaponBehaviorComponent;
    // The quick throw's grenade has been released; the inventory returns to the previous weapon.
    bool grenadeThrownState = false;
    // A selection routine is between its start and the end of its activation loop.
    bool SwitchExecuting = false;

    bool Validate(std::string& error) const override;
    void Awake() override;

    // The selection of slot `index`, created but not running: start it on this inventory.
    engine::Routine SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);

    WeaponBehavior* BehaviorOfSlot(int slot) const;
};

}  // namespace game

// WeaponPickup: a gun or blade lying in the world (a rack, a weapon a dying NPC or the player
// dropped), taken with the "PickUpItem" use message. A weapon not yet carried is given and drawn,
// making room in a full inventory by throwing out (or, from an endless rack, silently giving up) a
// droppable weapon; an owned gun takes one magazine more into its reserve. WeaponSpawn keeps one such
// pickup present, replacing a taken one after `spawnTime` seconds.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "game/common/use_targets.h"

namespace game {

class PlayerWeapons;

class WeaponPickup : public engine::Behaviour, public PickupReticleSource {
    CS_TYPE(WeaponPickup)
public:
    // The inventory slot of the weapon it gives (designer).
    int weaponNumber = 0;
    // False: an endless rack that never runs out.
    bool removeOnUse = true;
    engine::AssetPath pickupSound, fullSound;
    engine::AssetPath weaponPickupReticle;
    // Runtime: the inventory's weapon object with weaponNumber, and the slot last chosen to make room.
    engine::Ref<engine::GameObject> weaponObj;
    int weaponToDrop = 0;
    float startTime = 0.0f;

    void Start() override;
    void PickUpItem();
    // Over a weapon the player has (and a rack that stays), nothing to take; over one that a full
    // inventory must make room for, a swap.
    Reticle PickupReticle() override;
    engine::AssetPath OwnReticle() const override { return weaponPickupReticle; }
    // Removes the pickup `waitTime` seconds from now (a gun dropped by a dying NPC).
    void DestroyWeapon(float waitTime);

private:
    void FindWeapon();
    void MakeRoom(PlayerWeapons& inv, const class WeaponBehavior& wanted);
    void RemovePickup();
    engine::Routine RemoveAfter(float waitTime);
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
};

class WeaponSpawn : public engine::Behaviour {
    CS_TYPE(WeaponSpawn)
public:
    // The weapon pickup copied at each spawn ("prefabs/NAME.json", designer).
    engine::AssetPath gunTemplate;
    float spawnTime = 30.0f;
    engine::Ref<engine::GameObject> gunInstance;
    float timeLeft = 0.0f;

    bool Validate(std::string& error) const override;
    void Update() override;
};

}  // namespace game

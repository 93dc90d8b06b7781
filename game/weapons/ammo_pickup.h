// AmmoPickup: an ammunition pickup in the world, reached by the "PickUpItem" message of the player's
// use ray. It feeds the inventory weapon whose `weaponNumber` it names: the reserve grows by
// `ammoToAdd` up to the weapon's `maxAmmo`, with a pickup sound; a full reserve refuses it with
// `fullSound` and the pickup stays. Ammunition for a thrown weapon not yet carried hands the weapon
// over and selects it. A pickup used up returns to its pool entry (or is destroyed when not pooled),
// first letting go of the bullet marks and arrows stuck in it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/use_targets.h"

namespace game {

class PlayerWeapons;
class WeaponBehavior;

class AmmoPickup : public engine::Behaviour, public PickupReticleSource {
    CS_TYPE(AmmoPickup)
public:
    // Designer.
    int weaponNumber = 0;
    int ammoToAdd = 30;
    bool removeOnUse = true;
    // Pool entry the object returns to; 0: not pooled (destroyed on use).
    int objectPoolIndex = 0;
    engine::AssetPath pickupSound, fullSound;
    engine::AssetPath ammoPickupReticle;

    // Links, found at start.
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;

    bool Validate(std::string& error) const override;
    void Start() override;

    void PickUpItem();
    Reticle PickupReticle() override { return Reticle::Own; }
    engine::AssetPath OwnReticle() const override { return ammoPickupReticle; }

private:
    void FindWeapon();
    void FreePooledObjects();
    void PlayAtPickup(const engine::AssetPath& clip) const;
};

}  // namespace game

// WeaponPickup and WeaponSpawn: weapons taken from the world, and the spot that keeps one there.
#include "game/world/weapon_pickup.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/player/template_copy.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "game/world/world_links.h"

namespace game {

// Hands the player a weapon, or a magazine for one already owned, and keeps a spot stocked with
// such pickups. A pickup resolves its weapon number to an object in the player's inventory, and
// both the reticle and the use message work from that object. Using it either adds ammo or sets
// ownership, and a successful use ends in RemovePickup, which leaves an endless rack standing. The
// spawner watches only the reference to its copy: once that is empty, a countdown runs and another
// copy is made.
CS_DEFINE_TYPE(WeaponPickup, engine::Behaviour)
void WeaponPickup::Reflect(engine::TypeBuilder<WeaponPickup>& t) {
    t.Field("weaponNumber", &WeaponPickup::weaponNumber)
        .Field("removeOnUse", &WeaponPickup::removeOnUse)
        .Field("pickupSound", &WeaponPickup::pickupSound)
        .Field("fullSound", &WeaponPickup::fullSound)
        .Field("weaponPickupReticle", &WeaponPickup::weaponPickupReticle)
        .Field("weaponToDrop", &WeaponPickup::weaponToDrop)
        .Method("PickUpItem", &WeaponPickup::PickUpItem)
        .Method("DestroyWeapon", &WeaponPickup::DestroyWeapon);
}

// Stores the inventory first, then the first slot object whose behaviour carries weaponNumber,
// passing over empty slots. Without a match weaponObj stays unset, so PickupReticle and PickUpItem
// search again on their next call.
void WeaponPickup::FindWeapon() {
    const PlayerLinks player = FindPlayer();
    PlayerWeaponsComponent = player.weapons;
    PlayerWeapons* inv = player.weapons;
    if (!inv) return;
    for (const auto& slot : inv->Slots()) {
        engine::GameObject* weapon = slot.Get();
        const WeaponBehavior* behaviour = weapon ? weapon->GetComponent<WeaponBehavior>() : nullptr;
        if (behaviour && behaviour->IdentityFields().weaponNumber == weaponNumber) {
            weaponObj = weapon;
            return;
        }
    }
}

PickupReticleSource::Reticle WeaponPickup::PickupReticle() {
    if (!weaponObj) FindWeapon();
    const engine::GameObject* weaponGo = weaponObj.Get();
    const WeaponBehavior* wanted = weaponGo ? weaponGo->GetComponent<WeaponBehavior>() : nullptr;
    const PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!wanted || !inv) return Reticle::Own;
    // A one-time pickup keeps its own reticle over an owned weapon because using it can still
    // yield ammo; a rack gives an owner nothing.
    if (wanted->IdentityFields().haveWeapon || wanted->IdentityFields().dropWillDupe)
        return removeOnUse ? Reticle::Own : Reticle::NoPickup;
    if (inv->TotalWeapons() == inv->MaxWeapons() && wanted->IdentityFields().addsToTotalWeaps)
        return Reticle::Swap;
    return Reticle::Own;
}

void WeaponPickup::Start() {
    FindWeapon();
    const PlayerLinks player = FindPlayer();
    if (player.player && player.player->activeInHierarchy()) IgnorePlayerCapsule(gameObject(), player);
}

void WeaponPickup::RemovePickup() {
    PlayPickupSound(pickupSound, transform()->position());
    if (!removeOnUse) return;
    // Must come before Destroy, or the pooled marks parented under the pickup would be destroyed
    // with it.
    FreePooledObjects(gameObject());
    engine::Destroy(gameObject());
}

// A full inventory gives up one droppable weapon: the one in hand when it can go, else the first
// owned droppable one from the weapon in hand's slot on (wrapping round).
void WeaponPickup::MakeRoom(PlayerWeapons& inv, const WeaponBehavior& wanted) {
    WeaponBehavior* inHand = inv.BehaviorInHand();
    if (inHand && inHand->IdentityFields().droppable) {
        // The gun in hand is thrown out only when this pickup disappears and neither weapon is
        // marked dropWillDupe. Otherwise just its ownership is cleared, since a rack that never
        // empties could leave one more gun in the world with each swap.
        if (removeOnUse && !wanted.IdentityFields().dropWillDupe && !inHand->IdentityFields().dropWillDupe) {
            inv.DropWeapon(inv.CurrentSlot());
        } else {
            inHand->SetOwned(false);
            inHand->SetDropWillDupe(false);
        }
        return;
    }
    const int slots = static_cast<int>(inv.Slots().size());
    for (int n = 0; n < slots; ++n) {
        // The remainder wraps the search: with 10 slots and slot 8 in hand, the order is 8, 9, 0,
        // 1 and on to 7.
        const int slot = (inv.CurrentSlot() + n) % slots;
        const WeaponBehavior* w = inv.BehaviorOfSlot(slot);
        if (w && w->IdentityFields().haveWeapon && w->IdentityFields().droppable) {
            weaponToDrop = slot;
            break;
        }
    }
    WeaponBehavior* giveUp = inv.BehaviorOfSlot(weaponToDrop);
    if (!giveUp) return;
    if (removeOnUse && !wanted.IdentityFields().dropWillDupe) {
        inv.DropWeapon(weaponToDrop);
    } else {
        giveUp->SetOwned(false);
        giveUp->SetDropWillDupe(false);
    }
}

void WeaponPickup::PickUpItem() {
    if (!weaponObj) FindWeapon();
    engine::GameObject* weaponGo = weaponObj.Get();
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    WeaponBehavior* wanted = weaponGo ? weaponGo->GetComponent<WeaponBehavior>() : nullptr;
    if (!wanted || !inv) return;

    if (wanted->IdentityFields().haveWeapon) {
        const auto& mag = wanted->MagazineFields();
        // With 80 of 90 rounds and 30 per clip, AddAmmo is asked for 30. At the maximum, for a
        // melee weapon or at a rack, only fullSound plays and the pickup stays.
        if (mag.ammo < mag.maxAmmo && removeOnUse && !wanted->IsMelee()) {
            wanted->AddAmmo(mag.bulletsPerClip);
            RemovePickup();
        } else {
            PlayPickupSound(fullSound, transform()->position());
        }
        return;
    }
    if (inv->TotalWeapons() >= inv->MaxWeapons() && wanted->IdentityFields().addsToTotalWeaps)
        MakeRoom(*inv, *wanted);
    wanted->SetOwned(true);
    // A weapon taken from a rack carries this mark from now on, and MakeRoom reads it when a later
    // pickup needs its place.
    wanted->SetDropWillDupe(!removeOnUse);
    // The routine is started on the inventory, not on this pickup, which RemovePickup may destroy
    // just below.
    inv->StartRoutine(inv->SelectWeapon(wanted->IdentityFields().weaponNumber, false, false));
    inv->UpdateTotalWeapons();
    RemovePickup();
}

void WeaponPickup::DestroyWeapon(float waitTime) {
    StartRoutine("DestroyWeapon", RemoveAfter(waitTime));
}

engine::Routine WeaponPickup::RemoveAfter(float waitTime) {
    // Measured in game time and checked once a frame: started at 12 with a wait of 30, the pickup
    // goes on the first frame later than 42.
    startTime = engine::Time::time();
    while (engine::Time::time() <= startTime + waitTime) co_await engine::NextFrame();
    FreePooledObjects(gameObject());
    engine::Destroy(gameObject());
}

CS_DEFINE_TYPE(WeaponSpawn, engine::Behaviour)
void WeaponSpawn::Reflect(engine::TypeBuilder<WeaponSpawn>& t) {
    t.Field("gunTemplate", &WeaponSpawn::gunTemplate)
        .Field("spawnTime", &WeaponSpawn::spawnTime)
        .Field("gunInstance", &WeaponSpawn::gunInstance)
        .Field("timeLeft", &WeaponSpawn::timeLeft);
}

bool WeaponSpawn::Validate(std::string& error) const {
    if (!IsTemplatePath(gunTemplate, "gunTemplate", error)) return false;
    // Written so that NaN, which fails every comparison, is refused along with negative values.
    if (spawnTime >= 0.0f) return true;
    error = engine::Log::Concat("\"spawnTime\" must be 0 or more, got ", spawnTime);
    return false;
}

void WeaponSpawn::Update() {
    // A spawnTime lowered during play also shortens a countdown already running.
    if (timeLeft > spawnTime) {
        timeLeft = spawnTime;
    } else if (gunInstance) {
        // While the copy exists the countdown is held at its full length, so the wait starts when
        // the pickup is gone. As timeLeft begins at 0, the first copy appears on the first Update.
        timeLeft = spawnTime;
    } else if (timeLeft <= 0.0f) {
        timeLeft = 0.0f;
        if (engine::GameObject* gun = CopyTemplate(gunTemplate)) {
            gun->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
            gunInstance = gun;
        }
        // Also reached when the copy could not be made, so the next attempt waits a full spawnTime
        // instead of coming every frame.
        timeLeft = spawnTime;
    }
    if (!gunInstance) timeLeft -= engine::Time::deltaTime();
}

}  // namespace game

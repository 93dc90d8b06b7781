// AmmoPickup: filling a weapon's reserve from a pickup in the world.
#include "game/weapons/ammo_pickup.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/player/camera_control.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/fade_out_decals.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

// The pickup links itself to one inventory weapon by number in Start, and PickUpItem then feeds
// that weapon. A use runs in a fixed order: refuse if the reserve is full, add the ammunition,
// perhaps hand the weapon over, then detach whatever is stuck to the object before it is recycled
// or destroyed. The weapon link decides everything: while it is empty, a use does nothing.
CS_DEFINE_TYPE(AmmoPickup, engine::Behaviour)
void AmmoPickup::Reflect(engine::TypeBuilder<AmmoPickup>& t) {
    t.Field("weaponNumber", &AmmoPickup::weaponNumber)
        .Field("ammoToAdd", &AmmoPickup::ammoToAdd)
        .Field("removeOnUse", &AmmoPickup::removeOnUse)
        .Field("objectPoolIndex", &AmmoPickup::objectPoolIndex)
        .Field("pickupSound", &AmmoPickup::pickupSound)
        .Field("fullSound", &AmmoPickup::fullSound)
        .Field("ammoPickupReticle", &AmmoPickup::ammoPickupReticle)
        .Method("PickUpItem", &AmmoPickup::PickUpItem);
}

bool AmmoPickup::Validate(std::string& error) const {
    if (ammoToAdd < 0) {
        error = engine::Log::Concat("\"ammoToAdd\" must be 0 or more, got ", ammoToAdd);
        return false;
    }
    if (objectPoolIndex < 0) {
        error = engine::Log::Concat("\"objectPoolIndex\" must be 0 (not pooled) or a pool entry, got ",
                                    objectPoolIndex);
        return false;
    }
    return true;
}

// Goes from the tagged camera through CameraControl to the weapon root, and falls back on the
// class-wide inventory if any link of that chain is missing. The first slot with a matching number
// wins; empty slots and objects without a WeaponBehavior are passed over.
void AmmoPickup::FindWeapon() {
    engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
    CameraControl* cam = camera ? camera->GetComponent<CameraControl>() : nullptr;
    engine::GameObject* root = cam ? cam->weaponObj.Get() : nullptr;
    PlayerWeaponsComponent = root ? root->GetComponent<PlayerWeapons>() : nullptr;
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = PlayerWeapons::instance;
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!inv) return;
    for (const auto& slot : inv->Slots()) {
        engine::GameObject* weapon = slot.Get();
        WeaponBehavior* behaviour = weapon ? weapon->GetComponent<WeaponBehavior>() : nullptr;
        if (behaviour && behaviour->IdentityFields().weaponNumber == weaponNumber) {
            weaponObj = weapon;
            WeaponBehaviorComponent = behaviour;
            return;
        }
    }
}

void AmmoPickup::Start() {
    myTransform = transform();
    FindWeapon();
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    FPSRigidBodyWalker* walker = inv ? inv->Walker() : nullptr;
    engine::Collider* own = gameObject()->GetComponent<engine::Collider>();
    // Keeps the player's capsule from colliding with the pickup; it needs both colliders, so
    // without an inventory or walker nothing is ignored.
    if (own && walker && walker->capsule) engine::Physics::IgnoreCollision(own, walker->capsule.Get(), true);
    if (!WeaponBehaviorComponent)
        engine::Log::Warning("AmmoPickup \"", gameObject()->Path(),
                             "\": no inventory weapon has weaponNumber ", weaponNumber);
}

void AmmoPickup::PlayAtPickup(const engine::AssetPath& clip) const {
    // The sound is given a position, not a source on this object, which may be recycled or
    // destroyed in the same call.
    PlayAudioAtPos::PlayClipAt(clip, transform()->position(), 0.75f, 1.0f, 1.0f, 1.0f, 500.0f);
}

void AmmoPickup::FreePooledObjects() {
    FadeOutDecals::ReleaseMarksUnder(transform());
    ArrowObject::ReleaseStuckIn(gameObject());
}

void AmmoPickup::PickUpItem() {
    // Start may have run before the weapon could be found, so the search is repeated on use. If it
    // fails again, the pickup stays in the world, silent.
    if (!WeaponBehaviorComponent) FindWeapon();
    WeaponBehavior* weapon = WeaponBehaviorComponent.Get();
    if (!weapon) return;
    // Only a full reserve refuses. With a maxAmmo of 60, a reserve of 60 leaves the pickup in
    // place, while 59 accepts it and the whole pickup is used up for one round.
    if (weapon->MagazineFields().ammo >= weapon->MagazineFields().maxAmmo) {
        PlayAtPickup(fullSound);
        return;
    }
    weapon->AddAmmo(ammoToAdd);
    PlayAtPickup(pickupSound);
    // All three must hold: no reload, not owned yet, and not marked nonReloadWeapon. Ownership is
    // set before the selection starts, and the routine runs on the inventory because this object
    // may be gone before it finishes.
    if (!weapon->MagazineFields().doReload && !weapon->IdentityFields().haveWeapon &&
        !weapon->MagazineFields().nonReloadWeapon) {
        weapon->SetOwned(true);
        if (PlayerWeapons* inv = PlayerWeaponsComponent.Get())
            inv->StartRoutine(inv->SelectWeapon(weapon->IdentityFields().weaponNumber, false, false));
    }
    if (!removeOnUse) return;
    // Must come before the object leaves play, or the marks and arrows parented under it would go
    // with it.
    FreePooledObjects();
    // A pooled pickup with no pool in the world falls through to the destroy below.
    if (objectPoolIndex != 0) {
        if (MirrObjectPool* pool = MirrObjectPool::instance.Get()) {
            pool->RecyclePooledObj(objectPoolIndex, gameObject());
            return;
        }
    }
    engine::Destroy(gameObject());
}

}  // namespace game

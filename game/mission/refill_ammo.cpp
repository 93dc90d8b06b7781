// RefillAmmo: the refill ring and the top-up (see refill_ammo.h).
#include "game/mission/refill_ammo.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/mission/game_manager.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace {
// Does nothing when there is no game manager or it has no ring.
void ShowRing(bool shown) {
    if (GameManager* gm = GameManager::instance.Get())
        if (engine::Image* ring = gm->RefillCircle.Get()) ring->gameObject()->SetActive(shown);
}
}  // namespace

CS_DEFINE_TYPE(RefillAmmo, engine::Behaviour)
void RefillAmmo::Reflect(engine::TypeBuilder<RefillAmmo>& t) {
    t.Field("Active", &RefillAmmo::Active)
        .Field("PlayerIn", &RefillAmmo::PlayerIn)
        .Field("FillStatus", &RefillAmmo::FillStatus)
        .Range(0.0, 1.0)
        .Field("weaponObj", &RefillAmmo::weaponObj)
        .Field("PlayerWeaponsComponent", &RefillAmmo::PlayerWeaponsComponent)
        .Method("Focusing", &RefillAmmo::Focusing);
}

void RefillAmmo::Start() {
    // An inventory set in the content is kept, and `weaponObj` with it; otherwise both come from
    // the player's instance.
    if (PlayerWeaponsComponent) return;
    if (PlayerWeapons* inventory = PlayerWeapons::instance.Get()) {
        PlayerWeaponsComponent = inventory;
        weaponObj = inventory->gameObject();
    } else {
        engine::Log::Error("RefillAmmo '", gameObject()->name(), "': no player inventory to refill");
    }
}

void RefillAmmo::OnTriggerEnter(engine::Collider* other) {
    // A used point ignores the player coming in, so its ring does not come up again.
    if (!Active || !other->gameObject()->CompareTag("Player")) return;
    FillStatus = 0.0f;
    PlayerIn = true;
    ShowRing(true);
}

void RefillAmmo::OnTriggerExit(engine::Collider* other) {
    // `Active` is not asked here: leaving must clear `PlayerIn` and hide the ring after a refill
    // as well.
    if (!other->gameObject()->CompareTag("Player")) return;
    // Focus is not kept for later: a ring left half full starts again from nothing.
    FillStatus = 0.0f;
    PlayerIn = false;
    ShowRing(false);
}

// Counts only between the player's entry and exit, and only until the refill; other calls change
// nothing.
void RefillAmmo::Focusing() {
    if (!Active || !PlayerIn) return;
    // Scaled by frame time, so the speed does not hang on the frame rate: at 60 frames a second
    // each call adds 0.3 / 60 = 0.005, about 200 calls for a full ring. The cap keeps a long frame
    // from passing 1.
    FillStatus = std::min(1.0f, FillStatus + kFillRate * engine::Time::deltaTime());
    // Refill clears `Active`, so the next call returns early and the top-up runs once. The full
    // value is still reported below in this same call.
    if (FillStatus >= 1.0f) Refill();
    if (GameManager* gm = GameManager::instance.Get()) gm->ammoFRefillStatus(FillStatus);
}

void RefillAmmo::Refill() {
    engine::Log::Info("Refill");
    Active = false;
    if (PlayerWeapons* inventory = PlayerWeaponsComponent.Get()) {
        // Empty slots and objects without a WeaponBehavior are passed over. With a maximum of 30,
        // a weapon holding 12 goes to 30, while one holding 30 or 35 is left alone.
        for (const auto& slot : inventory->Slots()) {
            WeaponBehavior* weapon = slot ? slot->GetComponent<WeaponBehavior>() : nullptr;
            // A weapon already at its most keeps what it has (never less than it carried).
            if (weapon && weapon->MagazineFields().ammo < weapon->MagazineFields().maxAmmo)
                weapon->SetAmmo(weapon->MagazineFields().maxAmmo);
        }
    }
    // Hidden here because the player may still be standing in the zone, with no exit to do it.
    ShowRing(false);
}

CS_DEFINE_TYPE(AmmoBase, engine::Behaviour)
void AmmoBase::Reflect(engine::TypeBuilder<AmmoBase>& t) {
    t.Field("Refiller", &AmmoBase::Refiller);
}

}  // namespace game

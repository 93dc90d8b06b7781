// PlayerWeapons: the weapon inventory (see player_weapons.h).
#include "game/weapons/player_weapons.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/player/fps_player.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

CS_DEFINE_TYPE(PlayerWeapons, engine::Behaviour)
void PlayerWeapons::Reflect(engine::TypeBuilder<PlayerWeapons>& t) {
    t.Field("playerObj", &PlayerWeapons::playerObj)
        .Field("firstWeapon", &PlayerWeapons::firstWeapon)
        .Field("grenadeWeapon", &PlayerWeapons::grenadeWeapon)
        .Field("currentWeapon", &PlayerWeapons::currentWeapon)
        .Field("currentGrenade", &PlayerWeapons::currentGrenade)
        .Field("weaponOrder", &PlayerWeapons::weaponOrder)
        .Field("grenadeOrder", &PlayerWeapons::grenadeOrder)
        .Field("grenadeThrownState", &PlayerWeapons::grenadeThrownState)
        .Field("SwitchExecuting", &PlayerWeapons::SwitchExecuting);
}

namespace {

// Names the first entry of `list` that is unset or has no WeaponBehavior; empty when all are fine.
std::string CheckWeaponList(const char* field, const std::vector<engine::Ref<engine::GameObject>>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* go = list[i].Get();
        if (!go) return std::string(field) + " entry " + std::to_string(i) + " is not set";
        if (!go->GetComponent<WeaponBehavior>())
            return std::string(field) + " entry " + std::to_string(i) + " (\"" + go->Path() +
                   "\") has no WeaponBehavior";
    }
    return {};
}

}  // namespace

bool PlayerWeapons::Validate(std::string& error) const {
    if (weaponOrder.size() < 4) {
        error = "weaponOrder needs slots 0 to 3 (empty hands, primary, secondary, melee), got " +
                std::to_string(weaponOrder.size()) + " entries";
        return false;
    }
    if (grenadeOrder.empty()) {
        error = "grenadeOrder needs at least one thrown weapon";
        return false;
    }
    error = CheckWeaponList("weaponOrder", weaponOrder);
    if (error.empty()) error = CheckWeaponList("grenadeOrder", grenadeOrder);
    return error.empty();
}

WeaponBehavior* PlayerWeapons::BehaviorOfSlot(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size())) return nullptr;
    engine::GameObject* go = weaponOrder[static_cast<size_t>(slot)].Get();
    return go ? go->GetComponent<WeaponBehavior>() : nullptr;
}

void PlayerWeapons::Awake() {
    instance = this;
    for (size_t i = 0; i < weaponOrder.size(); ++i)
        if (WeaponBehavior* w = BehaviorOfSlot(static_cast<int>(i))) w->weaponNumber = static_cast<int>(i);
    currentGrenade = 0;
    if (!grenadeOrder.empty() && grenadeOrder[0])
        GrenadeWeaponBehaviorComponent = grenadeOrder[0]->GetComponent<WeaponBehavior>();
    if (GrenadeWeaponBehaviorComponent) grenadeWeapon = GrenadeWeaponBehaviorComponent->weaponNumber;
    CurrentWeaponBehaviorComponent = BehaviorOfSlot(firstWeapon);
    const bool firstOwned = CurrentWeaponBehaviorComponent && CurrentWeaponBehaviorComponent->haveWeapon;
    StartRoutine(SelectWeapon(firstOwned ? firstWeapon : 0, false, false));
}

engine::Routine PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    (void)isOffhandThrow;
    (void)endOffhandThrow;
    engine::Log::Info("ChangeWeapon", index);
    SwitchExecuting = true;
    WeaponBehavior* target = BehaviorOfSlot(index);
    if (!target) {
        engine::Log::Error("PlayerWeapons: no weapon in slot ", index, " (", weaponOrder.size(),
                           " slots); the selection is ignored");
        co_return;
    }
    // The empty hands may always be taken up; any other weapon must be owned.
    if (!target->haveWeapon && index != 0) co_return;
    if (index != 0) {
        if (WeaponBehavior* hands = BehaviorOfSlot(0)) hands->haveWeapon = false;
    }
    for (size_t i = 0; i < weaponOrder.size(); ++i) {
        engine::GameObject* go = weaponOrder[i].Get();
        if (!go) continue;
        const bool inHand = static_cast<int>(i) == index;
        go->SetActive(inHand);
        if (inHand) {
            CurrentWeaponBehaviorComponent = target;
            currentWeapon = index;
            // The player's hit and block logic and its locomotion ask the weapon in hand.
            if (FPSPlayer* player = FPSPlayer::instance.Get()) player->WeaponBehaviorComponent = target;
        }
    }
    SwitchExecuting = false;
}

}  // namespace game

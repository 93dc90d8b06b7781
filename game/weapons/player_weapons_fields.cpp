// PlayerWeapons: its description for the content and scripts (see player_weapons.h) and the checks
// its lists pass at load.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

// Publishes the inventory's fields and three of its methods under text names, then tests the
// designer's lists before play relies on them. Validate works from the general to the particular:
// list sizes first, then each entry through CheckWeaponList, then the rules that link one list or
// slot number to another. Later tests lean on earlier ones, so their order matters. It stops at
// the first failure and leaves one message in `error`.
CS_DEFINE_TYPE(PlayerWeapons, engine::Behaviour)
void PlayerWeapons::Reflect(engine::TypeBuilder<PlayerWeapons>& t) {
    using P = PlayerWeapons;
    // Each string is the name the outside sees, separate from the C++ member, so renaming a member
    // here need not change the string, while changing the string breaks whatever refers to it.
    t.Field("playerObj", &P::playerObj)
        .Field("cameraObj", &P::cameraObj)
        .Field("firstWeapon", &P::firstWeapon)
        .Field("maxWeapons", &P::maxWeapons)
        .Field("backupWeapon", &P::backupWeapon)
        .Field("grenadeWeapon", &P::grenadeWeapon)
        .Field("totalWeapons", &P::totalWeapons)
        .Field("currentWeapon", &P::currentWeapon)
        .Field("currentGrenade", &P::currentGrenade)
        .Field("PrimaryWeapons", &P::PrimaryWeapons)
        .Field("SecWeapons", &P::SecWeapons)
        .Field("MeleeWeapons", &P::MeleeWeapons)
        .Field("weaponOrder", &P::weaponOrder)
        .Field("grenadeOrder", &P::grenadeOrder)
        .Field("waterMuzzleFlashColor", &P::waterMuzzleFlashColor)
        .Field("switchTime", &P::switchTime)
        .Field("sprintSwitchTime", &P::sprintSwitchTime)
        .Field("switching", &P::switching)
        .Field("displayingGrenade", &P::displayingGrenade)
        .Field("sprintSwitching", &P::sprintSwitching)
        .Field("dropWeapon", &P::dropWeapon)
        .Field("deadDropped", &P::deadDropped)
        .Field("changesnd", &P::changesnd)
        .Field("audioPaused", &P::audioPaused)
        .Field("sunLightObj", &P::sunLightObj)
        .Field("shadeColor", &P::shadeColor)
        .Field("prevWepToGrenIndex", &P::prevWepToGrenIndex)
        .Field("pullGrenadeState", &P::pullGrenadeState)
        .Field("grenadeThrownState", &P::grenadeThrownState)
        .Field("offhandThrowActive", &P::offhandThrowActive)
        .Field("shellParentTime", &P::shellParentTime)
        .Field("shellDzParentTime", &P::shellDzParentTime)
        .Field("shellBtParentTime", &P::shellBtParentTime)
        .Field("SwitchExecuting", &P::SwitchExecuting)
        .Method("DropWeapon", &P::DropWeapon)
        .Method("UpdateTotalWeapons", &P::UpdateTotalWeapons)
        .Method("GiveAllWeaponsAndAmmo", &P::GiveAllWeaponsAndAmmo);
}

namespace {

// Names the first entry of `list` that is unset or has no WeaponBehavior; empty when all are fine.
std::string CheckWeaponList(const char* field, const std::vector<engine::Ref<engine::GameObject>>& list) {
    // An empty list passes, since the loop never runs. Validate therefore tests for itself the two
    // lists that must hold something.
    for (size_t i = 0; i < list.size(); ++i) {
        engine::GameObject* go = list[i].Get();
        if (!go) return std::string(field) + " entry " + std::to_string(i) + " is not set";
        // An entry's path can be quoted only from here on, as an unset entry has no object to ask;
        // that one is reported by index alone.
        if (!go->GetComponent<WeaponBehavior>())
            return std::string(field) + " entry " + std::to_string(i) + " (\"" + go->Path() +
                   "\") has no WeaponBehavior";
    }
    return {};
}

}  // namespace

bool PlayerWeapons::Validate(std::string& error) const {
    // Comes before the slot checks below, whose messages compute size() - 1: on an empty list that
    // unsigned subtraction would wrap to a huge number.
    if (weaponOrder.size() < 4) {
        error = "weaponOrder needs slots 0 to 3 (empty hands, primary, secondary, melee), got " +
                std::to_string(weaponOrder.size()) + " entries";
        return false;
    }
    if (grenadeOrder.empty()) {
        error = "grenadeOrder needs at least one thrown weapon";
        return false;
    }
    const std::pair<const char*, const std::vector<engine::Ref<engine::GameObject>>*> lists[] = {
        {"weaponOrder", &weaponOrder},
        {"grenadeOrder", &grenadeOrder},
        {"PrimaryWeapons", &PrimaryWeapons},
        {"SecWeapons", &SecWeapons},
        {"MeleeWeapons", &MeleeWeapons}};
    // PrimaryWeapons, SecWeapons and MeleeWeapons may be empty, but what they hold must be a
    // weapon.
    for (const auto& [name, list] : lists) {
        // The message doubles as the result. When all five lists pass, `error` ends up empty,
        // whatever the caller had in it.
        error = CheckWeaponList(name, *list);
        if (!error.empty()) return false;
    }
    for (size_t i = 0; i < grenadeOrder.size(); ++i) {
        // Compares references, so the very same object must be in both lists. The message can
        // follow grenadeOrder[i] because the loop above has refused unset entries.
        if (std::find(weaponOrder.begin(), weaponOrder.end(), grenadeOrder[i]) == weaponOrder.end()) {
            error = "grenadeOrder entry " + std::to_string(i) + " (\"" + grenadeOrder[i]->Path() +
                    "\") must also stand in weaponOrder";
            return false;
        }
    }
    // Negative values are refused first and the size is cast to int, which keeps the comparison
    // signed. With 10 entries, 0 to 9 pass and 10 is refused.
    if (backupWeapon < 0 || backupWeapon >= static_cast<int>(weaponOrder.size())) {
        error = "backupWeapon " + std::to_string(backupWeapon) + " is not a slot of weaponOrder (0 to " +
                std::to_string(weaponOrder.size() - 1) + ")";
        return false;
    }
    // Slot 0 is accepted, so starting with empty hands is a valid choice.
    if (firstWeapon < 0 || firstWeapon >= static_cast<int>(weaponOrder.size())) {
        error = "firstWeapon " + std::to_string(firstWeapon) + " is not a slot of weaponOrder (0 to " +
                std::to_string(weaponOrder.size() - 1) + ")";
        return false;
    }
    return true;
}

}  // namespace game

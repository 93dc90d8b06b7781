// WeaponBehavior: its description for the content and scripts, and its checks.
#include "game/weapons/weapon_behavior.h"

#include "engine/core/log.h"

namespace game {

CS_DEFINE_TYPE(WeaponBehavior, engine::Behaviour)
void WeaponBehavior::Reflect(engine::TypeBuilder<WeaponBehavior>& t) {
    t.Field("haveWeapon", &WeaponBehavior::haveWeapon)
        .Field("weaponNumber", &WeaponBehavior::weaponNumber)
        .Field("ammo", &WeaponBehavior::ammo)
        .Field("unarmed", &WeaponBehavior::unarmed)
        .Field("fireRate", &WeaponBehavior::fireRate)
        .Field("shootStartTime", &WeaponBehavior::shootStartTime)
        .Field("shooting", &WeaponBehavior::shooting)
        .Field("meleeActive", &WeaponBehavior::meleeActive)
        .Field("canZoom", &WeaponBehavior::canZoom)
        .Field("canJumpZoom", &WeaponBehavior::canJumpZoom)
        .Field("zoomIsBlock", &WeaponBehavior::zoomIsBlock)
        .Field("blockDefenseAmt", &WeaponBehavior::blockDefenseAmt)
        .Field("blockCoverage", &WeaponBehavior::blockCoverage)
        .Field("onlyBlockMelee", &WeaponBehavior::onlyBlockMelee)
        .Field("hitCancelsBlock", &WeaponBehavior::hitCancelsBlock)
        .Field("blockSound", &WeaponBehavior::blockSound);
}

bool WeaponBehavior::Validate(std::string& error) const {
    // A block stronger than the hit would heal the player; a negative one would hurt more.
    if (!(blockDefenseAmt >= 0.0f && blockDefenseAmt <= 1.0f)) {
        error = engine::Log::Concat("\"blockDefenseAmt\" must be within 0..1, got ", blockDefenseAmt);
        return false;
    }
    if (!(blockCoverage >= -1.0f && blockCoverage <= 1.0f)) {
        error = engine::Log::Concat("\"blockCoverage\" is a dot product and must be within -1..1, got ",
                                    blockCoverage);
        return false;
    }
    if (!(fireRate >= 0.0f)) {
        error = engine::Log::Concat("\"fireRate\" must be 0 or more seconds, got ", fireRate);
        return false;
    }
    return true;
}

bool WeaponBehavior::CheckForReload() {
    return false;
}

}  // namespace game

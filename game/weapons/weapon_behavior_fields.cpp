// WeaponBehavior: its description for the content and scripts (every designer field under its flat
// key, the methods scripts and delayed calls name) and the checks a weapon's values pass at load.
#include <cmath>

#include "engine/core/log.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Log = engine::Log;

// Flattens the weapon's nested groups of settings into one list of keys, and holds the test that
// refuses values the weapon cannot work with. Each Field call pairs a key with two member
// pointers, first the group and then the member inside it, so "damage" reaches impact.damage. The
// key is what the outside sees: a member can move to another group by changing its pointers alone,
// as "recoveryTime" shows, listed with the poses but kept in cadence. Validate reads the same
// members directly and quotes the same keys in its messages, so a renamed key has to change in
// both places.
CS_DEFINE_TYPE(WeaponBehavior, engine::Behaviour)
void WeaponBehavior::Reflect(engine::TypeBuilder<WeaponBehavior>& t) {
    using W = WeaponBehavior;
    // Identity.
    t.Field("haveWeapon", &W::identity, &W::Identity::haveWeapon)
        .Field("cycleSelect", &W::identity, &W::Identity::cycleSelect)
        .Field("droppable", &W::identity, &W::Identity::droppable)
        .Field("addsToTotalWeaps", &W::identity, &W::Identity::addsToTotalWeaps)
        .Field("weaponNumber", &W::identity, &W::Identity::weaponNumber)
        .Field("weaponDropObj", &W::identity, &W::Identity::weaponDropObj)
        .Field("hudIcon", &W::identity, &W::Identity::hudIcon)
        .Field("weaponMesh", &W::identity, &W::Identity::weaponMesh)
        .Field("unarmed", &W::identity, &W::Identity::unarmed)
        .Field("dropWillDupe", &W::identity, &W::Identity::dropWillDupe);
    // Damage and reach.
    t.Field("damage", &W::impact, &W::Reach::damage)
        .Field("force", &W::impact, &W::Reach::force)
        .Field("range", &W::impact, &W::Reach::range)
        .Field("bulletMask", &W::impact, &W::Reach::bulletMask);
    // Cadence and fire modes.
    t.Field("fireRate", &W::cadence, &W::Cadence::fireRate)
        .Field("semiAuto", &W::cadence, &W::Cadence::semiAuto)
        .Field("burstFire", &W::cadence, &W::Cadence::burstFire)
        .Field("burstAndAuto", &W::cadence, &W::Cadence::burstAndAuto)
        .Field("burstShots", &W::cadence, &W::Cadence::burstShots)
        .Field("fireModeSelectable", &W::cadence, &W::Cadence::fireModeSelectable)
        .Field("silentShots", &W::cadence, &W::Cadence::silentShots)
        .Field("fireableUnderwater", &W::cadence, &W::Cadence::fireableUnderwater)
        .Field("shootStartTime", &W::cadence, &W::Cadence::shootStartTime)
        .Field("schedulingTime", &W::cadence, &W::Cadence::schedulingTime)
        .Field("readyTime", &W::cadence, &W::Cadence::readyTime)
        .Field("offhandThrowReadyMod", &W::cadence, &W::Cadence::offhandThrowReadyMod)
        .Field("canShoot", &W::cadence, &W::Cadence::canShoot)
        .Field("shooting", &W::cadence, &W::Cadence::shooting);
    // Pellets and projectiles.
    t.Field("projectileCount", &W::projectiles, &W::Projectiles::projectileCount)
        .Range(0, engine::kMaxContentCount)
        .Field("projectilePoolIndex", &W::projectiles, &W::Projectiles::projectilePoolIndex)
        .Field("projSpawnForward", &W::projectiles, &W::Projectiles::projSpawnForward)
        .Field("projectileForce", &W::projectiles, &W::Projectiles::projectileForce)
        .Field("pullProjectileForce", &W::projectiles, &W::Projectiles::pullProjectileForce)
        .Field("minimumProjForce", &W::projectiles, &W::Projectiles::minimumProjForce)
        .Field("projRotUp", &W::projectiles, &W::Projectiles::projRotUp)
        .Field("projRotSide", &W::projectiles, &W::Projectiles::projRotSide)
        .Field("fuseTime", &W::projectiles, &W::Projectiles::fuseTime);
    // Spread and recoil.
    t.Field("shotSpread", &W::recoil, &W::Recoil::shotSpread)
        .Field("kickUp", &W::recoil, &W::Recoil::kickUp)
        .Field("kickSide", &W::recoil, &W::Recoil::kickSide)
        .Field("kickRoll", &W::recoil, &W::Recoil::kickRoll)
        .Field("kickBackAmtUnzoom", &W::recoil, &W::Recoil::kickBackAmtUnzoom)
        .Field("kickBackAmtZoom", &W::recoil, &W::Recoil::kickBackAmtZoom)
        .Field("useWeaponKick", &W::recoil, &W::Recoil::useWeaponKick)
        .Field("useViewClimb", &W::recoil, &W::Recoil::useViewClimb)
        .Field("viewClimbUp", &W::recoil, &W::Recoil::viewClimbUp)
        .Field("viewClimbSide", &W::recoil, &W::Recoil::viewClimbSide)
        .Field("viewClimbRight", &W::recoil, &W::Recoil::viewClimbRight)
        .Field("useRecoilIncrease", &W::recoil, &W::Recoil::useRecoilIncrease)
        .Field("shotsBeforeRecoil", &W::recoil, &W::Recoil::shotsBeforeRecoil)
        .Field("viewKickIncrease", &W::recoil, &W::Recoil::viewKickIncrease)
        .Field("aimDirRecoilIncrease", &W::recoil, &W::Recoil::aimDirRecoilIncrease);
    // Melee.
    t.Field("meleeSwingDelay", &W::swing, &W::Melee::meleeSwingDelay)
        .Field("offhandMeleeAttack", &W::swing, &W::Melee::offhandMeleeAttack)
        .Field("meleeAttackTime", &W::swing, &W::Melee::meleeAttackTime)
        .Field("offhandMeleeDelay", &W::swing, &W::Melee::offhandMeleeDelay)
        .Field("offhandMeleeRange", &W::swing, &W::Melee::offhandMeleeRange)
        .Field("offhandMeleeDamage", &W::swing, &W::Melee::offhandMeleeDamage)
        .Field("allowDownwardMelee", &W::swing, &W::Melee::allowDownwardMelee)
        .Field("meleeIfNoAmmo", &W::swing, &W::Melee::meleeIfNoAmmo)
        .Field("meleeActive", &W::swing, &W::Melee::meleeActive);
    // Aim and muzzle.
    t.Field("shotOrigin", &W::muzzle, &W::Muzzle::shotOrigin)
        .Field("shotOriginDist", &W::muzzle, &W::Muzzle::shotOriginDist)
        .Field("muzzleFlash", &W::muzzle, &W::Muzzle::muzzleFlash)
        .Field("muzzleFlashColor", &W::muzzle, &W::Muzzle::muzzleFlashColor)
        .Field("muzzleLightObj", &W::muzzle, &W::Muzzle::muzzleLightObj)
        .Field("muzzleLightDelay", &W::muzzle, &W::Muzzle::muzzleLightDelay)
        .Field("muzzleLightReduction", &W::muzzle, &W::Muzzle::muzzleLightReduction);
    // Shells.
    t.Field("spawnShell", &W::shells, &W::Shells::spawnShell)
        .Field("shellRBPoolIndex", &W::shells, &W::Shells::shellRBPoolIndex)
        .Field("shellEjectPosition", &W::shells, &W::Shells::shellEjectPosition)
        .Field("shellEjectPositionZoom", &W::shells, &W::Shells::shellEjectPositionZoom)
        .Field("shellScale", &W::shells, &W::Shells::shellScale)
        .Field("shellEjectDelay", &W::shells, &W::Shells::shellEjectDelay)
        .Field("shellForce", &W::shells, &W::Shells::shellForce)
        .Field("shellUp", &W::shells, &W::Shells::shellUp)
        .Field("shellSide", &W::shells, &W::Shells::shellSide)
        .Field("shellForward", &W::shells, &W::Shells::shellForward)
        .Field("shellRotateUp", &W::shells, &W::Shells::shellRotateUp)
        .Field("shellRotateSide", &W::shells, &W::Shells::shellRotateSide)
        .Field("shellDuration", &W::shells, &W::Shells::shellDuration);
    // Audio.
    t.Field("fireSnd", &W::sounds, &W::Sounds::fireSnd)
        .Field("meleeSnd", &W::sounds, &W::Sounds::meleeSnd)
        .Field("noammoSnd", &W::sounds, &W::Sounds::noammoSnd)
        .Field("readySnd", &W::sounds, &W::Sounds::readySnd)
        .Field("pullSnd", &W::sounds, &W::Sounds::pullSnd)
        .Field("reloadSnd", &W::sounds, &W::Sounds::reloadSnd)
        .Field("reloadLastSnd", &W::sounds, &W::Sounds::reloadLastSnd)
        .Field("fireVol", &W::sounds, &W::Sounds::fireVol);
    // Attached light.
    t.Field("useLight", &W::flashlight, &W::Flashlight::useLight)
        .Field("lightBaseObj", &W::flashlight, &W::Flashlight::lightBaseObj)
        .Field("flipLightFacing", &W::flashlight, &W::Flashlight::flipLightFacing)
        .Field("useZoomSwitch", &W::flashlight, &W::Flashlight::useZoomSwitch)
        .Field("lightOn", &W::flashlight, &W::Flashlight::lightOn)
        .Field("lightConeMesh", &W::flashlight, &W::Flashlight::lightConeMesh)
        .Field("spot", &W::flashlight, &W::Flashlight::spot)
        .Field("point", &W::flashlight, &W::Flashlight::point);
    // Shading.
    t.Field("shadeWeapon", &W::shading, &W::Shading::shadeWeapon)
        .Field("manualShadingMode", &W::shading, &W::Shading::manualShadingMode)
        .Field("ignoreMeshShading", &W::shading, &W::Shading::ignoreMeshShading)
        .Field("updateInterval", &W::shading, &W::Shading::updateInterval);
    // Animation speeds.
    t.Field("fireAnimSpeed", &W::animSpeeds, &W::AnimSpeeds::fireAnimSpeed)
        .Field("fireAnimFadeSpeed", &W::animSpeeds, &W::AnimSpeeds::fireAnimFadeSpeed)
        .Field("meleeAnimSpeed", &W::animSpeeds, &W::AnimSpeeds::meleeAnimSpeed);
    // Ammunition and reloading.
    t.Field("ammo", &W::magazine, &W::Magazine::ammo)
        .Field("bulletsLeft", &W::magazine, &W::Magazine::bulletsLeft)
        .Field("bulletsPerClip", &W::magazine, &W::Magazine::bulletsPerClip)
        .Field("bulletsToReload", &W::magazine, &W::Magazine::bulletsToReload)
        .Field("maxAmmo", &W::magazine, &W::Magazine::maxAmmo)
        .Field("doReload", &W::magazine, &W::Magazine::doReload)
        .Field("nonReloadWeapon", &W::magazine, &W::Magazine::nonReloadWeapon)
        .Field("bulletsReloaded", &W::magazine, &W::Magazine::bulletsReloaded)
        .Field("reloadTime", &W::magazine, &W::Magazine::reloadTime)
        .Field("reloadLastTime", &W::magazine, &W::Magazine::reloadLastTime)
        .Field("reloadAnimSpeed", &W::magazine, &W::Magazine::reloadAnimSpeed)
        .Field("shellRldAnimSpeed", &W::magazine, &W::Magazine::shellRldAnimSpeed)
        .Field("readyAnimSpeed", &W::magazine, &W::Magazine::readyAnimSpeed)
        .Field("sprintReloadState", &W::magazine, &W::Magazine::sprintReloadState);
    // Poses, aiming and blocking.
    t.Field("canZoom", &W::feel, &W::Feel::canZoom)
        .Field("canJumpZoom", &W::feel, &W::Feel::canJumpZoom)
        .Field("PistolSprintAnim", &W::feel, &W::Feel::PistolSprintAnim)
        .Field("verticalWeapon", &W::feel, &W::Feel::verticalWeapon)
        .Field("sprintState", &W::feel, &W::Feel::sprintState)
        .Field("gunAnglesTarget", &W::feel, &W::Feel::gunAnglesTarget)
        .Field("zoomSensitivity", &W::feel, &W::Feel::zoomSensitivity)
        .Field("shootFromBlock", &W::feel, &W::Feel::shootFromBlock)
        .Field("zoomFOV", &W::feel, &W::Feel::zoomFOV)
        .Field("showAimingCrosshair", &W::feel, &W::Feel::showAimingCrosshair)
        .Field("showZoomedCrosshair", &W::feel, &W::Feel::showZoomedCrosshair)
        .Field("zoomFOVDz", &W::feel, &W::Feel::zoomFOVDz)
        .Field("horizontalDZ", &W::feel, &W::Feel::horizontalDZ)
        .Field("verticalDZUpper", &W::feel, &W::Feel::verticalDZUpper)
        .Field("verticalDZLower", &W::feel, &W::Feel::verticalDZLower)
        .Field("weaponUnzoomXPosition", &W::feel, &W::Feel::weaponUnzoomXPosition)
        .Field("weaponUnzoomYPosition", &W::feel, &W::Feel::weaponUnzoomYPosition)
        .Field("weaponUnzoomZPosition", &W::feel, &W::Feel::weaponUnzoomZPosition)
        .Field("weaponZoomXPosition", &W::feel, &W::Feel::weaponZoomXPosition)
        .Field("weaponZoomYPosition", &W::feel, &W::Feel::weaponZoomYPosition)
        .Field("weaponZoomZPosition", &W::feel, &W::Feel::weaponZoomZPosition)
        .Field("weaponBackstabXPosition", &W::feel, &W::Feel::weaponBackstabXPosition)
        .Field("weaponBackstabYPosition", &W::feel, &W::Feel::weaponBackstabYPosition)
        .Field("weaponBackstabZPosition", &W::feel, &W::Feel::weaponBackstabZPosition)
        .Field("weaponSprintXPosition", &W::feel, &W::Feel::weaponSprintXPosition)
        .Field("weaponSprintYPosition", &W::feel, &W::Feel::weaponSprintYPosition)
        .Field("weaponSprintZPosition", &W::feel, &W::Feel::weaponSprintZPosition)
        .Field("swayAmountUnzoomed", &W::feel, &W::Feel::swayAmountUnzoomed)
        .Field("swayAmountZoomed", &W::feel, &W::Feel::swayAmountZoomed)
        .Field("idleSwayAmt", &W::feel, &W::Feel::idleSwayAmt)
        .Field("swimIdleSwayAmt", &W::feel, &W::Feel::swimIdleSwayAmt)
        .Field("zoomIdleSwayAmt", &W::feel, &W::Feel::zoomIdleSwayAmt)
        .Field("sprintBobAmountX", &W::feel, &W::Feel::sprintBobAmountX)
        .Field("sprintBobAmountY", &W::feel, &W::Feel::sprintBobAmountY)
        .Field("walkBobAmountX", &W::feel, &W::Feel::walkBobAmountX)
        .Field("walkBobAmountY", &W::feel, &W::Feel::walkBobAmountY)
        .Field("zBobWalk", &W::feel, &W::Feel::zBobWalk)
        .Field("zBobSprint", &W::feel, &W::Feel::zBobSprint)
        .Field("pivotBob", &W::feel, &W::Feel::pivotBob)
        .Field("strafeSideUnzoom", &W::feel, &W::Feel::strafeSideUnzoom)
        .Field("strafeSideZoom", &W::feel, &W::Feel::strafeSideZoom)
        .Field("strafeSideSprint", &W::feel, &W::Feel::strafeSideSprint)
        .Field("pullBackAmt", &W::feel, &W::Feel::pullBackAmt)
        .Field("recoveryTime", &W::cadence, &W::Cadence::recoveryTime)
        .Field("doWeaponRoll", &W::feel, &W::Feel::doWeaponRoll)
        .Field("rollSmoothSpeed", &W::feel, &W::Feel::rollSmoothSpeed)
        .Field("rollSwayAmt", &W::feel, &W::Feel::rollSwayAmt)
        .Field("zoomRollBob", &W::feel, &W::Feel::zoomRollBob)
        .Field("walkRollBob", &W::feel, &W::Feel::walkRollBob)
        .Field("sprintRollBob", &W::feel, &W::Feel::sprintRollBob)
        .Field("strafeRoll", &W::feel, &W::Feel::strafeRoll)
        .Field("blockRoll", &W::feel, &W::Feel::blockRoll)
        .Field("backstabRoll", &W::feel, &W::Feel::backstabRoll)
        .Field("zoomIsBlock", &W::block, &W::Block::zoomIsBlock)
        .Field("blockDefenseAmt", &W::block, &W::Block::blockDefenseAmt)
        .Field("blockCoverage", &W::block, &W::Block::blockCoverage)
        .Field("onlyBlockMelee", &W::block, &W::Block::onlyBlockMelee)
        .Field("hitCancelsBlock", &W::block, &W::Block::hitCancelsBlock)
        .Field("blockSound", &W::block, &W::Block::blockSound);
    // Thrown weapons.
    t.Field("isOffhandThrow", &W::throwing, &W::Throw::isOffhandThrow)
        .Field("fireOnRelease", &W::throwing, &W::Throw::fireOnRelease)
        .Field("fireOnReleaseState", &W::throwing, &W::Throw::fireOnReleaseState)
        .Field("doReleaseFire", &W::throwing, &W::Throw::doReleaseFire)
        .Field("fireHoldTimer", &W::throwing, &W::Throw::fireHoldTimer)
        .Field("fireHoldMult", &W::throwing, &W::Throw::fireHoldMult)
        .Field("pullTime", &W::throwing, &W::Throw::pullTime)
        .Field("releaseTime", &W::throwing, &W::Throw::releaseTime)
        .Field("maxHoldTime", &W::throwing, &W::Throw::maxHoldTime)
        .Field("PullAnimSpeed", &W::throwing, &W::Throw::PullAnimSpeed)
        .Field("doCamPullAnim1", &W::throwing, &W::Throw::doCamPullAnim1)
        .Field("CamPullAnim1speed", &W::throwing, &W::Throw::CamPullAnim1speed)
        .Field("doCamPullAnim2", &W::throwing, &W::Throw::doCamPullAnim2)
        .Field("CamPullAnim2speed", &W::throwing, &W::Throw::CamPullAnim2speed)
        .Field("doCamReleaseAnim1", &W::throwing, &W::Throw::doCamReleaseAnim1)
        .Field("CamReleaseAnim1speed", &W::throwing, &W::Throw::CamReleaseAnim1speed)
        .Field("doCamReleaseAnim2", &W::throwing, &W::Throw::doCamReleaseAnim2)
        .Field("CamReleaseAnim2speed", &W::throwing, &W::Throw::CamReleaseAnim2speed);

    // These strings are how the methods are found from outside, and the compiler does not tie them
    // to the C++ names. Renaming a method here without keeping its string, or changing the string
    // alone, breaks callers that use the old name, and nothing fails at build time. A new method
    // that has to be reached by name needs its own entry in this chain.
    t.Method("InitializeWeapon", &W::InitializeWeapon)
        .Method("Fire", &W::Fire)
        .Method("WeaponKick", &W::WeaponKick)
        .Method("MuzzFlash", &W::MuzzFlash)
        .Method("CancelWeaponPull", &W::CancelWeaponPull);
}

// Runs the checks from top to bottom and stops at the first one that fails, so error describes a
// single problem even when several values are bad. The method is const and corrects nothing: a bad
// value is reported, not clamped. On success error is left as the caller passed it, so the return
// value is the result to test, not the text.
bool WeaponBehavior::Validate(std::string& error) const {
    // Pairs a key with a copy of its value, so one loop can test many fields and still name the
    // one that failed. The tables further down reuse it with tighter limits, so the name describes
    // only the first table. Brace initialization refuses to narrow a non-constant int to float,
    // which is why the integer counts have separate checks.
    struct NonNegative {
        // Spelled exactly as the key in Reflect, so a designer can search the content for the word
        // in the message. Only the pointer is held, which is enough because string literals live
        // as long as the program.
        const char* name;
        // Copied when the table is built. The tables are local and rebuilt on each call, so they
        // cannot go stale between two validations.
        float value;
    };
    // Negative designer values would run timers backwards or cast rays behind the camera.
    const NonNegative checks[] = {
        {"fireRate", cadence.fireRate},
        {"range", impact.range},
        {"readyTime", cadence.readyTime},
        {"reloadTime", magazine.reloadTime},
        {"shotSpread", recoil.shotSpread},
        {"meleeSwingDelay", swing.meleeSwingDelay},
        {"meleeAttackTime", swing.meleeAttackTime},
        {"offhandMeleeRange", swing.offhandMeleeRange},
        {"shellEjectDelay", shells.shellEjectDelay},
        {"updateInterval", shading.updateInterval},
        {"muzzleLightDelay", muzzle.muzzleLightDelay},
        {"pullTime", throwing.pullTime},
        {"releaseTime", throwing.releaseTime},
    };
    // To put another field under this rule, add a row to the table; the loop itself does not
    // change. The order of the rows decides which bad field is reported first.
    for (const NonNegative& c : checks) {
        // Written as "not at least 0" instead of "below 0" because of NaN. Every ordered
        // comparison with NaN is false, so "value < 0" would let it through, while here the inner
        // test is false and the negation rejects it. A value of -0.5 is refused the same way, and
        // 0 passes. The other float checks in this method follow the same pattern, so keep the
        // negation when editing them.
        if (!(c.value >= 0.0f)) {
            // For a negative fireRate the text starts with "fireRate" in quotes, then says it must
            // be 0 or more, and ends with the value found.
            error = Log::Concat("\"", c.name, "\" must be 0 or more, got ", c.value);
            return false;
        }
    }
    // A block stronger than the hit would heal the player; a negative one would hurt more.
    if (!(block.blockDefenseAmt >= 0.0f && block.blockDefenseAmt <= 1.0f)) {
        // Both ends are accepted: 0 and 1 are valid settings, while 1.01 is refused. The limits
        // appear here as plain text, so a change to the condition has to be repeated in the
        // message.
        error = Log::Concat("\"blockDefenseAmt\" must be within 0..1, got ", block.blockDefenseAmt);
        return false;
    }
    // The dot product of two unit vectors is the cosine of the angle between them, so it cannot
    // leave -1..1. As a guide for reading the setting, 1 is 0 degrees, 0.5 is 60, 0 is 90 and -1
    // is 180. A number outside the range matches no angle at all, and an angle typed in degrees,
    // such as 60, is caught here.
    if (!(block.blockCoverage >= -1.0f && block.blockCoverage <= 1.0f)) {
        error = Log::Concat("\"blockCoverage\" is a dot product and must be within -1..1, got ",
                            block.blockCoverage);
        return false;
    }
    // A throw's strength is its wind-up over maxHoldTime, and a grenade without fuse would go off in
    // the hand: neither may be 0.
    if (throwing.fireOnRelease && !(throwing.maxHoldTime > 0.0f && std::isfinite(throwing.maxHoldTime))) {
        // Only weapons with fireOnRelease get here, so others may leave maxHoldTime at 0. Infinity
        // is refused too, although it is more than 0: any finite wind-up divided by it gives 0, so
        // the throw would never gain strength. With a limit of 2, a wind-up of 1 gives 0.5.
        error = Log::Concat("\"maxHoldTime\" must be more than 0, got ", throwing.maxHoldTime);
        return false;
    }
    // The fuse matters only when a projectile pool is chosen. Index 0 skips the check, so such a
    // weapon can keep a fuseTime of 0, while any other index, negative ones included, brings the
    // rule in. The isfinite test turns away an infinite fuse, which would never run out.
    if (projectiles.projectilePoolIndex != 0 &&
        !(projectiles.fuseTime > 0.0f && std::isfinite(projectiles.fuseTime))) {
        // The same text serves zero, negative, NaN and infinite fuses; the value at its end shows
        // which case it was.
        error = Log::Concat("\"fuseTime\" must be more than 0, got ", projectiles.fuseTime);
        return false;
    }
    // The range given to this field in Reflect starts at 0, so a count of 0 fits that range and is
    // turned away only here. The check has no condition on the kind of weapon: one that fires no
    // pellets still needs a count of at least 1.
    if (projectiles.projectileCount < 1) {
        error = Log::Concat("\"projectileCount\" must be 1 or more, got ", projectiles.projectileCount);
        return false;
    }
    // Applies to every weapon, including those marked nonReloadWeapon or unarmed, so their content
    // must carry a clip size of at least 1 as well.
    if (magazine.bulletsPerClip < 1) {
        error = Log::Concat("\"bulletsPerClip\" must be 1 or more, got ", magazine.bulletsPerClip);
        return false;
    }
    // Unlike the clip size, 0 is a valid limit here; only negative numbers are refused.
    if (magazine.maxAmmo < 0) {
        error = Log::Concat("\"maxAmmo\" must be 0 or more, got ", magazine.maxAmmo);
        return false;
    }
    // A shell-by-shell reload that inserts nothing would chain forever.
    if (magazine.bulletsToReload < 1) {
        // Say a magazine lacks 6 rounds: steps of 2 close the gap in three rounds of reloading,
        // steps of 0 leave it at 6 each time, and a negative step would widen it. The check does
        // not depend on how the weapon reloads, so all weapons need a value of 1 or more.
        error = Log::Concat("\"bulletsToReload\" must be 1 or more, got ", magazine.bulletsToReload);
        return false;
    }
    // The bob offsets are divided by these: zero would throw the weapon off the screen.
    const NonNegative divisors[] = {{"sprintBobAmountX", feel.sprintBobAmountX},
                                    {"sprintBobAmountY", feel.sprintBobAmountY},
                                    {"walkBobAmountX", feel.walkBobAmountX},
                                    {"walkBobAmountY", feel.walkBobAmountY}};
    // A separate loop from the first one because 0 is fine for a delay or a range but not for a
    // divisor. Any new setting that ends up below a division line belongs in this table.
    for (const NonNegative& c : divisors) {
        // Strictly above 0: a bob amount of 0 passes the test used for the first table but fails
        // this one. To make a weapon bob very little, content has to use a small positive number
        // instead of 0.
        if (!(c.value > 0.0f)) {
            error = Log::Concat("\"", c.name, "\" must be above 0, got ", c.value);
            return false;
        }
    }
    // The list is written inside the loop header, and the language keeps its array alive until the
    // loop ends, so the reference stays valid. Each element names its type because the compiler
    // cannot deduce one from bare nested braces.
    for (const NonNegative& c :
         {NonNegative{"zoomFOV", feel.zoomFOV}, NonNegative{"zoomFOVDz", feel.zoomFOVDz}}) {
        // Both ends are excluded, because a perspective view is scaled by the tangent of half its
        // angle. At 90 degrees that is tan 45, which is 1; at 0 it is 0, leaving nothing to divide
        // by; and at 180 the half angle is 90, where the tangent has no limit. Both angles are
        // checked for every weapon, whether or not canZoom is set.
        if (!(c.value > 0.0f && c.value < 180.0f)) {
            // "Between" leaves out the ends here, so a value of exactly 180 gets this message.
            error = Log::Concat("\"", c.name, "\" must be between 0 and 180 degrees, got ", c.value);
            return false;
        }
    }
    // A window of 0 is valid: the weapon then stays on the view's axis and every look turns the view.
    for (const NonNegative& c : {NonNegative{"horizontalDZ", feel.horizontalDZ},
                                 NonNegative{"verticalDZUpper", feel.verticalDZUpper},
                                 NonNegative{"verticalDZLower", feel.verticalDZLower}}) {
        // These limits include both ends, unlike the field of view check above, so 0 and 180 pass.
        // The upper and lower vertical windows are separate settings, and each is given as a
        // positive size: a lower window of 20 degrees is written 20, not -20.
        if (!(c.value >= 0.0f && c.value <= 180.0f)) {
            error = Log::Concat("\"", c.name, "\" must be between 0 and 180 degrees, got ", c.value);
            return false;
        }
    }
    // The count matters only when burstFire is set, so a weapon without it can leave burstShots at
    // 0. A burst of 1 is the smallest accepted.
    if (cadence.burstFire && cadence.burstShots < 1) {
        error = Log::Concat("\"burstShots\" must be 1 or more for a burst weapon, got ", cadence.burstShots);
        return false;
    }
    // Reached only when every check that applies to this weapon has passed. A new check must go
    // above this line and, like the others, fill error before it returns false.
    return true;
}

}  // namespace game

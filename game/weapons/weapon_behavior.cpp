// WeaponBehavior: its description for the content and scripts, its checks, its creation and drawing,
// and the frame step of the weapon in hand. Firing lives in weapon_behavior_fire.cpp, reloading in
// weapon_behavior_reload.cpp, the poses and the roll in weapon_behavior_poses.cpp.
#include "game/weapons/weapon_behavior.h"

#include <cmath>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/common/events.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/weapon_pivot.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior_anim.h"
#include "game/weapons/weapon_effects.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Vector3;
namespace anim = weapon_anim;

namespace {
// Layers a ray continued under a water surface ignores: ignore-raycast, water and its volumes.
constexpr int kLiquidExcluded = (1 << engine::Physics::kIgnoreRaycastLayer) | (1 << 18) | (1 << 22);
}  // namespace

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

    t.Method("InitializeWeapon", &W::InitializeWeapon)
        .Method("Fire", &W::Fire)
        .Method("WeaponKick", &W::WeaponKick)
        .Method("MuzzFlash", &W::MuzzFlash)
        .Method("CancelWeaponPull", &W::CancelWeaponPull);
}

bool WeaponBehavior::Validate(std::string& error) const {
    struct NonNegative {
        const char* name;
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
    for (const NonNegative& c : checks) {
        if (!(c.value >= 0.0f)) {
            error = Log::Concat("\"", c.name, "\" must be 0 or more, got ", c.value);
            return false;
        }
    }
    // A block stronger than the hit would heal the player; a negative one would hurt more.
    if (!(block.blockDefenseAmt >= 0.0f && block.blockDefenseAmt <= 1.0f)) {
        error = Log::Concat("\"blockDefenseAmt\" must be within 0..1, got ", block.blockDefenseAmt);
        return false;
    }
    if (!(block.blockCoverage >= -1.0f && block.blockCoverage <= 1.0f)) {
        error = Log::Concat("\"blockCoverage\" is a dot product and must be within -1..1, got ",
                            block.blockCoverage);
        return false;
    }
    // A throw's strength is its wind-up over maxHoldTime, and a grenade without fuse would go off in
    // the hand: neither may be 0.
    if (throwing.fireOnRelease && !(throwing.maxHoldTime > 0.0f && std::isfinite(throwing.maxHoldTime))) {
        error = Log::Concat("\"maxHoldTime\" must be more than 0, got ", throwing.maxHoldTime);
        return false;
    }
    if (projectiles.projectilePoolIndex != 0 &&
        !(projectiles.fuseTime > 0.0f && std::isfinite(projectiles.fuseTime))) {
        error = Log::Concat("\"fuseTime\" must be more than 0, got ", projectiles.fuseTime);
        return false;
    }
    if (projectiles.projectileCount < 1) {
        error = Log::Concat("\"projectileCount\" must be 1 or more, got ", projectiles.projectileCount);
        return false;
    }
    if (magazine.bulletsPerClip < 1) {
        error = Log::Concat("\"bulletsPerClip\" must be 1 or more, got ", magazine.bulletsPerClip);
        return false;
    }
    if (magazine.maxAmmo < 0) {
        error = Log::Concat("\"maxAmmo\" must be 0 or more, got ", magazine.maxAmmo);
        return false;
    }
    // A shell-by-shell reload that inserts nothing would chain forever.
    if (magazine.bulletsToReload < 1) {
        error = Log::Concat("\"bulletsToReload\" must be 1 or more, got ", magazine.bulletsToReload);
        return false;
    }
    // The bob offsets are divided by these: zero would throw the weapon off the screen.
    const NonNegative divisors[] = {{"sprintBobAmountX", feel.sprintBobAmountX},
                                    {"sprintBobAmountY", feel.sprintBobAmountY},
                                    {"walkBobAmountX", feel.walkBobAmountX},
                                    {"walkBobAmountY", feel.walkBobAmountY}};
    for (const NonNegative& c : divisors) {
        if (!(c.value > 0.0f)) {
            error = Log::Concat("\"", c.name, "\" must be above 0, got ", c.value);
            return false;
        }
    }
    for (const NonNegative& c :
         {NonNegative{"zoomFOV", feel.zoomFOV}, NonNegative{"zoomFOVDz", feel.zoomFOVDz}}) {
        if (!(c.value > 0.0f && c.value < 180.0f)) {
            error = Log::Concat("\"", c.name, "\" must be between 0 and 180 degrees, got ", c.value);
            return false;
        }
    }
    // A window of 0 is valid: the weapon then stays on the view's axis and every look turns the view.
    for (const NonNegative& c : {NonNegative{"horizontalDZ", feel.horizontalDZ},
                                 NonNegative{"verticalDZUpper", feel.verticalDZUpper},
                                 NonNegative{"verticalDZLower", feel.verticalDZLower}}) {
        if (!(c.value >= 0.0f && c.value <= 180.0f)) {
            error = Log::Concat("\"", c.name, "\" must be between 0 and 180 degrees, got ", c.value);
            return false;
        }
    }
    if (cadence.burstFire && cadence.burstShots < 1) {
        error = Log::Concat("\"burstShots\" must be 1 or more for a burst weapon, got ", cadence.burstShots);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Links

float WeaponBehavior::LevelTime() const {
    if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) return inv->TimeSinceLevelLoad();
    return Time::time() - awakeTime_;
}

void WeaponBehavior::CacheLinks() {
    myTransform = transform();
    engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
    if (camera) {
        mainCamTransform = camera->transform();
        CameraControlComponent = camera->GetComponent<CameraControl>();
        CameraAnimationComponent = camera->GetComponent<engine::Animation>();
    }
    CameraControl* cam = CameraControlComponent.Get();
    if (cam && cam->playerObj) playerObj = cam->playerObj;
    if (cam && cam->weaponObj) weaponObj = cam->weaponObj;
    if (!weaponObj && transform()->parent()) weaponObj = transform()->parent()->gameObject();
    if (engine::GameObject* player = playerObj.Get()) {
        FPSWalkerComponent = player->GetComponent<FPSRigidBodyWalker>();
        FPSPlayerComponent = player->GetComponent<FPSPlayer>();
        InputComponent = player->GetComponent<InputControl>();
        IronsightsComponent = player->GetComponent<Ironsights>();
    }
    if (FPSPlayer* vitals = FPSPlayerComponent.Get()) {
        MouseLookComponent = vitals->MouseLook();
        WeaponPivotComponent = vitals->Pivot();
    }
    if (!MouseLookComponent && mainCamTransform && mainCamTransform->parent())
        MouseLookComponent = mainCamTransform->parent()->gameObject()->GetComponent<SmoothMouseLook>();
    if (FPSRigidBodyWalker* walker = FPSWalkerComponent.Get()) {
        capsule = walker->capsule;
        VisibleBodyComponent = walker->VisibleBody;
    }
    if (engine::GameObject* root = weaponObj.Get()) {
        PlayerWeaponsComponent = root->GetComponent<PlayerWeapons>();
        WeaponEffectsComponent = root->GetComponent<WeaponEffects>();
        std::vector<engine::AudioSource*> sources;
        root->GetComponents(sources);
        aSources.assign(sources.begin(), sources.end());
    }
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = PlayerWeapons::instance;
    if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) {
        ammoGuiObj = inv->ammoGuiObjInstance;
        if (!shading.sunLightObj) shading.sunLightObj = inv->sunLightObj;
        shading.shadeColor = inv->shadeColor;
    }
    if (engine::GameObject* gui = ammoGuiObj.Get()) {
        std::vector<engine::Text*> texts;
        gui->GetComponentsInChildren(texts, true);
        AmmoText1 = texts.size() > 0 ? texts[0] : nullptr;
        AmmoText2 = texts.size() > 1 ? texts[1] : nullptr;
    }
    auto source = [this](size_t i) -> engine::Ref<engine::AudioSource> {
        return i < aSources.size() ? aSources[i] : nullptr;
    };
    firefx = source(0);
    otherfx = source(1);
    autoFireAsource1 = source(0);
    autoFireAsource2 = source(2);
    AnimationComponent = gameObject()->GetComponent<engine::Animation>();
    WeaponAnimationComponent =
        identity.weaponMesh ? identity.weaponMesh->GetComponent<engine::Animation>() : nullptr;
}

void WeaponBehavior::RefreshOrigin() {
    if (engine::Transform* o = muzzle.shotOrigin.Get()) {
        muzzle.origin = o->position();
    } else if (engine::Transform* flash = muzzle.muzzleFlash.Get()) {
        muzzle.origin = flash->position() - flash->forward() * muzzle.shotOriginDist;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

void WeaponBehavior::Awake() {
    awakeTime_ = Time::time();
    CacheLinks();
    if (engine::GameObject* mesh = identity.weaponMesh.Get()) {
        meshLocalPos_ = mesh->transform()->localPosition();
        meshLocalScale_ = mesh->transform()->localScale();
        feel.initialRollAngle = mesh->transform()->localEulerAngles().z;
    }
    if (FPSPlayer* vitals = FPSPlayerComponent.Get(); vitals && !vitals->readouts.showAmmo) {
        if (engine::Text* t1 = AmmoText1.Get()) t1->SetEnabled(false);
        if (engine::Text* t2 = AmmoText2.Get()) t2->SetEnabled(false);
    }
    if (engine::AudioSource* src = firefx.Get()) {
        src->clip = sounds.fireSnd;
        src->spatialBlend = 0.0f;
    }
    if (engine::AudioSource* src = autoFireAsource2.Get()) src->clip = sounds.fireSnd;

    // The shading tints every renderer of the model except those kept out of it.
    shading.materialList.clear();
    materialBaseColors_.clear();
    if (engine::GameObject* mesh = identity.weaponMesh.Get()) {
        std::vector<engine::MeshRenderer*> renderers;
        mesh->GetComponentsInChildren(renderers, true);
        shading.meshRenderers.assign(renderers.begin(), renderers.end());
        for (engine::MeshRenderer* r : renderers) {
            bool ignored = false;
            for (const auto& skip : shading.ignoreMeshShading) ignored = ignored || skip.Get() == r;
            if (ignored) continue;
            shading.materialList.emplace_back(r);
            materialBaseColors_.push_back(r->material.color);
        }
    }

    if (engine::Transform* flash = muzzle.muzzleFlash.Get())
        flash->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    RefreshOrigin();
    if (identity.unarmed) return;

    if (engine::Transform* flash = muzzle.muzzleFlash.Get()) {
        if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
            r->SetEnabled(false);
            muzzle.muzzleFlashColor = r->material.color;
        }
    }
    if (engine::GameObject* lightObj = muzzle.muzzleLightObj.Get()) {
        if (auto* light = lightObj->GetComponent<engine::Light>()) light->SetEnabled(false);
    }
    if (IsMelee())
        magazine.bulletsLeft = magazine.bulletsPerClip;
    else
        magazine.bulletsLeft = engine::Math::Clamp(magazine.bulletsLeft, 0, magazine.bulletsPerClip);

    if (projectiles.projectileCount > 1)
        muzzle.muzzleFlashReduction = 2.0f;
    else
        muzzle.muzzleFlashReduction = cadence.semiAuto ? 3.5f : 6.5f;
    impact.liquidMask = impact.bulletMask & ~kLiquidExcluded;
    cadence.shootStartTime = -1.0f;
    recoil.shotSpreadAmt = recoil.shotSpread;
    feel.gunAngles = feel.gunAnglesTarget;

    engine::Animation* poses = AnimationComponent.Get();
    anim::SetSpeed(poses, "RifleSprinting", -1.5f);
    anim::SetSpeed(poses, "PistolSprinting", -1.5f);
    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    anim::SetSpeed(weaponAnim, "Fire", animSpeeds.fireAnimSpeed);
    anim::SetSpeed(weaponAnim, "Ready", magazine.readyAnimSpeed);
    anim::SetSpeed(weaponAnim, "Reload", magazine.reloadAnimSpeed);
    if (IsShellByShell()) anim::SetSpeed(weaponAnim, "Neutral", 1.5f);

    cadence.initialSilentShots = cadence.silentShots;
    magazine.ammo = engine::Math::Clamp(magazine.ammo, 0, magazine.maxAmmo);
    magazine.bulletsToReload = engine::Math::Clamp(magazine.bulletsToReload, 0, magazine.bulletsPerClip);
    cadence.recoveryTimeAmt = feel.PistolSprintAnim ? 0.2f : 0.4f;
}

void WeaponBehavior::Start() {
    // Objects created after this weapon (the camera rig of a prefab loaded later) are there now.
    if (!mainCamTransform || !FPSWalkerComponent || !PlayerWeaponsComponent) CacheLinks();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void WeaponBehavior::ShowAttachedLight(bool on) {
    if (engine::MeshRenderer* cone = flashlight.lightConeMesh.Get()) cone->SetEnabled(on);
    if (engine::Light* s = flashlight.spot.Get()) s->SetEnabled(on);
    if (engine::Light* p = flashlight.point.Get()) p->SetEnabled(on);
}

void WeaponBehavior::InitializeWeapon() {
    CacheLinks();
    CancelWeaponPull();
    cadence.firingPauseMinimumTime = cadence.fireRate;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!magazine.doReload && !magazine.nonReloadWeapon && magazine.ammo < 1 && !identity.unarmed && walker)
        walker->surroundings.hideWeapon = true;
    if (flashlight.useLight) ShowAttachedLight(flashlight.lightOn);

    if (identity.unarmed) return;
    if (magazine.ammo < 1 && !magazine.doReload && !IsMelee()) return;
    if (LevelTime() < PlayerWeapons::kSettleTime) return;
    if (!Switching()) return;

    StopRoutine("Reload");
    SetReloading(false);
    cadence.startTime = Time::time();
    feel.gunAngles = feel.gunAnglesTarget;
    gunAngleVel_ = Vector3(0.0f);
    if (myTransform) myTransform->SetLocalEulerAngles(feel.gunAngles);

    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    if (throwing.fireOnRelease || IsShellByShell()) {
        if (weaponAnim) weaponAnim->playAutomatically = true;
        anim::SetNormalizedTime(weaponAnim, "Ready", 1.0f);
        anim::SetNormalizedTime(weaponAnim, "Fire", 1.0f);
    }
    if (throwing.isOffhandThrow) {
        throwing.isOffhandThrow = false;
        cadence.readyTimeAmt = cadence.readyTime * cadence.offhandThrowReadyMod;
        return;
    }
    cadence.readyTimeAmt = cadence.readyTime;
    if (engine::AudioSource* fx = otherfx.Get(); fx && !sounds.readySnd.empty()) {
        fx->volume = 1.0f;
        fx->PlayOneShot(sounds.readySnd, 1.0f);
    }
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!(inv && inv->offhandThrowActive)) anim::Restart(weaponAnim, "Ready", magazine.readyAnimSpeed, 0.35f);
}

// ---------------------------------------------------------------------------------------------
// State read from the companions

bool WeaponBehavior::ThirdPerson() const {
    CameraControl* cam = CameraControlComponent.Get();
    return cam && cam->thirdPersonActive;
}

bool WeaponBehavior::Zoomed() const {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    return vitals && vitals->Zoomed();
}

bool WeaponBehavior::Reloading() const {
    Ironsights* aim = IronsightsComponent.Get();
    return aim && aim->reloading;
}

void WeaponBehavior::SetReloading(bool value) {
    if (Ironsights* aim = IronsightsComponent.Get()) aim->reloading = value;
}

bool WeaponBehavior::Switching() const {
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    return inv && inv->switching;
}

float WeaponBehavior::SprintPoseTime() const {
    return anim::NormalizedTime(AnimationComponent.Get(), SprintPoseClip());
}

float WeaponBehavior::HitPoints() const {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    return vitals ? vitals->HitPoints() : 100.0f;
}

void WeaponBehavior::PlayOtherfx(const engine::AssetPath& clip) {
    engine::AudioSource* fx = otherfx.Get();
    if (!fx || clip.empty()) return;
    fx->volume = 1.0f;
    fx->PlayOneShot(clip, 1.0f);
}

void WeaponBehavior::UpdateWeaponLookDirection() {
    engine::Transform* cam = mainCamTransform.Get();
    if (!cam) return;
    engine::Transform* pivot = WeaponPivotComponent ? WeaponPivotComponent->transform() : nullptr;
    muzzle.weaponRay.origin = cam->position();
    muzzle.weaponRay.direction = engine::Math::Normalized(pivot ? pivot->forward() : cam->forward());
    muzzle.weaponLookDirection =
        engine::Math::Normalized(muzzle.weaponRay.GetPoint(20.0f) - muzzle.weaponRay.origin);
}

// ---------------------------------------------------------------------------------------------
// The frame

void WeaponBehavior::ShadingStep(float dt) {
    if (shading.materialList.empty()) return;
    const float now = Time::time();
    engine::Transform* cam = mainCamTransform.Get();
    if (now - shading.lastUpdate > shading.updateInterval) {
        shading.lastUpdate = now;
        engine::Transform* sun = shading.sunLightObj.Get();
        if (sun && cam && !shading.manualShadingMode) {
            shading.litPos = cam->position() - cam->up() * 0.25f;
            shading.shaded = engine::Physics::Linecast(shading.litPos, sun->position(), impact.bulletMask);
        }
    }
    const engine::Color target =
        shading.shadeWeapon && shading.shaded && shading.smoothedColor.r > shading.shadeColor.r
            ? shading.shadeColor
            : engine::Color::White();
    shading.smoothedColor = engine::Math::Lerp(shading.smoothedColor, target, 5.0f * dt);
    for (size_t i = 0; i < shading.materialList.size(); ++i) {
        engine::MeshRenderer* r = shading.materialList[i].Get();
        if (!r) continue;
        const engine::Color& base = materialBaseColors_[i];
        r->material.color = {base.r * shading.smoothedColor.r, base.g * shading.smoothedColor.g,
                             base.b * shading.smoothedColor.b, base.a};
    }
}

void WeaponBehavior::MuzzleFadeStep(float dt) {
    if (engine::Transform* flash = muzzle.muzzleFlash.Get()) {
        if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
            muzzle.muzzleFlashColor.a =
                std::max(0.0f, muzzle.muzzleFlashColor.a - muzzle.muzzleFlashReduction * dt);
            r->material.color = muzzle.muzzleFlashColor;
            if (muzzle.muzzleFlashColor.a <= 0.0f || ThirdPerson()) r->SetEnabled(false);
        }
    }
    if (engine::GameObject* lightObj = muzzle.muzzleLightObj.Get()) {
        auto* light = lightObj->GetComponent<engine::Light>();
        if (light && light->enabled() && Time::time() - muzzleLightTime_ > muzzle.muzzleLightDelay) {
            light->intensity -= muzzle.muzzleLightReduction * dt;
            if (light->intensity <= 0.0f) {
                light->intensity = 0.0f;
                light->SetEnabled(false);
            }
        }
    }
}

void WeaponBehavior::AttachedLightStep() {
    if (!flashlight.useLight) return;
    if (engine::Light* s = flashlight.spot.Get(); s && flashlight.lightBaseObj) {
        engine::Quaternion rot = flashlight.lightBaseObj->rotation();
        if (flashlight.flipLightFacing) rot = rot * engine::Math::AngleAxis(180.0f, Vector3(0, 1, 0));
        s->transform()->SetRotation(rot);
    }
    InputControl* input = InputComponent.Get();
    if (input && (input->flashlightPress || (flashlight.useZoomSwitch && input->zoomPress))) {
        PlayOtherfx(sounds.noammoSnd);
        flashlight.lightOn = !flashlight.lightOn;
        ShowAttachedLight(flashlight.lightOn);
    }
}

void WeaponBehavior::Update() {
    const float dt = Time::deltaTime();
    if (Time::timeScale() == 0.0f || dt == 0.0f) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();

    if (walker) {
        magazine.horizontal = walker->speeds.inputX;
        magazine.vertical = walker->speeds.inputY;
    }
    UpdateWeaponLookDirection();

    // The third-person view shows the body, not the first-person model.
    if (engine::GameObject* mesh = identity.weaponMesh.Get()) {
        if (ThirdPerson() && !shrunkForThirdPerson_) {
            mesh->transform()->SetLocalScale(Vector3(0.001f));
            shrunkForThirdPerson_ = true;
        } else if (!ThirdPerson() && shrunkForThirdPerson_) {
            mesh->transform()->SetLocalScale(meshLocalScale_);
            shrunkForThirdPerson_ = false;
        }
    }
    if (!magazine.doReload && !magazine.nonReloadWeapon && magazine.ammo <= 0 && !identity.unarmed && walker)
        walker->surroundings.hideWeapon = true;

    ShadingStep(Time::unscaledDeltaTime());
    RefreshOrigin();

    if (!IsMelee() && !identity.unarmed) {
        Events().ammoChanged.Publish(
            AmmoChanged{AmmoChanged::Kind::Count, magazine.bulletsLeft, magazine.ammo});
    }

    if (!identity.unarmed) {
        const float hp = HitPoints();
        if (hp >= 1.0f) {
            FrameReloadHandling();
            PoseStep();
        }
        DryTriggerStep();
        FireModeStep();
        if (Time::time() - cadence.shootStartTime > cadence.fireRate + 0.2f) recoil.bulletsJustFired = 0;
        if (hp > 0.0f) {
            MuzzleFadeStep(dt);
            ReloadCommand();
            OffhandStrikeStep();
            WindUpStep();
            TriggerStep();
        } else {
            engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
            if (throwing.doReleaseFire) {
                if (weaponAnim && anim::Has(weaponAnim, "Pull")) weaponAnim->player().Stop("Pull");
                if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) inv->offhandThrowActive = false;
            }
            // Nothing leaves the hand of a dead player: the wind-up is dropped, the grenade kept.
            CancelWeaponPull();
            throwing.doReleaseFire = false;
            if (weaponAnim && anim::Has(weaponAnim, "Fire")) weaponAnim->player().Stop("Fire");
        }

        // The weapon's own angles ease toward their target (the poses of the weapon motion).
        if (myTransform) {
            for (int i = 0; i < 3; ++i)
                feel.gunAngles[i] = engine::Math::SmoothDampAngle(feel.gunAngles[i], feel.gunAnglesTarget[i],
                                                                  gunAngleVel_[i], 0.14f, dt);
            myTransform->SetLocalEulerAngles(feel.gunAngles);
        }
    }
    AttachedLightStep();

    // Weapon sounds follow the time scale (slow motion lowers them).
    const float scale = Time::timeScale();
    if (engine::AudioSource* fx = otherfx.Get()) fx->pitch = scale;
    if (engine::AudioSource* fx = firefx.Get()) {
        fx->pitch = sounds.firePitch * scale;
        if (engine::AudioSource* a1 = autoFireAsource1.Get()) a1->pitch = fx->pitch;
        if (engine::AudioSource* a2 = autoFireAsource2.Get()) a2->pitch = fx->pitch;
    }
}

}  // namespace game

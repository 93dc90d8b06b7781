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
    // Identity.
    t.Field("haveWeapon", &WeaponBehavior::haveWeapon)
        .Field("cycleSelect", &WeaponBehavior::cycleSelect)
        .Field("droppable", &WeaponBehavior::droppable)
        .Field("addsToTotalWeaps", &WeaponBehavior::addsToTotalWeaps)
        .Field("weaponNumber", &WeaponBehavior::weaponNumber)
        .Field("weaponDropObj", &WeaponBehavior::weaponDropObj)
        .Field("weaponMesh", &WeaponBehavior::weaponMesh)
        .Field("unarmed", &WeaponBehavior::unarmed)
        .Field("dropWillDupe", &WeaponBehavior::dropWillDupe);
    // Damage and reach.
    t.Field("damage", &WeaponBehavior::damage)
        .Field("force", &WeaponBehavior::force)
        .Field("range", &WeaponBehavior::range)
        .Field("bulletMask", &WeaponBehavior::bulletMask);
    // Cadence and fire modes.
    t.Field("fireRate", &WeaponBehavior::fireRate)
        .Field("semiAuto", &WeaponBehavior::semiAuto)
        .Field("burstFire", &WeaponBehavior::burstFire)
        .Field("burstAndAuto", &WeaponBehavior::burstAndAuto)
        .Field("burstShots", &WeaponBehavior::burstShots)
        .Field("fireModeSelectable", &WeaponBehavior::fireModeSelectable)
        .Field("silentShots", &WeaponBehavior::silentShots)
        .Field("fireableUnderwater", &WeaponBehavior::fireableUnderwater)
        .Field("shootStartTime", &WeaponBehavior::shootStartTime)
        .Field("schedulingTime", &WeaponBehavior::schedulingTime)
        .Field("readyTime", &WeaponBehavior::readyTime)
        .Field("offhandThrowReadyMod", &WeaponBehavior::offhandThrowReadyMod)
        .Field("canShoot", &WeaponBehavior::canShoot)
        .Field("shooting", &WeaponBehavior::shooting);
    // Pellets and projectiles.
    t.Field("projectileCount", &WeaponBehavior::projectileCount)
        .Range(0, engine::kMaxContentCount)
        .Field("projectilePoolIndex", &WeaponBehavior::projectilePoolIndex)
        .Field("projSpawnForward", &WeaponBehavior::projSpawnForward)
        .Field("projectileForce", &WeaponBehavior::projectileForce)
        .Field("pullProjectileForce", &WeaponBehavior::pullProjectileForce)
        .Field("minimumProjForce", &WeaponBehavior::minimumProjForce)
        .Field("projRotUp", &WeaponBehavior::projRotUp)
        .Field("projRotSide", &WeaponBehavior::projRotSide)
        .Field("fuseTime", &WeaponBehavior::fuseTime);
    // Spread and recoil.
    t.Field("shotSpread", &WeaponBehavior::shotSpread)
        .Field("kickUp", &WeaponBehavior::kickUp)
        .Field("kickSide", &WeaponBehavior::kickSide)
        .Field("kickRoll", &WeaponBehavior::kickRoll)
        .Field("kickBackAmtUnzoom", &WeaponBehavior::kickBackAmtUnzoom)
        .Field("kickBackAmtZoom", &WeaponBehavior::kickBackAmtZoom)
        .Field("useWeaponKick", &WeaponBehavior::useWeaponKick)
        .Field("useViewClimb", &WeaponBehavior::useViewClimb)
        .Field("viewClimbUp", &WeaponBehavior::viewClimbUp)
        .Field("viewClimbSide", &WeaponBehavior::viewClimbSide)
        .Field("viewClimbRight", &WeaponBehavior::viewClimbRight)
        .Field("useRecoilIncrease", &WeaponBehavior::useRecoilIncrease)
        .Field("shotsBeforeRecoil", &WeaponBehavior::shotsBeforeRecoil)
        .Field("viewKickIncrease", &WeaponBehavior::viewKickIncrease)
        .Field("aimDirRecoilIncrease", &WeaponBehavior::aimDirRecoilIncrease);
    // Melee.
    t.Field("meleeSwingDelay", &WeaponBehavior::meleeSwingDelay)
        .Field("offhandMeleeAttack", &WeaponBehavior::offhandMeleeAttack)
        .Field("meleeAttackTime", &WeaponBehavior::meleeAttackTime)
        .Field("offhandMeleeDelay", &WeaponBehavior::offhandMeleeDelay)
        .Field("offhandMeleeRange", &WeaponBehavior::offhandMeleeRange)
        .Field("offhandMeleeDamage", &WeaponBehavior::offhandMeleeDamage)
        .Field("allowDownwardMelee", &WeaponBehavior::allowDownwardMelee)
        .Field("meleeIfNoAmmo", &WeaponBehavior::meleeIfNoAmmo)
        .Field("meleeActive", &WeaponBehavior::meleeActive);
    // Aim and muzzle.
    t.Field("shotOrigin", &WeaponBehavior::shotOrigin)
        .Field("shotOriginDist", &WeaponBehavior::shotOriginDist)
        .Field("muzzleFlash", &WeaponBehavior::muzzleFlash)
        .Field("muzzleFlashColor", &WeaponBehavior::muzzleFlashColor)
        .Field("muzzleLightObj", &WeaponBehavior::muzzleLightObj)
        .Field("muzzleLightDelay", &WeaponBehavior::muzzleLightDelay)
        .Field("muzzleLightReduction", &WeaponBehavior::muzzleLightReduction);
    // Shells.
    t.Field("spawnShell", &WeaponBehavior::spawnShell)
        .Field("shellRBPoolIndex", &WeaponBehavior::shellRBPoolIndex)
        .Field("shellEjectPosition", &WeaponBehavior::shellEjectPosition)
        .Field("shellEjectPositionZoom", &WeaponBehavior::shellEjectPositionZoom)
        .Field("shellScale", &WeaponBehavior::shellScale)
        .Field("shellEjectDelay", &WeaponBehavior::shellEjectDelay)
        .Field("shellForce", &WeaponBehavior::shellForce)
        .Field("shellUp", &WeaponBehavior::shellUp)
        .Field("shellSide", &WeaponBehavior::shellSide)
        .Field("shellForward", &WeaponBehavior::shellForward)
        .Field("shellRotateUp", &WeaponBehavior::shellRotateUp)
        .Field("shellRotateSide", &WeaponBehavior::shellRotateSide)
        .Field("shellDuration", &WeaponBehavior::shellDuration);
    // Audio.
    t.Field("fireSnd", &WeaponBehavior::fireSnd)
        .Field("meleeSnd", &WeaponBehavior::meleeSnd)
        .Field("noammoSnd", &WeaponBehavior::noammoSnd)
        .Field("readySnd", &WeaponBehavior::readySnd)
        .Field("pullSnd", &WeaponBehavior::pullSnd)
        .Field("reloadSnd", &WeaponBehavior::reloadSnd)
        .Field("reloadLastSnd", &WeaponBehavior::reloadLastSnd)
        .Field("fireVol", &WeaponBehavior::fireVol);
    // Attached light.
    t.Field("useLight", &WeaponBehavior::useLight)
        .Field("lightBaseObj", &WeaponBehavior::lightBaseObj)
        .Field("flipLightFacing", &WeaponBehavior::flipLightFacing)
        .Field("useZoomSwitch", &WeaponBehavior::useZoomSwitch)
        .Field("lightOn", &WeaponBehavior::lightOn)
        .Field("lightConeMesh", &WeaponBehavior::lightConeMesh)
        .Field("spot", &WeaponBehavior::spot)
        .Field("point", &WeaponBehavior::point);
    // Shading.
    t.Field("shadeWeapon", &WeaponBehavior::shadeWeapon)
        .Field("manualShadingMode", &WeaponBehavior::manualShadingMode)
        .Field("ignoreMeshShading", &WeaponBehavior::ignoreMeshShading)
        .Field("updateInterval", &WeaponBehavior::updateInterval);
    // Animation speeds.
    t.Field("fireAnimSpeed", &WeaponBehavior::fireAnimSpeed)
        .Field("fireAnimFadeSpeed", &WeaponBehavior::fireAnimFadeSpeed)
        .Field("meleeAnimSpeed", &WeaponBehavior::meleeAnimSpeed);
    // Ammunition and reloading.
    t.Field("ammo", &WeaponBehavior::ammo)
        .Field("bulletsLeft", &WeaponBehavior::bulletsLeft)
        .Field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
        .Field("bulletsToReload", &WeaponBehavior::bulletsToReload)
        .Field("maxAmmo", &WeaponBehavior::maxAmmo)
        .Field("doReload", &WeaponBehavior::doReload)
        .Field("nonReloadWeapon", &WeaponBehavior::nonReloadWeapon)
        .Field("bulletsReloaded", &WeaponBehavior::bulletsReloaded)
        .Field("reloadTime", &WeaponBehavior::reloadTime)
        .Field("reloadLastTime", &WeaponBehavior::reloadLastTime)
        .Field("reloadAnimSpeed", &WeaponBehavior::reloadAnimSpeed)
        .Field("shellRldAnimSpeed", &WeaponBehavior::shellRldAnimSpeed)
        .Field("readyAnimSpeed", &WeaponBehavior::readyAnimSpeed)
        .Field("sprintReloadState", &WeaponBehavior::sprintReloadState);
    // Poses, aiming and blocking.
    t.Field("canZoom", &WeaponBehavior::canZoom)
        .Field("canJumpZoom", &WeaponBehavior::canJumpZoom)
        .Field("PistolSprintAnim", &WeaponBehavior::PistolSprintAnim)
        .Field("verticalWeapon", &WeaponBehavior::verticalWeapon)
        .Field("sprintState", &WeaponBehavior::sprintState)
        .Field("gunAnglesTarget", &WeaponBehavior::gunAnglesTarget)
        .Field("zoomSensitivity", &WeaponBehavior::zoomSensitivity)
        .Field("shootFromBlock", &WeaponBehavior::shootFromBlock)
        .Field("zoomFOV", &WeaponBehavior::zoomFOV)
        .Field("zoomFOVDz", &WeaponBehavior::zoomFOVDz)
        .Field("weaponUnzoomXPosition", &WeaponBehavior::weaponUnzoomXPosition)
        .Field("weaponUnzoomYPosition", &WeaponBehavior::weaponUnzoomYPosition)
        .Field("weaponUnzoomZPosition", &WeaponBehavior::weaponUnzoomZPosition)
        .Field("weaponZoomXPosition", &WeaponBehavior::weaponZoomXPosition)
        .Field("weaponZoomYPosition", &WeaponBehavior::weaponZoomYPosition)
        .Field("weaponZoomZPosition", &WeaponBehavior::weaponZoomZPosition)
        .Field("weaponBackstabXPosition", &WeaponBehavior::weaponBackstabXPosition)
        .Field("weaponBackstabYPosition", &WeaponBehavior::weaponBackstabYPosition)
        .Field("weaponBackstabZPosition", &WeaponBehavior::weaponBackstabZPosition)
        .Field("weaponSprintXPosition", &WeaponBehavior::weaponSprintXPosition)
        .Field("weaponSprintYPosition", &WeaponBehavior::weaponSprintYPosition)
        .Field("weaponSprintZPosition", &WeaponBehavior::weaponSprintZPosition)
        .Field("swayAmountUnzoomed", &WeaponBehavior::swayAmountUnzoomed)
        .Field("swayAmountZoomed", &WeaponBehavior::swayAmountZoomed)
        .Field("idleSwayAmt", &WeaponBehavior::idleSwayAmt)
        .Field("swimIdleSwayAmt", &WeaponBehavior::swimIdleSwayAmt)
        .Field("zoomIdleSwayAmt", &WeaponBehavior::zoomIdleSwayAmt)
        .Field("sprintBobAmountX", &WeaponBehavior::sprintBobAmountX)
        .Field("sprintBobAmountY", &WeaponBehavior::sprintBobAmountY)
        .Field("walkBobAmountX", &WeaponBehavior::walkBobAmountX)
        .Field("walkBobAmountY", &WeaponBehavior::walkBobAmountY)
        .Field("zBobWalk", &WeaponBehavior::zBobWalk)
        .Field("zBobSprint", &WeaponBehavior::zBobSprint)
        .Field("pivotBob", &WeaponBehavior::pivotBob)
        .Field("strafeSideUnzoom", &WeaponBehavior::strafeSideUnzoom)
        .Field("strafeSideZoom", &WeaponBehavior::strafeSideZoom)
        .Field("strafeSideSprint", &WeaponBehavior::strafeSideSprint)
        .Field("pullBackAmt", &WeaponBehavior::pullBackAmt)
        .Field("recoveryTime", &WeaponBehavior::recoveryTime)
        .Field("doWeaponRoll", &WeaponBehavior::doWeaponRoll)
        .Field("rollSmoothSpeed", &WeaponBehavior::rollSmoothSpeed)
        .Field("rollSwayAmt", &WeaponBehavior::rollSwayAmt)
        .Field("zoomRollBob", &WeaponBehavior::zoomRollBob)
        .Field("walkRollBob", &WeaponBehavior::walkRollBob)
        .Field("sprintRollBob", &WeaponBehavior::sprintRollBob)
        .Field("strafeRoll", &WeaponBehavior::strafeRoll)
        .Field("blockRoll", &WeaponBehavior::blockRoll)
        .Field("backstabRoll", &WeaponBehavior::backstabRoll)
        .Field("zoomIsBlock", &WeaponBehavior::zoomIsBlock)
        .Field("blockDefenseAmt", &WeaponBehavior::blockDefenseAmt)
        .Field("blockCoverage", &WeaponBehavior::blockCoverage)
        .Field("onlyBlockMelee", &WeaponBehavior::onlyBlockMelee)
        .Field("hitCancelsBlock", &WeaponBehavior::hitCancelsBlock)
        .Field("blockSound", &WeaponBehavior::blockSound);
    // Thrown weapons.
    t.Field("isOffhandThrow", &WeaponBehavior::isOffhandThrow)
        .Field("fireOnRelease", &WeaponBehavior::fireOnRelease);

    t.Method("InitializeWeapon", &WeaponBehavior::InitializeWeapon)
        .Method("Fire", &WeaponBehavior::Fire)
        .Method("WeaponKick", &WeaponBehavior::WeaponKick)
        .Method("MuzzFlash", &WeaponBehavior::MuzzFlash)
        .Method("CancelWeaponPull", &WeaponBehavior::CancelWeaponPull);
}

bool WeaponBehavior::Validate(std::string& error) const {
    struct NonNegative {
        const char* name;
        float value;
    };
    // Negative designer values would run timers backwards or cast rays behind the camera.
    const NonNegative checks[] = {
        {"fireRate", fireRate},
        {"range", range},
        {"readyTime", readyTime},
        {"reloadTime", reloadTime},
        {"shotSpread", shotSpread},
        {"meleeSwingDelay", meleeSwingDelay},
        {"meleeAttackTime", meleeAttackTime},
        {"offhandMeleeRange", offhandMeleeRange},
        {"shellEjectDelay", shellEjectDelay},
        {"updateInterval", updateInterval},
        {"muzzleLightDelay", muzzleLightDelay},
    };
    for (const NonNegative& c : checks) {
        if (!(c.value >= 0.0f)) {
            error = Log::Concat("\"", c.name, "\" must be 0 or more, got ", c.value);
            return false;
        }
    }
    // A block stronger than the hit would heal the player; a negative one would hurt more.
    if (!(blockDefenseAmt >= 0.0f && blockDefenseAmt <= 1.0f)) {
        error = Log::Concat("\"blockDefenseAmt\" must be within 0..1, got ", blockDefenseAmt);
        return false;
    }
    if (!(blockCoverage >= -1.0f && blockCoverage <= 1.0f)) {
        error =
            Log::Concat("\"blockCoverage\" is a dot product and must be within -1..1, got ", blockCoverage);
        return false;
    }
    if (projectileCount < 1) {
        error = Log::Concat("\"projectileCount\" must be 1 or more, got ", projectileCount);
        return false;
    }
    if (bulletsPerClip < 1) {
        error = Log::Concat("\"bulletsPerClip\" must be 1 or more, got ", bulletsPerClip);
        return false;
    }
    if (maxAmmo < 0) {
        error = Log::Concat("\"maxAmmo\" must be 0 or more, got ", maxAmmo);
        return false;
    }
    // A shell-by-shell reload that inserts nothing would chain forever.
    if (bulletsToReload < 1) {
        error = Log::Concat("\"bulletsToReload\" must be 1 or more, got ", bulletsToReload);
        return false;
    }
    // The bob offsets are divided by these: zero would throw the weapon off the screen.
    const NonNegative divisors[] = {{"sprintBobAmountX", sprintBobAmountX},
                                    {"sprintBobAmountY", sprintBobAmountY},
                                    {"walkBobAmountX", walkBobAmountX},
                                    {"walkBobAmountY", walkBobAmountY}};
    for (const NonNegative& c : divisors) {
        if (!(c.value > 0.0f)) {
            error = Log::Concat("\"", c.name, "\" must be above 0, got ", c.value);
            return false;
        }
    }
    for (const NonNegative& c : {NonNegative{"zoomFOV", zoomFOV}, NonNegative{"zoomFOVDz", zoomFOVDz}}) {
        if (!(c.value > 0.0f && c.value < 180.0f)) {
            error = Log::Concat("\"", c.name, "\" must be between 0 and 180 degrees, got ", c.value);
            return false;
        }
    }
    if (burstFire && burstShots < 1) {
        error = Log::Concat("\"burstShots\" must be 1 or more for a burst weapon, got ", burstShots);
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
        MouseLookComponent = vitals->MouseLookComponent;
        WeaponPivotComponent = vitals->WeaponPivotComponent;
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
        if (!sunLightObj) sunLightObj = inv->sunLightObj;
        shadeColor = inv->shadeColor;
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
    WeaponAnimationComponent = weaponMesh ? weaponMesh->GetComponent<engine::Animation>() : nullptr;
}

void WeaponBehavior::RefreshOrigin() {
    if (engine::Transform* o = shotOrigin.Get()) {
        origin = o->position();
    } else if (engine::Transform* flash = muzzleFlash.Get()) {
        origin = flash->position() - flash->forward() * shotOriginDist;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

void WeaponBehavior::Awake() {
    awakeTime_ = Time::time();
    CacheLinks();
    if (engine::GameObject* mesh = weaponMesh.Get()) {
        meshLocalPos_ = mesh->transform()->localPosition();
        meshLocalScale_ = mesh->transform()->localScale();
        initialRollAngle = mesh->transform()->localEulerAngles().z;
    }
    if (FPSPlayer* vitals = FPSPlayerComponent.Get(); vitals && !vitals->showAmmo) {
        if (engine::Text* t1 = AmmoText1.Get()) t1->SetEnabled(false);
        if (engine::Text* t2 = AmmoText2.Get()) t2->SetEnabled(false);
    }
    if (engine::AudioSource* src = firefx.Get()) {
        src->clip = fireSnd;
        src->spatialBlend = 0.0f;
    }
    if (engine::AudioSource* src = autoFireAsource2.Get()) src->clip = fireSnd;

    // The shading tints every renderer of the model except those kept out of it.
    materialList.clear();
    materialBaseColors_.clear();
    if (engine::GameObject* mesh = weaponMesh.Get()) {
        std::vector<engine::MeshRenderer*> renderers;
        mesh->GetComponentsInChildren(renderers, true);
        meshRenderers.assign(renderers.begin(), renderers.end());
        for (engine::MeshRenderer* r : renderers) {
            bool ignored = false;
            for (const auto& skip : ignoreMeshShading) ignored = ignored || skip.Get() == r;
            if (ignored) continue;
            materialList.emplace_back(r);
            materialBaseColors_.push_back(r->material.color);
        }
    }

    if (engine::Transform* flash = muzzleFlash.Get()) flash->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    RefreshOrigin();
    if (unarmed) return;

    if (engine::Transform* flash = muzzleFlash.Get()) {
        if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
            r->SetEnabled(false);
            muzzleFlashColor = r->material.color;
        }
    }
    if (engine::GameObject* lightObj = muzzleLightObj.Get()) {
        if (auto* light = lightObj->GetComponent<engine::Light>()) light->SetEnabled(false);
    }
    if (IsMelee())
        bulletsLeft = bulletsPerClip;
    else
        bulletsLeft = engine::Math::Clamp(bulletsLeft, 0, bulletsPerClip);

    if (projectileCount > 1)
        muzzleFlashReduction = 2.0f;
    else
        muzzleFlashReduction = semiAuto ? 3.5f : 6.5f;
    liquidMask = bulletMask & ~kLiquidExcluded;
    shootStartTime = -1.0f;
    shotSpreadAmt = shotSpread;
    gunAngles = gunAnglesTarget;

    engine::Animation* poses = AnimationComponent.Get();
    anim::SetSpeed(poses, "RifleSprinting", -1.5f);
    anim::SetSpeed(poses, "PistolSprinting", -1.5f);
    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    anim::SetSpeed(weaponAnim, "Fire", fireAnimSpeed);
    anim::SetSpeed(weaponAnim, "Ready", readyAnimSpeed);
    anim::SetSpeed(weaponAnim, "Reload", reloadAnimSpeed);
    if (IsShellByShell()) anim::SetSpeed(weaponAnim, "Neutral", 1.5f);

    initialSilentShots = silentShots;
    ammo = engine::Math::Clamp(ammo, 0, maxAmmo);
    bulletsToReload = engine::Math::Clamp(bulletsToReload, 0, bulletsPerClip);
    recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
}

void WeaponBehavior::Start() {
    // Objects created after this weapon (the camera rig of a prefab loaded later) are there now.
    if (!mainCamTransform || !FPSWalkerComponent || !PlayerWeaponsComponent) CacheLinks();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void WeaponBehavior::ShowAttachedLight(bool on) {
    if (engine::MeshRenderer* cone = lightConeMesh.Get()) cone->SetEnabled(on);
    if (engine::Light* s = spot.Get()) s->SetEnabled(on);
    if (engine::Light* p = point.Get()) p->SetEnabled(on);
}

void WeaponBehavior::InitializeWeapon() {
    CacheLinks();
    CancelWeaponPull();
    firingPauseMinimumTime = fireRate;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!doReload && !nonReloadWeapon && ammo < 1 && !unarmed && walker) walker->hideWeapon = true;
    if (useLight) ShowAttachedLight(lightOn);

    if (unarmed) return;
    if (ammo < 1 && !doReload && !IsMelee()) return;
    if (LevelTime() < PlayerWeapons::kSettleTime) return;
    if (!Switching()) return;

    StopRoutine("Reload");
    SetReloading(false);
    startTime = Time::time();
    gunAngles = gunAnglesTarget;
    gunAngleVel_ = Vector3(0.0f);
    if (myTransform) myTransform->SetLocalEulerAngles(gunAngles);

    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    if (fireOnRelease || IsShellByShell()) {
        if (weaponAnim) weaponAnim->playAutomatically = true;
        anim::SetNormalizedTime(weaponAnim, "Ready", 1.0f);
        anim::SetNormalizedTime(weaponAnim, "Fire", 1.0f);
    }
    if (isOffhandThrow) {
        isOffhandThrow = false;
        readyTimeAmt = readyTime * offhandThrowReadyMod;
        return;
    }
    readyTimeAmt = readyTime;
    if (engine::AudioSource* fx = otherfx.Get(); fx && !readySnd.empty()) {
        fx->volume = 1.0f;
        fx->PlayOneShot(readySnd, 1.0f);
    }
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!(inv && inv->offhandThrowActive)) anim::Restart(weaponAnim, "Ready", readyAnimSpeed, 0.35f);
}

// ---------------------------------------------------------------------------------------------
// State read from the companions

bool WeaponBehavior::ThirdPerson() const {
    CameraControl* cam = CameraControlComponent.Get();
    return cam && cam->thirdPersonActive;
}

bool WeaponBehavior::Zoomed() const {
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    return vitals && vitals->zoomed;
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
    return vitals ? vitals->hitPoints : 100.0f;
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
    weaponRay.origin = cam->position();
    weaponRay.direction = engine::Math::Normalized(pivot ? pivot->forward() : cam->forward());
    weaponLookDirection = engine::Math::Normalized(weaponRay.GetPoint(20.0f) - weaponRay.origin);
}

// ---------------------------------------------------------------------------------------------
// The frame

void WeaponBehavior::ShadingStep(float dt) {
    if (materialList.empty()) return;
    const float now = Time::time();
    engine::Transform* cam = mainCamTransform.Get();
    if (now - lastUpdate > updateInterval) {
        lastUpdate = now;
        engine::Transform* sun = sunLightObj.Get();
        if (sun && cam && !manualShadingMode) {
            litPos = cam->position() - cam->up() * 0.25f;
            shaded = engine::Physics::Linecast(litPos, sun->position(), bulletMask);
        }
    }
    const engine::Color target =
        shadeWeapon && shaded && smoothedColor.r > shadeColor.r ? shadeColor : engine::Color::White();
    smoothedColor = engine::Math::Lerp(smoothedColor, target, 5.0f * dt);
    for (size_t i = 0; i < materialList.size(); ++i) {
        engine::MeshRenderer* r = materialList[i].Get();
        if (!r) continue;
        const engine::Color& base = materialBaseColors_[i];
        r->material.color = {base.r * smoothedColor.r, base.g * smoothedColor.g, base.b * smoothedColor.b,
                             base.a};
    }
}

void WeaponBehavior::MuzzleFadeStep(float dt) {
    if (engine::Transform* flash = muzzleFlash.Get()) {
        if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
            muzzleFlashColor.a = std::max(0.0f, muzzleFlashColor.a - muzzleFlashReduction * dt);
            r->material.color = muzzleFlashColor;
            if (muzzleFlashColor.a <= 0.0f || ThirdPerson()) r->SetEnabled(false);
        }
    }
    if (engine::GameObject* lightObj = muzzleLightObj.Get()) {
        auto* light = lightObj->GetComponent<engine::Light>();
        if (light && light->enabled() && Time::time() - muzzleLightTime_ > muzzleLightDelay) {
            light->intensity -= muzzleLightReduction * dt;
            if (light->intensity <= 0.0f) {
                light->intensity = 0.0f;
                light->SetEnabled(false);
            }
        }
    }
}

void WeaponBehavior::AttachedLightStep() {
    if (!useLight) return;
    if (engine::Light* s = spot.Get(); s && lightBaseObj) {
        engine::Quaternion rot = lightBaseObj->rotation();
        if (flipLightFacing) rot = rot * engine::Math::AngleAxis(180.0f, Vector3(0, 1, 0));
        s->transform()->SetRotation(rot);
    }
    InputControl* input = InputComponent.Get();
    if (input && (input->flashlightPress || (useZoomSwitch && input->zoomPress))) {
        PlayOtherfx(noammoSnd);
        lightOn = !lightOn;
        ShowAttachedLight(lightOn);
    }
}

void WeaponBehavior::Update() {
    const float dt = Time::deltaTime();
    if (Time::timeScale() == 0.0f || dt == 0.0f) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();

    if (walker) {
        horizontal = walker->inputX;
        vertical = walker->inputY;
    }
    UpdateWeaponLookDirection();

    // The third-person view shows the body, not the first-person model.
    if (engine::GameObject* mesh = weaponMesh.Get()) {
        if (ThirdPerson() && !shrunkForThirdPerson_) {
            mesh->transform()->SetLocalScale(Vector3(0.001f));
            shrunkForThirdPerson_ = true;
        } else if (!ThirdPerson() && shrunkForThirdPerson_) {
            mesh->transform()->SetLocalScale(meshLocalScale_);
            shrunkForThirdPerson_ = false;
        }
    }
    if (!doReload && !nonReloadWeapon && ammo <= 0 && !unarmed && walker) walker->hideWeapon = true;

    ShadingStep(Time::unscaledDeltaTime());
    RefreshOrigin();

    if (!IsMelee() && !unarmed) {
        Events().ammoChanged.Publish(AmmoChanged{AmmoChanged::Kind::Count, bulletsLeft, ammo});
    }

    if (!unarmed) {
        const float hp = HitPoints();
        if (hp >= 1.0f) {
            FrameReloadHandling();
            PoseStep();
        }
        DryTriggerStep();
        FireModeStep();
        if (Time::time() - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
        if (hp > 0.0f) {
            MuzzleFadeStep(dt);
            ReloadCommand();
            OffhandStrikeStep();
            TriggerStep();
        } else {
            engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
            if (doReleaseFire) {
                if (weaponAnim && anim::Has(weaponAnim, "Pull")) weaponAnim->player().Stop("Pull");
                if (PlayerWeapons* inv = PlayerWeaponsComponent.Get()) inv->offhandThrowActive = false;
            }
            if (weaponAnim && anim::Has(weaponAnim, "Fire")) weaponAnim->player().Stop("Fire");
        }

        // The weapon's own angles ease toward their target (the poses of the weapon motion).
        if (myTransform) {
            for (int i = 0; i < 3; ++i)
                gunAngles[i] = engine::Math::SmoothDampAngle(gunAngles[i], gunAnglesTarget[i],
                                                             gunAngleVel_[i], 0.14f, dt);
            myTransform->SetLocalEulerAngles(gunAngles);
        }
    }
    AttachedLightStep();

    // Weapon sounds follow the time scale (slow motion lowers them).
    const float scale = Time::timeScale();
    if (engine::AudioSource* fx = otherfx.Get()) fx->pitch = scale;
    if (engine::AudioSource* fx = firefx.Get()) {
        fx->pitch = firePitch * scale;
        if (engine::AudioSource* a1 = autoFireAsource1.Get()) a1->pitch = fx->pitch;
        if (engine::AudioSource* a2 = autoFireAsource2.Get()) a2->pitch = fx->pitch;
    }
}

}  // namespace game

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
        .Field("fireOnRelease", &W::throwing, &W::Throw::fireOnRelease);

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

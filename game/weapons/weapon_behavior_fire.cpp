// WeaponBehavior, firing: the trigger and fire-mode steps of the frame, the gates of a shot, the shot
// routine with its pellets, sweeps and projectiles, hit resolution, and the feedback of each shot
// (sound on the audio clock, camera kick and view climb, muzzle flash, shells).
//
// Shots are scheduled on the audio clock, not on frames: `nextFireTime` advances by exactly
// `fireRate` per shot while the trigger stays down, and a shot may be released up to
// `schedulingTime` before its slot so that its sound starts on the slot. The string restarts from
// the current audio time only after a real pause.
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/common/events.h"
#include "game/common/layers.h"
#include "game/common/shot_target.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/weapon_pivot.h"
#include "game/pool/mirr_object_pool.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/explosive_object.h"
#include "game/weapons/grenade_object.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/shell_ejection.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_behavior_anim.h"
#include "game/weapons/weapon_effects.h"
#include "game/weapons/world_damage.h"
#include "game/world/breakable_object.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Vector3;
namespace anim = weapon_anim;
namespace Random = engine::Random;

namespace {
constexpr int kCharacterLayer = Layers::kNpcPart;
constexpr int kBreakableLayer = Layers::kBreakable;
constexpr int kWorldLayer = Layers::kWorld;
// How long `shooting` stays set after a shot.
constexpr float kShootingHold = 0.2f;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame steps

void WeaponBehavior::DryTriggerStep() {
    InputControl* input = InputComponent.Get();
    if (!input) return;
    if (input->fireHold) {
        const float pose = SprintPoseTime();
        if (cantFireState && doReload && canShoot && bulletsLeft <= 0 && ammo <= 0 && !meleeIfNoAmmo &&
            pose < kRaisedPose) {
            PlayOtherfx(noammoSnd);
            shooting = false;
            cantFireState = false;
        }
    } else {
        cantFireState = true;
        waterFireState = false;
    }
}

void WeaponBehavior::FireModeStep() {
    InputControl* input = InputComponent.Get();
    if (!input) return;
    const bool press = input->fireModePress || input->xboxDpadUpPress;
    if (!press) {
        fireModeState = true;
        return;
    }
    if (!fireModeState) return;
    const float pose = SprintPoseTime();
    if (!canShoot || Reloading() || pose >= kRaisedPose) return;
    burstState = false;
    burstShotsFired = 0;
    doReleaseFire = false;
    if (!fireModeSelectable) return;
    const bool pellets = projectileCount > 1;
    if (semiAuto) {
        semiAuto = false;
        burstFire = burstAndAuto;
        muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else if (burstFire && burstAndAuto) {
        burstFire = false;
        muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    } else {
        semiAuto = true;
        burstFire = false;
        muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    }
    fireModeState = false;
    PlayOtherfx(noammoSnd);
}

void WeaponBehavior::OffhandStrikeStep() {
    if (!offhandMeleeAttack) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    InputControl* input = InputComponent.Get();
    if (!input || (walker && walker->holdingObject)) return;
    const float now = Time::time();
    const bool empty = bulletsLeft <= 0 && ammo <= 0;
    const bool wanted = input->meleePress || (input->firePress && meleeIfNoAmmo && empty);
    if (wanted) {
        SmoothMouseLook* look = MouseLookComponent.Get();
        PlayerWeapons* inv = PlayerWeaponsComponent.Get();
        const bool lookingDown = look && look->inputY <= -70.0f;
        const bool ready = now > startTime + readyTimeAmt;
        const bool proneMoving = walker && walker->prone && walker->moving;
        if ((!lookingDown || allowDownwardMelee) && !meleeActive && now - shootStartTime > fireRate &&
            now - lastMeleeTime > meleeAttackTime && !(inv && inv->offhandThrowActive) &&
            fireHoldMult == 0.0f && ready && !proneMoving && !burstState) {
            meleeActive = true;
            meleeBlendState = true;
            lastMeleeTime = now;
            nextFireTime = 0.0;
            lastFireTime = 0.0;
            StopRoutine("Reload");
            SetReloading(false);
            if (engine::AudioSource* fx = otherfx.Get()) {
                fx->Stop();
                fx->clip = {};
            }
            engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
            anim::SetNormalizedTime(weaponAnim, "Reload", 1.0f);
            anim::SetNormalizedTime(weaponAnim, "Fire", 1.0f);
            engine::Animation* cameraAnim = CameraAnimationComponent.Get();
            for (const char* clip : {"Reload", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
                anim::Rewind(cameraAnim, clip);
            StartRoutine("EndStrike", EndStrike());
            Fire();
        }
    }
}

engine::Routine WeaponBehavior::EndStrike() {
    co_await engine::Seconds(meleeAttackTime);
    meleeActive = false;
    if (IsShellByShell()) {
        engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
        anim::SetNormalizedTime(weaponAnim, "Ready", 1.0f);
        anim::CrossFade(weaponAnim, "Ready", 0.35f);
    }
}

void WeaponBehavior::TriggerStep() {
    InputControl* input = InputComponent.Get();
    if (!input) return;
    const float now = Time::time();
    if (input->fireHold && !fireOnRelease && !meleeActive) {
        if (semiAuto) {
            if (!semiState) Fire();
        } else if (burstFire) {
            if (!burstHold && !burstState) {
                burstState = true;
                burstHold = true;
                burstShotsFired = 0;
            }
        } else {
            Fire();
        }
    }
    if (fireOnRelease && doReleaseFire && !waterFireState) Fire();
    if (!input->fireHold) {
        semiState = false;
        burstHold = false;
    }
    if (burstState) {
        const float pose = SprintPoseTime();
        const bool ready = now > startTime + readyTimeAmt;
        if (!(canShoot && !Reloading() && !Switching() && pose <= kRaisedPose && ready)) {
            burstState = false;
            burstShotsFired = 0;
        } else if (burstShotsFired < burstShots) {
            Fire();
        } else {
            burstState = false;
            burstShotsFired = 0;
        }
    }
    if (shooting && now - shootStartTime > kShootingHold) shooting = false;
}

// ---------------------------------------------------------------------------------------------
// The gates of a shot

void WeaponBehavior::Fire() {
    const float now = Time::time();
    const bool strike = meleeActive;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();

    // 1. Something to fire.
    if (!strike) {
        const bool loaded = doReload ? bulletsLeft > 0 : ammo >= 1;
        if (!loaded || (semiAuto && semiState)) {
            if (!(inv && inv->SwitchExecuting) && ammo <= 0) {
                Events().ammoChanged.Publish(AmmoChanged{AmmoChanged::Kind::Empty, bulletsLeft, ammo});
                Log::Info("OutoffAmmoo");
            }
            return;
        }
    }
    // 2. The camera is not turning the view on its own.
    if (CameraControl* cam = CameraControlComponent.Get(); cam && cam->rotating) return;
    // 3. Under water.
    if (walker && walker->holdingBreath && !strike) {
        const bool lowered = walker->lowerGunForSwim && walker->swimming;
        if (!fireableUnderwater || lowered) {
            if (cantFireState) {
                PlayOtherfx(noammoSnd);
                cantFireState = false;
                waterFireState = true;
            }
            return;
        }
    }
    // 4. Reloading: only a shell-by-shell reload may be fired through, with enough in, at a step.
    if (Reloading() && !strike) {
        if (!IsShellByShell() || bulletsLeft < 2 * bulletsToReload || !ShellStepDue(now)) return;
    }
    const bool pending = doReleaseFire || strike;
    // 5. Lowered, or a switch under way.
    if ((!canShoot || Switching()) && !pending) return;
    // 6. Just back from a lowered pose.
    if (now <= recoveryTime + recoveryTimeAmt && !pending) return;
    // 7. Still drawing.
    if (now <= startTime + readyTimeAmt) return;
    // 8. The audio clock. A held trigger misses its slot by up to a frame (the frame loop cannot
    // release a shot between frames), so a string breaks only after a pause longer than
    // `firingPauseMinimumTime` plus that frame.
    const double a = Time::audioTime();
    if (lastFireTime + 0.8 * fireRate > a) return;
    if (a > lastFireTime + firingPauseMinimumTime + Time::unscaledDeltaTime()) nextFireTime = a;
    // 9. Slow motion keeps to game time.
    const float scale = Time::timeScale();
    if (scale < 1.0f && now < shootStartTime + fireRate) return;
    // 10. Not yet within reach of the slot.
    if (a <= nextFireTime - schedulingTime) return;

    // The shot.
    firePitch = Random::Range(0.96f, 1.0f);
    if (strike) {
        if (engine::AudioSource* fx = firefx.Get(); fx && !meleeSnd.empty())
            fx->PlayOneShot(meleeSnd, fireVol);
        silentShots = true;
    } else {
        if (scale == 1.0f) {
            PlayerAltAutoFireSources(nextFireTime);
        } else if (engine::AudioSource* fx = firefx.Get(); fx && !fireSnd.empty()) {
            fx->PlayOneShot(fireSnd, fireVol);
        }
        silentShots = initialSilentShots;
    }
    lastFireTime = nextFireTime;
    nextFireTime += fireRate;
    if (IsShellByShell()) ResetShellSteps();
    if (semiAuto && !strike) semiState = true;

    StopRoutine("FireOneShot");
    StartRoutine("FireOneShot", FireOneShot());
    StopRoutine("Reload");
    SetReloading(false);
    if (engine::AudioSource* fx = otherfx.Get(); fx && !fx->clip.empty()) {
        fx->Stop();
        fx->clip = {};
    }
    if (!IsMelee() && !strike) {
        if (!ThirdPerson()) MuzzFlash();
        if (spawnShell) StartRoutine("SpawnShell", SpawnShell());
        ++bulletsJustFired;
    }
    if (!(walker && walker->holdingObject)) {
        shootStartTime = now;
        shooting = true;
        doReleaseFire = false;
    }
}

void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    curAutofireAsource = !curAutofireAsource;
    engine::AudioSource* src = curAutofireAsource ? autoFireAsource1.Get() : autoFireAsource2.Get();
    if (!src) src = firefx.Get();
    if (!src || fireSnd.empty()) return;
    src->clip = fireSnd;
    src->volume = fireVol;
    src->PlayScheduled(playTime);
}

void WeaponBehavior::CancelWeaponPull() {
    pullAnimState = false;
    releaseAnimState = false;
    fireOnReleaseState = false;
    fireHoldTimer = 0.0f;
    fireHoldMult = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The shot

engine::Routine WeaponBehavior::FireOneShot() {
    const bool strike = meleeActive;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (strike && walker && walker->sprintActive) {
        co_await engine::Seconds(0.15f);
        walker = FPSWalkerComponent.Get();
    }
    hitCount = 0;

    if (!strike && !IsMelee()) {
        if (useWeaponKick) {
            anim::Restart(WeaponAnimationComponent.Get(), "Fire", fireAnimSpeed, fireAnimFadeSpeed);
            WeaponKick();
        }
        if (doReload) {
            --bulletsLeft;
        } else {
            --ammo;
            Log::Info("ammo decrement");
            Events().ammoChanged.Publish(AmmoChanged{AmmoChanged::Kind::Grenades, bulletsLeft, ammo});
            if (ammo < 1) Log::Info("buy more grenade ?");
        }
        if (burstFire) ++burstShotsFired;
    } else {
        FPSPlayer* vitals = FPSPlayerComponent.Get();
        const bool right = !swingSide || (vitals && vitals->canBackstab);
        swingSide = right;
        engine::Animation* cameraAnim = CameraAnimationComponent.Get();
        engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
        if (right)
            anim::Restart(cameraAnim, "CameraMeleeSwingRight", 1.7f, 0.35f);
        else
            anim::Restart(cameraAnim, "CameraMeleeSwingLeft", 1.6f, 0.35f);
        if (strike) {
            anim::Restart(weaponAnim, "Melee", meleeAnimSpeed, 0.1f);
        } else {
            anim::Restart(weaponAnim, right ? "MeleeSwingRight" : "MeleeSwingLeft", fireAnimSpeed, 0.1f);
        }
        co_await engine::Seconds(strike ? offhandMeleeDelay : meleeSwingDelay);
    }

    for (int pellet = 0; pellet < projectileCount; ++pellet) {
        if (!CastPellet(strike)) break;
    }
}

bool WeaponBehavior::CastPellet(bool strike) {
    engine::Transform* cam = mainCamTransform.Get();
    if (!cam) return false;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const Vector3 camPos = cam->position();
    direction = SprayDirection();

    // Where the pellet is aimed: what the view ray meets, or a point 20 units out.
    const Vector3 aimDir = cam->forward() + direction;
    engine::RaycastHit hit;
    const Vector3 aimPoint = engine::Physics::Raycast(camPos, aimDir, hit, range, bulletMask)
                                 ? hit.point
                                 : camPos + engine::Math::Normalized(aimDir) * 20.0f;
    engine::Transform* player = playerObj ? playerObj->transform() : nullptr;
    const Vector3 chest = player ? player->position() + player->up() * 0.8f : camPos;
    lookDirection = engine::Math::Normalized(aimPoint - chest);

    if (projectilePoolIndex != 0 && !strike) {
        LaunchProjectile();
        return true;
    }
    if (IsMelee() || strike) {
        rangeAmt = strike ? offhandMeleeRange : range;
        float capsuleRadius = 0.5f;
        if (engine::CapsuleCollider* body = capsule.Get()) capsuleRadius = body->radius();
        const Vector3 sweepDir = weaponLookDirection + direction;
        const float reach = rangeAmt * (1.0f + 0.5f * (walker ? walker->playerHeightMod : 0.0f));
        if (engine::Physics::SphereCast(camPos, 0.3f * capsuleRadius, sweepDir, hit, reach, bulletMask)) {
            HitObject(hit, direction, false);
        } else if (engine::Physics::Raycast(camPos, sweepDir, hit, rangeAmt, bulletMask)) {
            HitObject(hit, direction, false);
        }
        return !strike;
    }

    Vector3 rayOrigin = camPos;
    Vector3 rayDir =
        MouseLookComponent && MouseLookComponent->dzAiming ? weaponLookDirection + direction : direction;
    if (ThirdPerson()) {
        rayOrigin = chest;
        rayDir = lookDirection;
    }
    if (engine::Physics::Raycast(rayOrigin, rayDir, hit, range, bulletMask)) {
        HitObject(hit, weaponLookDirection + direction, false);
        engine::GameObject* surface = hit.gameObject();
        if (surface && surface->CompareTag("Water")) {
            engine::RaycastHit below;
            if (engine::Physics::Raycast(hit.point, direction, below, range, liquidMask))
                HitObject(below, weaponLookDirection + direction, true);
        }
    }
    return true;
}

void WeaponBehavior::LaunchProjectile() {
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    engine::Transform* cam = mainCamTransform.Get();
    if (!pool || !cam) return;
    const bool freeAim = MouseLookComponent && MouseLookComponent->dzAiming;
    const Vector3 at = cam->position() + cam->forward() * (freeAim ? 0.5f : projSpawnForward);
    engine::GameObject* obj = pool->SpawnPooledObj(projectilePoolIndex, at, cam->rotation());
    if (!obj) return;
    projectile = obj;
    if (engine::Collider* body = capsule.Get()) {
        std::vector<engine::Collider*> colliders;
        obj->GetComponentsInChildren(colliders, false);
        for (engine::Collider* c : colliders) engine::Physics::IgnoreCollision(c, body, true);
    }
    if (ArrowObject* arrow = obj->GetComponent<ArrowObject>()) {
        arrow->InitializeProjectile();
        arrow->damageAddAmt = arrow->damageAdd * fireHoldMult;
        arrow->velFactor = fireHoldMult;
        arrow->objectPoolIndex = projectilePoolIndex;
        engine::Camera* camera = cam->gameObject()->GetComponent<engine::Camera>();
        const bool nearCamera = (camera && camera->nearClipPlane < 0.1f) || ThirdPerson();
        arrow->visibleDelay = nearCamera ? (freeAim ? 0.0f : 0.2f) : 0.0f;
    }
    engine::Rigidbody* rb = obj->GetComponent<engine::Rigidbody>();
    projBody = rb;
    if (rb) {
        rb->SetVelocity(Vector3(0.0f));
        rb->SetAngularVelocity(Vector3(0.0f));
        projectileForceAmt =
            pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
        rb->AddForce((ThirdPerson() ? lookDirection : direction) * projectileForceAmt,
                     engine::ForceMode::Impulse);
        if (projRotUp > 0.0f || projRotSide > 0.0f) {
            rb->SetMaxAngularVelocity(10.0f);
            const Vector3 spin = obj->transform()->up() * Random::Range(projRotSide, 1.5f * projRotSide) +
                                 obj->transform()->right() * Random::Range(projRotUp, 1.5f * projRotUp);
            rb->AddTorque(spin, engine::ForceMode::Impulse);
        }
    }
    if (GrenadeObject* grenade = obj->GetComponent<GrenadeObject>())
        grenade->fuseTimeAmt = fuseTime * (1.0f - fireHoldMult) + 0.2f;
    fireHoldTimer = 0.0f;
    fireHoldMult = 0.0f;
}

Vector3 WeaponBehavior::SprayDirection() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const float stance = walker && walker->crouched ? 0.75f : 1.0f;
    const bool selectableSemi = fireModeSelectable && semiAuto;
    float spread;
    if (Zoomed() && !IsMelee())
        spread = selectableSemi ? shotSpread / 5.0f : shotSpread / 3.0f;
    else
        spread = selectableSemi ? shotSpread * 0.5f : shotSpread;
    shotSpreadAmt = stance * spread;
    float growth = 1.0f;
    if (useRecoilIncrease) {
        growth = bulletsJustFired <= shotsBeforeRecoil
                     ? 1.2f
                     : std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil),
                                1.2f / aimDirRecoilIncrease);
    }
    const float x = growth * shotSpreadAmt * (1.0f - 2.0f * Random::value());
    const float y = growth * shotSpreadAmt * (1.0f - 2.0f * Random::value());
    const Vector3 local(x, y, 1.0f);
    return myTransform ? myTransform->TransformDirection(local) : local;
}

// ---------------------------------------------------------------------------------------------
// Hits

void WeaponBehavior::HitObject(const engine::RaycastHit& hit, Vector3 directionArg, bool isSecondCast) {
    engine::GameObject* go = hit.gameObject();
    if (!go) return;
    const bool strike = meleeActive;
    if (engine::Rigidbody* rb = hit.rigidbody.Get(); rb && rb->useGravity()) {
        rb->AddForceAtPosition(directionArg * static_cast<float>(force) / (Time::fixedDeltaTime() * 100.0f),
                               hit.point);
    }
    damageAmt = strike ? offhandMeleeDamage : static_cast<float>(damage);
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    auto hitMarker = [vitals] {
        if (vitals) vitals->UpdateHitTime();
    };
    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : origin;

    switch (go->layer()) {
        case kCharacterLayer: {
            DeliverShot(*go, PlayerShot{damageAmt, directionArg, camPos, myTransform.Get()}, hitMarker);
            break;
        }
        case kBreakableLayer:
            if (BreakableObject* breakable = go->GetComponent<BreakableObject>()) {
                breakable->ApplyDamage(damageAmt);
                hitMarker();
            }
            break;
        case kWorldLayer:
            if (DamageWorldObject(go, damageAmt)) hitMarker();
            break;
        default:
            break;
    }
    if (isSecondCast) return;

    WeaponEffects* effects = WeaponEffectsComponent.Get();
    if (!effects) return;
    const bool melee = IsMelee() || strike;
    engine::Collider* collider = hit.collider.Get();
    if (go->CompareTag("Flesh")) {
        // A shotgun's pellets each hurt, but one splash of blood is enough.
        if (hitCount == 0) effects->ImpactEffects(collider, hit.point, false, melee, hit.normal);
        ++hitCount;
    } else {
        effects->ImpactEffects(collider, hit.point, false, melee, hit.normal);
        if (collider && !collider->isTrigger()) effects->BulletMarks(hit, melee);
    }
}

// ---------------------------------------------------------------------------------------------
// Feedback

void WeaponBehavior::WeaponKick() {
    if (ThirdPerson()) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const bool prone = walker && walker->prone;
    if ((Zoomed() || prone) && !IsMelee()) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
        kickRollAmt = kickRoll;
    } else {
        kickRollAmt = kickRoll * 0.5f;
        const float f = walker && walker->crouched && walker->moving ? 2.75f : 1.75f;
        kickUpAmt = kickUp * f;
        kickSideAmt = kickSide * f;
    }
    const float ks = Random::Range(-2.0f * kickSideAmt, 2.0f * kickSideAmt);
    const float ku = Random::Range(1.5f * kickUpAmt, 2.0f * kickUpAmt);
    SmoothMouseLook* look = MouseLookComponent.Get();
    const bool freeAim = look && look->dzAiming;
    if (!freeAim) {
        const float v = Random::value() > 0.5f ? Random::Range(0.5f * kickRollAmt, kickRollAmt)
                                               : Random::Range(-kickRollAmt, -0.5f * kickRollAmt);
        randZkick = engine::Math::Clamp(1.5f * v, -kickRollAmt, kickRollAmt);
    }
    if (engine::Transform* cam = mainCamTransform.Get()) {
        kickRotation = engine::Math::Euler(cam->localEulerAngles() - Vector3(ku, ks, 0.0f));
        cam->SetLocalRotation(engine::Math::Slerp(cam->localRotation(), kickRotation, 0.1f));
    }
    if (!useViewClimb || freeAim || !look) return;
    float growth = 1.0f;
    if (useRecoilIncrease) {
        if (bulletsJustFired > shotsBeforeRecoil && !prone)
            growth = std::pow(static_cast<float>(bulletsJustFired + 1 - shotsBeforeRecoil),
                              1.2f / viewKickIncrease);
        else
            growth = prone ? 0.5f : 1.2f;
    }
    if (viewClimbUp > 0.0f)
        look->recoilY += ku * 0.125f * viewClimbUp * (useRecoilIncrease ? growth / 6.0f : 1.0f);
    if (viewClimbSide > 0.0f || viewClimbRight > 0.0f)
        look->recoilX +=
            (ks * 0.25f * viewClimbSide + viewClimbRight) * (useRecoilIncrease ? growth * 0.5f : 1.0f);
}

void WeaponBehavior::MuzzFlash() {
    engine::Transform* flash = muzzleFlash.Get();
    if (!flash) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const bool underWater = walker && walker->holdingBreath;
    if (!underWater) {
        if (engine::GameObject* lightObj = muzzleLightObj.Get()) {
            if (auto* light = lightObj->GetComponent<engine::Light>()) {
                light->intensity = 8.0f;
                light->SetEnabled(true);
                muzzleLightTime_ = Time::time();
            }
        }
    }
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    engine::Color tint = underWater && inv ? inv->waterMuzzleFlashColor : engine::Color::White();
    tint.a = Random::Range(0.4f, 0.5f);
    muzzleFlashColor = tint;
    flash->SetLocalRotation(engine::Math::AngleAxis(Random::Range(0.0f, 360.0f), Vector3(0, 0, 1)));
    if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
        r->material.color = tint;
        r->SetEnabled(true);
    }
}

engine::Routine WeaponBehavior::SpawnShell() {
    if (shellEjectDelay > 0.0f) co_await engine::Seconds(shellEjectDelay);
    WeaponPivot* pivot = WeaponPivotComponent.Get();
    engine::Transform* eject = shellEjectPositionZoom && Zoomed() && !(pivot && pivot->deadzoneZooming)
                                   ? shellEjectPositionZoom.Get()
                                   : shellEjectPosition.Get();
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    if (!eject || !pool) co_return;
    shellEjectPos = eject;
    engine::GameObject* obj = pool->SpawnPooledObj(shellRBPoolIndex, eject->position(), eject->rotation());
    if (!obj) co_return;
    shell = obj;
    engine::Rigidbody* rb = obj->GetComponent<engine::Rigidbody>();
    if (ShellEjection* ejection = obj->GetComponent<ShellEjection>()) {
        ejection->playerObj = playerObj;
        ejection->dzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
        ejection->PlayerRigidbody = FPSWalkerComponent ? FPSWalkerComponent->RigidbodyComponent : nullptr;
        ejection->WeaponBehaviorComponent = this;
        ejection->RBComponent = rb;
        ejection->objectPoolIndex = shellRBPoolIndex;
    }
    obj->transform()->SetParent(eject->parent(), true);
    obj->transform()->SetLocalScale(shellScale);
    shellEjectDirection =
        Vector3(shellSide * (0.7f + 0.4f * Random::value()), shellUp * (0.6f + 0.5f * Random::value()),
                shellForward * (0.4f + 0.2f * Random::value()));
    if (rb && myTransform)
        rb->AddForce(myTransform->TransformDirection(shellEjectDirection) * shellForce * 1.5f,
                     engine::ForceMode::Impulse);
    if (ShellEjection* ejection = obj->GetComponent<ShellEjection>()) ejection->InitializeShell();
}

}  // namespace game

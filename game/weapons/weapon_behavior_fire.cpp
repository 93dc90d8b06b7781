// WeaponBehavior, firing: the gates of a shot, the shot routine with its pellets, sweeps and
// projectiles, hit resolution, and the feedback of each shot (sound on the audio clock, camera kick
// and view climb, muzzle flash, shells). The frame's trigger steps that call Fire live in
// weapon_behavior_trigger.cpp.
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

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Vector3;
namespace anim = weapon_anim;
namespace Random = engine::Random;

namespace {
// HitObject deals damage only on these three layers. A hit on another layer can still push a body
// and leave effects, but hurts nothing.
constexpr int kCharacterLayer = Layers::kNpcPart;
constexpr int kBreakableLayer = Layers::kBreakable;
constexpr int kWorldLayer = Layers::kWorld;
// Metres a second a shell leaves the port with per unit of shellForce: a port throws brass 1.5-3 m/s
// whatever the shell weighs, so the speed is given at once rather than as an impulse on the shell's
// mass (a light shell was thrown 15 m down the range).
constexpr float kShellSpeedPerForce = 8.0f;
}  // namespace

// ---------------------------------------------------------------------------------------------
// The gates of a shot

void WeaponBehavior::Fire() {
    // Two clocks are in play: `now` is game time and serves the raise, the draw and slow motion,
    // while the audio clock read at gate 8 spaces the shots. A strike is the offhand blow, which
    // skips the ammunition, water, reload and lowered gates but still waits for the draw and the
    // cadence.
    const float now = Time::time();
    const bool strike = swing.meleeActive;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();

    // 1. Something to fire.
    if (!strike) {
        // Weapons with `doReload` fire from the magazine; the others take each shot straight from
        // `ammo`. FireOneShot must draw from the same counter that is tested here.
        const bool loaded = magazine.doReload ? magazine.bulletsLeft > 0 : magazine.ammo >= 1;
        if (!loaded || (cadence.semiAuto && cadence.semiState)) {
            if (!(inv && inv->SelectionRunning()) && magazine.ammo <= 0) {
                Events().ammoChanged.Publish(
                    AmmoChanged{AmmoChanged::Kind::Empty, magazine.bulletsLeft, magazine.ammo});
                Log::Info("OutoffAmmoo");
            }
            return;
        }
    }
    // 2. The camera is not turning the view on its own.
    if (CameraControl* cam = CameraControlComponent.Get(); cam && cam->rotating) return;
    // 3. Under water.
    if (walker && walker->surroundings.holdingBreath && !strike) {
        const bool lowered = walker->surroundings.lowerGunForSwim && walker->surroundings.swimming;
        if (!cadence.fireableUnderwater || lowered) {
            // The dry click is heard once: the flag is cleared with the sound, so holding the
            // trigger under water stays quiet until `cantFireState` is set again.
            if (cadence.cantFireState) {
                PlayOtherfx(sounds.noammoSnd);
                cadence.cantFireState = false;
                cadence.waterFireState = true;
            }
            return;
        }
    }
    // 4. Reloading: only a shell-by-shell reload may be fired through, with enough in, at a step.
    if (Reloading() && !strike) {
        // With `bulletsToReload` at 1, two rounds must already be in before a shot may break into
        // the reload.
        if (!IsShellByShell() || magazine.bulletsLeft < 2 * magazine.bulletsToReload || !ShellStepDue(now))
            return;
    }
    // A pulled throw being let go, or a strike, passes gates 5 and 6 even with the weapon lowered.
    // Gate 7 has no such exception.
    const bool pending = throwing.doReleaseFire || strike;
    // 5. Lowered, or a switch under way.
    if ((!cadence.canShoot || Switching()) && !pending) return;
    // 6. Just back from a lowered pose.
    if (now <= cadence.recoveryTime + cadence.recoveryTimeAmt && !pending) return;
    // 7. Still drawing.
    if (now <= cadence.startTime + cadence.readyTimeAmt) return;
    // 8. The audio clock. A held trigger misses its slot by up to a frame (the frame loop cannot
    // release a shot between frames), so a string breaks only after a pause longer than
    // `firingPauseMinimumTime` plus that frame.
    const double a = Time::audioTime();
    // `lastFireTime` holds the slot of the last shot, not the moment it was released, so the 0.8
    // leaves room for an early release. With a `fireRate` of 0.1 and a last slot at 10.0, nothing
    // passes before 10.08, even if `schedulingTime` would already allow the slot at 10.1.
    if (cadence.lastFireTime + 0.8 * cadence.fireRate > a) return;
    // Within a string a late slot is left in the past on purpose. If the slot is 10.1 and the
    // frame comes at 10.12, the next slot is still 10.2, so lateness does not add up. Moving the
    // slot to `a` on every shot would slow the weapon by the frame time.
    if (a > cadence.lastFireTime + cadence.firingPauseMinimumTime + Time::unscaledDeltaTime())
        cadence.nextFireTime = a;
    // 9. Slow motion keeps to game time.
    const float scale = Time::timeScale();
    // At a time scale of 0.5, a `fireRate` of 0.1 therefore takes 0.2 real seconds between shots.
    if (scale < 1.0f && now < cadence.shootStartTime + cadence.fireRate) return;
    // 10. Not yet within reach of the slot.
    if (a <= cadence.nextFireTime - cadence.schedulingTime) return;

    // The shot.
    sounds.firePitch = Random::Range(0.96f, 1.0f);
    // A strike sounds at once instead of on a slot, and counts as silent in the ShotFired event
    // below. An ordinary shot puts `silentShots` back to the weapon's own setting.
    if (strike) {
        if (engine::AudioSource* fx = firefx.Get(); fx && !sounds.meleeSnd.empty())
            fx->PlayOneShot(sounds.meleeSnd, sounds.fireVol);
        cadence.silentShots = true;
    } else {
        // The sound is scheduled only at exactly normal speed. In any other time scale the shot is
        // paced by more than the audio slot, so it plays immediately.
        if (scale == 1.0f) {
            PlayerAltAutoFireSources(cadence.nextFireTime);
        } else if (engine::AudioSource* fx = firefx.Get(); fx && !sounds.fireSnd.empty()) {
            fx->PlayOneShot(sounds.fireSnd, sounds.fireVol);
        }
        cadence.silentShots = cadence.initialSilentShots;
    }
    // The order matters: the sound above and `lastFireTime` both need the slot of this shot,
    // before it moves on. A shot in slot 10.0 at a rate of 0.1 leaves 10.0 as last and 10.1 as
    // next.
    cadence.lastFireTime = cadence.nextFireTime;
    cadence.nextFireTime += cadence.fireRate;
    if (IsShellByShell()) ResetShellSteps();
    if (cadence.semiAuto && !strike) cadence.semiState = true;

    // One shot routine runs at a time. A swing still waiting for its delay is dropped here and
    // never lands.
    StopRoutine("FireOneShot");
    StartRoutine("FireOneShot", FireOneShot());
    // Firing ends a reload for good, whether a shell-by-shell one let through by gate 4 or any
    // kind broken by a strike. The clip on `otherfx` is cut and cleared along with it.
    StopRoutine("Reload");
    SetReloading(false);
    if (engine::AudioSource* fx = otherfx.Get(); fx && !fx->clip.empty()) {
        fx->Stop();
        fx->clip = {};
    }
    // Only real shots flash, eject a shell and count towards recoil. `bulletsJustFired` drives the
    // growth in both SprayDirection and WeaponKick, so counting blows would widen the next string.
    if (!IsMelee() && !strike) {
        if (!ThirdPerson()) MuzzFlash();
        if (shells.spawnShell) StartRoutine("SpawnShell", SpawnShell());
        ++recoil.bulletsJustFired;
    }
    // `shootStartTime` feeds gate 9 and also WeaponRoll, which holds back its backstab and block
    // lean until `fireRate` has passed since the shot. None of this is touched while the player
    // holds an object.
    if (!(walker && walker->surroundings.holdingObject)) {
        cadence.shootStartTime = now;
        cadence.shooting = true;
        throwing.doReleaseFire = false;
        Events().shotFired.Publish(
            ShotFired{transform()->position(), now, cadence.silentShots, strike || IsMelee()});
    }
}

// Alternates between two sources, so that queueing the next shot does not replace the clip of the
// one still sounding. `firefx` stands in when the chosen source is absent. `playTime` is a moment
// on the audio clock and may lie slightly ahead.
void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    sounds.curAutofireAsource = !sounds.curAutofireAsource;
    engine::AudioSource* src = sounds.curAutofireAsource ? autoFireAsource1.Get() : autoFireAsource2.Get();
    if (!src) src = firefx.Get();
    if (!src || sounds.fireSnd.empty()) return;
    src->clip = sounds.fireSnd;
    src->volume = sounds.fireVol;
    src->PlayScheduled(playTime);
}

// Drops a pull without firing and zeroes the hold values, so the next pull does not start with
// leftover strength. PoseStep calls it on each step while the weapon is hidden.
void WeaponBehavior::CancelWeaponPull() {
    throwing.pullAnimState = false;
    throwing.releaseAnimState = false;
    throwing.fireOnReleaseState = false;
    throwing.fireHoldTimer = 0.0f;
    throwing.fireHoldMult = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The shot

engine::Routine WeaponBehavior::FireOneShot() {
    // Read once and kept across the waits below, so that the clip, the delay and the sweep all
    // belong to the same kind of blow.
    const bool strike = swing.meleeActive;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (strike && walker && walker->sprint.sprintActive) {
        co_await engine::Seconds(0.15f);
        walker = FPSWalkerComponent.Get();
    }
    // HitObject counts flesh hits here to limit the blood to one splash, so the count has to start
    // afresh before the first pellet.
    projectiles.hitCount = 0;

    if (!strike && !IsMelee()) {
        // The Fire clip hangs on the same switch as the kick: a weapon without `useWeaponKick`
        // plays neither here.
        if (recoil.useWeaponKick) {
            anim::Restart(WeaponAnimationComponent.Get(), "Fire", animSpeeds.fireAnimSpeed,
                          animSpeeds.fireAnimFadeSpeed);
            WeaponKick();
        }
        // The round is taken here rather than in Fire. Swings and strikes go to the other branch
        // and cost nothing.
        if (magazine.doReload) {
            --magazine.bulletsLeft;
        } else {
            --magazine.ammo;
            Log::Info("ammo decrement");
            Events().ammoChanged.Publish(
                AmmoChanged{AmmoChanged::Kind::Grenades, magazine.bulletsLeft, magazine.ammo});
            if (magazine.ammo < 1) Log::Info("buy more grenade ?");
        }
        if (cadence.burstFire) ++cadence.burstShotsFired;
    } else {
        FPSPlayer* vitals = FPSPlayerComponent.Get();
        // Swings alternate sides, but a backstab always comes from the right. Since the side is
        // stored either way, the ordinary swing after a backstab goes left.
        const bool right = !swing.swingSide || (vitals && vitals->CanBackstab());
        swing.swingSide = right;
        engine::Animation* cameraAnim = CameraAnimationComponent.Get();
        engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
        if (right)
            anim::Restart(cameraAnim, "CameraMeleeSwingRight", 1.7f, 0.35f);
        else
            anim::Restart(cameraAnim, "CameraMeleeSwingLeft", 1.6f, 0.35f);
        // A strike has a single weapon clip; only the camera clip above follows the alternating
        // side.
        if (strike) {
            anim::Restart(weaponAnim, "Melee", animSpeeds.meleeAnimSpeed, 0.1f);
        } else {
            anim::Restart(weaponAnim, right ? "MeleeSwingRight" : "MeleeSwingLeft", animSpeeds.fireAnimSpeed,
                          0.1f);
        }
        // The sweep is cast after this wait, so a target is judged by where it stands when the
        // blow lands, not when the button was pressed.
        co_await engine::Seconds(strike ? swing.offhandMeleeDelay : swing.meleeSwingDelay);
    }

    // A strike with a weapon of eight pellets still lands once, because CastPellet returns false
    // after its sweep. It also returns false when there is no camera to cast from.
    for (int pellet = 0; pellet < projectiles.projectileCount; ++pellet) {
        if (!CastPellet(strike)) break;
    }
}

// Casts one pellet by one of three ways: a pooled projectile, a melee sweep or a ray. The result
// tells FireOneShot whether to go on with the next pellet. Each call draws its own spray, which is
// what scatters a shotgun's pellets.
bool WeaponBehavior::CastPellet(bool strike) {
    engine::Transform* cam = mainCamTransform.Get();
    if (!cam) return false;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const Vector3 camPos = cam->position();
    muzzle.direction = SprayDirection();

    // Where the pellet is aimed: what the view ray meets, or a point 20 units out.
    const Vector3 aimDir = cam->forward() + muzzle.direction;
    // `aimDir` adds two forward vectors, which halves the spray when weapon and camera face the
    // same way: a sideways offset of 0.04 on a length of 1 becomes 0.04 on a length of 2.
    engine::RaycastHit hit;
    const Vector3 aimPoint = engine::Physics::Raycast(camPos, aimDir, hit, impact.range, impact.bulletMask)
                                 ? hit.point
                                 : camPos + engine::Math::Normalized(aimDir) * 20.0f;
    engine::Transform* player = playerObj ? playerObj->transform() : nullptr;
    const Vector3 chest = player ? player->position() + player->up() * 0.8f : camPos;
    // Third person shots leave from the chest, not the eye, so they are turned towards the point
    // the view ray found. Using the camera's direction from the chest would miss it by the offset
    // between the two.
    muzzle.lookDirection = engine::Math::Normalized(aimPoint - chest);

    // Index 0 stands for a weapon without projectiles, so a projectile kept in pool 0 would never
    // be launched. A strike with a launcher sweeps like any other.
    if (projectiles.projectilePoolIndex != 0 && !strike) {
        LaunchProjectile();
        return true;
    }
    if (IsMelee() || strike) {
        impact.rangeAmt = strike ? swing.offhandMeleeRange : impact.range;
        float capsuleRadius = 0.5f;
        if (engine::CapsuleCollider* body = capsule.Get()) capsuleRadius = body->radius();
        const Vector3 sweepDir = muzzle.weaponLookDirection + muzzle.direction;
        // The reach grows by half of `playerHeightMod`: at 0.5 it is 1.25 times the range. The
        // sphere is thin, 0.15 in radius for a capsule of 0.5.
        const float reach =
            impact.rangeAmt * (1.0f + 0.5f * (walker ? walker->posture.playerHeightMod : 0.0f));
        if (engine::Physics::SphereCast(camPos, 0.3f * capsuleRadius, sweepDir, hit, reach,
                                        impact.bulletMask)) {
            // If the sphere meets nothing, a plain ray tries the same line, without the height
            // bonus on its length.
            HitObject(hit, muzzle.direction, false);
        } else if (engine::Physics::Raycast(camPos, sweepDir, hit, impact.rangeAmt, impact.bulletMask)) {
            HitObject(hit, muzzle.direction, false);
        }
        return !strike;
    }

    // In first person the ray runs from the eye along the sprayed weapon direction; free aim adds
    // the weapon's look direction to it.
    Vector3 rayOrigin = camPos;
    Vector3 rayDir = MouseLookComponent && MouseLookComponent->dzAiming
                         ? muzzle.weaponLookDirection + muzzle.direction
                         : muzzle.direction;
    if (ThirdPerson()) {
        rayOrigin = chest;
        rayDir = muzzle.lookDirection;
    }
    if (engine::Physics::Raycast(rayOrigin, rayDir, hit, impact.range, impact.bulletMask)) {
        HitObject(hit, muzzle.weaponLookDirection + muzzle.direction, false);
        engine::GameObject* surface = hit.gameObject();
        // Water takes the normal hit with its effects, then a second ray carries on from the
        // surface. Whatever that meets is hurt and pushed but gets no effects, as the `true` tells
        // HitObject.
        if (surface && surface->CompareTag("Water")) {
            engine::RaycastHit below;
            if (engine::Physics::Raycast(hit.point, muzzle.direction, below, impact.range, impact.liquidMask))
                HitObject(below, muzzle.weaponLookDirection + muzzle.direction, true);
        }
    }
    return true;
}

void WeaponBehavior::LaunchProjectile() {
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    engine::Transform* cam = mainCamTransform.Get();
    if (!pool || !cam) return;
    const bool freeAim = MouseLookComponent && MouseLookComponent->dzAiming;
    const Vector3 at = cam->position() + cam->forward() * (freeAim ? 0.5f : projectiles.projSpawnForward);
    engine::GameObject* obj = pool->SpawnPooledObj(projectiles.projectilePoolIndex, at, cam->rotation());
    if (!obj) return;
    projectiles.projectile = obj;
    // The projectile appears close to the player's own capsule, so each of its colliders is told
    // to ignore that body. Otherwise it could strike the shooter on launch.
    if (engine::Collider* body = capsule.Get()) {
        std::vector<engine::Collider*> colliders;
        obj->GetComponentsInChildren(colliders, false);
        for (engine::Collider* c : colliders) engine::Physics::IgnoreCollision(c, body, true);
    }
    if (ArrowObject* arrow = obj->GetComponent<ArrowObject>()) {
        // The per-shot values are written after InitializeProjectile so that it cannot overwrite
        // them. Extra damage follows the pull: a `damageAdd` of 40 at half pull adds 20.
        arrow->InitializeProjectile();
        arrow->damageAddAmt = arrow->damageAdd * throwing.fireHoldMult;
        arrow->velFactor = throwing.fireHoldMult;
        arrow->objectPoolIndex = projectiles.projectilePoolIndex;
        engine::Camera* camera = cam->gameObject()->GetComponent<engine::Camera>();
        // The arrow is hidden for its first 0.2 seconds only with a close near plane or in third
        // person, and not in free aim.
        const bool nearCamera = (camera && camera->nearClipPlane < 0.1f) || ThirdPerson();
        arrow->visibleDelay = nearCamera ? (freeAim ? 0.0f : 0.2f) : 0.0f;
    }
    engine::Rigidbody* rb = obj->GetComponent<engine::Rigidbody>();
    projectiles.projBody = rb;
    if (rb) {
        // A pooled body can still carry the motion of its last flight, and the impulse below would
        // be added to it.
        rb->SetVelocity(Vector3(0.0f));
        rb->SetAngularVelocity(Vector3(0.0f));
        // With a `projectileForce` of 30, a minimum of 5 and a half pull, the force is 20. The
        // minimum keeps an unpulled shot from dropping at the muzzle.
        projectiles.projectileForceAmt =
            projectiles.pullProjectileForce
                ? projectiles.projectileForce * throwing.fireHoldMult + projectiles.minimumProjForce
                : projectiles.projectileForce;
        rb->AddForce(
            (ThirdPerson() ? muzzle.lookDirection : muzzle.direction) * projectiles.projectileForceAmt,
            engine::ForceMode::Impulse);
        // The spin cap is set before the torque so that it already applies to it. Each axis gets
        // between 1 and 1.5 times its setting, and a setting of zero gives no spin on that axis.
        if (projectiles.projRotUp > 0.0f || projectiles.projRotSide > 0.0f) {
            rb->SetMaxAngularVelocity(10.0f);
            const Vector3 spin = obj->transform()->up() *
                                     Random::Range(projectiles.projRotSide, 1.5f * projectiles.projRotSide) +
                                 obj->transform()->right() *
                                     Random::Range(projectiles.projRotUp, 1.5f * projectiles.projRotUp);
            rb->AddTorque(spin, engine::ForceMode::Impulse);
        }
    }
    // Holding the throw cooks the grenade: a `fuseTime` of 4 leaves 2.2 seconds at half hold and
    // 0.2 at full hold.
    if (GrenadeObject* grenade = obj->GetComponent<GrenadeObject>())
        grenade->fuseTimeAmt = projectiles.fuseTime * (1.0f - throwing.fireHoldMult) + 0.2f;
    // Cleared last, since the arrow, the force and the fuse above all read the hold.
    throwing.fireHoldTimer = 0.0f;
    throwing.fireHoldMult = 0.0f;
}

// Returns the weapon's forward direction with a random sideways offset. It is not normalized: the
// local z is 1, so the spread is an offset per unit of distance, and callers that need a unit
// vector must normalize it.
Vector3 WeaponBehavior::SprayDirection() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const float stance = walker && walker->posture.crouched ? 0.75f : 1.0f;
    const bool selectableSemi = cadence.fireModeSelectable && cadence.semiAuto;
    float spread;
    // A `shotSpread` of 0.06 stays 0.06 at the hip and becomes 0.02 aimed; a selectable weapon set
    // to semi gets 0.03 and 0.012. Crouching then takes a quarter off.
    if (Zoomed() && !IsMelee())
        spread = selectableSemi ? recoil.shotSpread / 5.0f : recoil.shotSpread / 3.0f;
    else
        spread = selectableSemi ? recoil.shotSpread * 0.5f : recoil.shotSpread;
    recoil.shotSpreadAmt = stance * spread;
    float growth = 1.0f;
    if (recoil.useRecoilIncrease) {
        // Growth is flat at 1.2 up to `shotsBeforeRecoil`, then climbs with each shot. With 4 free
        // shots and an `aimDirRecoilIncrease` of 2.4 the exponent is 0.5, so the seventh shot
        // gives the root of 4, which is 2. A larger setting slows the climb, and it must not be
        // zero.
        growth = recoil.bulletsJustFired <= recoil.shotsBeforeRecoil
                     ? 1.2f
                     : std::pow(static_cast<float>(recoil.bulletsJustFired + 1 - recoil.shotsBeforeRecoil),
                                1.2f / recoil.aimDirRecoilIncrease);
    }
    // Each axis is drawn on its own between minus and plus the spread, so the pellets fill a
    // square rather than a circle.
    const float x = growth * recoil.shotSpreadAmt * (1.0f - 2.0f * Random::value());
    const float y = growth * recoil.shotSpreadAmt * (1.0f - 2.0f * Random::value());
    const Vector3 local(x, y, 1.0f);
    return myTransform ? myTransform->TransformDirection(local) : local;
}

// ---------------------------------------------------------------------------------------------
// Hits

void WeaponBehavior::HitObject(const engine::RaycastHit& hit, Vector3 directionArg, bool isSecondCast) {
    engine::GameObject* go = hit.gameObject();
    if (!go) return;
    const bool strike = swing.meleeActive;
    // Bodies without gravity are not pushed. At a fixed step of 0.02 the divisor is 2, so a
    // `force` of 10 pushes with 5 times the direction.
    if (engine::Rigidbody* rb = hit.rigidbody.Get(); rb && rb->useGravity()) {
        rb->AddForceAtPosition(
            directionArg * static_cast<float>(impact.force) / (Time::fixedDeltaTime() * 100.0f), hit.point);
    }
    impact.damageAmt = strike ? swing.offhandMeleeDamage : static_cast<float>(impact.damage);
    FPSPlayer* vitals = FPSPlayerComponent.Get();
    // Handed to DeliverShot as a callback; for breakables and world objects it runs only when the
    // damage call reports true.
    auto hitMarker = [vitals] {
        if (vitals) vitals->UpdateHitTime();
    };
    const Vector3 camPos = mainCamTransform ? mainCamTransform->position() : muzzle.origin;

    switch (go->layer()) {
        case kCharacterLayer: {
            DeliverShot(*go, PlayerShot{impact.damageAmt, directionArg, camPos, myTransform.Get()},
                        hitMarker);
            break;
        }
        case kBreakableLayer:
            if (DamageBreakable(go, impact.damageAmt)) hitMarker();
            break;
        case kWorldLayer:
            if (DamageWorldObject(go, impact.damageAmt)) hitMarker();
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
        if (projectiles.hitCount == 0) effects->ImpactEffects(collider, hit.point, false, melee, hit.normal);
        ++projectiles.hitCount;
    } else {
        effects->ImpactEffects(collider, hit.point, false, melee, hit.normal);
        // Triggers show the impact effect but take no bullet mark.
        if (collider && !collider->isTrigger()) effects->BulletMarks(hit, melee);
    }
}

// ---------------------------------------------------------------------------------------------
// Feedback

void WeaponBehavior::WeaponKick() {
    if (ThirdPerson()) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const bool prone = walker && walker->posture.prone;
    // Aiming or lying prone gives the plain kick. At the hip it is 1.75 times as strong, and 2.75
    // when crouched and moving, so a `kickUp` of 2 becomes 3.5 or 5.5; the roll is halved instead.
    if ((Zoomed() || prone) && !IsMelee()) {
        recoil.kickUpAmt = recoil.kickUp;
        recoil.kickSideAmt = recoil.kickSide;
        recoil.kickRollAmt = recoil.kickRoll;
    } else {
        recoil.kickRollAmt = recoil.kickRoll * 0.5f;
        const float f = walker && walker->posture.crouched && walker->airborne.moving ? 2.75f : 1.75f;
        recoil.kickUpAmt = recoil.kickUp * f;
        recoil.kickSideAmt = recoil.kickSide * f;
    }
    // The side kick may go either way, but the upward kick has a floor of 1.5 times its amount, so
    // each shot visibly lifts.
    const float ks = Random::Range(-2.0f * recoil.kickSideAmt, 2.0f * recoil.kickSideAmt);
    const float ku = Random::Range(1.5f * recoil.kickUpAmt, 2.0f * recoil.kickUpAmt);
    SmoothMouseLook* look = MouseLookComponent.Get();
    const bool freeAim = look && look->dzAiming;
    if (!freeAim) {
        // The roll picks a side but stays clear of zero. With a `kickRollAmt` of 1, v lies between
        // 0.5 and 1 and the result between 0.75 and 1, since the clamp cuts everything above.
        const float v = Random::value() > 0.5f
                            ? Random::Range(0.5f * recoil.kickRollAmt, recoil.kickRollAmt)
                            : Random::Range(-recoil.kickRollAmt, -0.5f * recoil.kickRollAmt);
        recoil.randZkick = engine::Math::Clamp(1.5f * v, -recoil.kickRollAmt, recoil.kickRollAmt);
    }
    if (engine::Transform* cam = mainCamTransform.Get()) {
        // Subtracting from the pitch tips the view up. The camera goes only a tenth of the way to
        // this rotation, so a `ku` of 5 degrees moves it by about half a degree.
        recoil.kickRotation = engine::Math::Euler(cam->localEulerAngles() - Vector3(ku, ks, 0.0f));
        cam->SetLocalRotation(engine::Math::Slerp(cam->localRotation(), recoil.kickRotation, 0.1f));
    }
    // The climb is passed to the mouse look rather than set on the camera, and so needs that
    // component. Free aim has none.
    if (!recoil.useViewClimb || freeAim || !look) return;
    float growth = 1.0f;
    if (recoil.useRecoilIncrease) {
        if (recoil.bulletsJustFired > recoil.shotsBeforeRecoil && !prone)
            growth = std::pow(static_cast<float>(recoil.bulletsJustFired + 1 - recoil.shotsBeforeRecoil),
                              1.2f / recoil.viewKickIncrease);
        else
            growth = prone ? 0.5f : 1.2f;
    }
    // With `ku` at 4, `viewClimbUp` at 2 and a growth of 1.2, the pitch added is 0.2; without
    // recoil increase the same shot adds 1.
    if (recoil.viewClimbUp > 0.0f)
        look->AddRecoilPitch(ku * 0.125f * recoil.viewClimbUp *
                             (recoil.useRecoilIncrease ? growth / 6.0f : 1.0f));
    // `viewClimbSide` wanders with the random sign of `ks`, while `viewClimbRight` pulls the same
    // way on each shot.
    if (recoil.viewClimbSide > 0.0f || recoil.viewClimbRight > 0.0f)
        look->AddRecoilYaw((ks * 0.25f * recoil.viewClimbSide + recoil.viewClimbRight) *
                           (recoil.useRecoilIncrease ? growth * 0.5f : 1.0f));
}

void WeaponBehavior::MuzzFlash() {
    engine::Transform* flash = muzzle.muzzleFlash.Get();
    if (!flash) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const bool underWater = walker && walker->surroundings.holdingBreath;
    // Under water the flash has no light, only the tinted quad.
    if (!underWater) {
        if (engine::GameObject* lightObj = muzzle.muzzleLightObj.Get()) {
            if (auto* light = lightObj->GetComponent<engine::Light>()) {
                light->intensity = 8.0f;
                light->SetEnabled(true);
                muzzleLightTime_ = Time::time();
            }
        }
    }
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    engine::Color tint = underWater && inv ? inv->WaterMuzzleFlashColor() : engine::Color::White();
    // Random opacity and rotation keep the flashes of a string from looking like one repeated
    // picture.
    tint.a = Random::Range(0.4f, 0.5f);
    muzzle.muzzleFlashColor = tint;
    flash->SetLocalRotation(engine::Math::AngleAxis(Random::Range(0.0f, 360.0f), Vector3(0, 0, 1)));
    if (auto* r = flash->gameObject()->GetComponent<engine::MeshRenderer>()) {
        r->material.color = tint;
        r->SetEnabled(true);
    }
}

// Fire does not stop an earlier run of this routine, so at a high rate several shells can be
// waiting out their delay together. Zoom and port are looked up after the wait, because the player
// may have raised or lowered the sights meanwhile.
engine::Routine WeaponBehavior::SpawnShell() {
    if (shells.shellEjectDelay > 0.0f) co_await engine::Seconds(shells.shellEjectDelay);
    WeaponPivot* pivot = WeaponPivotComponent.Get();
    engine::Transform* eject = shells.shellEjectPositionZoom && Zoomed() && !(pivot && pivot->deadzoneZooming)
                                   ? shells.shellEjectPositionZoom.Get()
                                   : shells.shellEjectPosition.Get();
    MirrObjectPool* pool = MirrObjectPool::instance.Get();
    if (!eject || !pool) co_return;
    shells.shellEjectPos = eject;
    // Drawn by its own camera the weapon is a copy scaled up about the eye (ReconfigurePrefab). A shell
    // belongs to the world: it leaves from where the port appears to the eye, at its own size, and rides
    // with the holder above the copy instead of with the copy.
    engine::Transform* root = myTransform ? myTransform->parent() : nullptr;
    const float copyScale = root ? root->localScale().x : 1.0f;
    const Vector3 from = SeenFromEye(eject->position());
    // A scale of exactly 1 means there is no enlarged copy, and the shell simply rides with the
    // port's parent.
    engine::Transform* rideWith =
        root && copyScale > 0.0f && copyScale != 1.0f ? root->parent() : eject->parent();
    engine::GameObject* obj = pool->SpawnPooledObj(shells.shellRBPoolIndex, from, eject->rotation());
    if (!obj) co_return;
    shells.shell = obj;
    engine::Rigidbody* rb = obj->GetComponent<engine::Rigidbody>();
    // The links are filled in here, but InitializeShell waits until the end, when parent, scale
    // and velocity are set too.
    if (ShellEjection* ejection = obj->GetComponent<ShellEjection>()) {
        ejection->playerObj = playerObj;
        ejection->dzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
        ejection->PlayerRigidbody = FPSWalkerComponent ? FPSWalkerComponent->RigidbodyComponent : nullptr;
        ejection->WeaponBehaviorComponent = this;
        ejection->RBComponent = rb;
        ejection->objectPoolIndex = shells.shellRBPoolIndex;
    }
    obj->transform()->SetParent(rideWith, true);
    // Set after the parent, since changing the parent while keeping the world pose can alter the
    // local scale.
    obj->transform()->SetLocalScale(shells.shellScale);
    // The direction is not normalized, so its length counts towards the speed: a `shellForce` of
    // 0.2 and a length of 1.25 give 0.2 * 8 * 1.25 = 2 metres a second.
    shells.shellEjectDirection = Vector3(shells.shellSide * (0.7f + 0.4f * Random::value()),
                                         shells.shellUp * (0.6f + 0.5f * Random::value()),
                                         shells.shellForward * (0.4f + 0.2f * Random::value()));
    if (rb && myTransform)
        rb->AddForce(myTransform->TransformDirection(shells.shellEjectDirection) * shells.shellForce *
                         kShellSpeedPerForce,
                     engine::ForceMode::VelocityChange);
    if (ShellEjection* ejection = obj->GetComponent<ShellEjection>()) ejection->InitializeShell();
}

}  // namespace game

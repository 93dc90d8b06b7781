// WeaponBehavior, the trigger: the frame steps that turn the fire, fire-mode and melee controls into
// calls of Fire (semi-automatic, burst and held fire, the dry click of an empty weapon, the fire-mode
// command and the off-hand strike with its end).
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_behavior_anim.h"

namespace game {

namespace Time = engine::Time;
namespace anim = weapon_anim;

namespace {
// How long `shooting` stays set after a shot.
constexpr float kShootingHold = 0.2f;
}  // namespace

// Clicks once per trigger pull on a weapon with neither loaded nor reserve rounds. `cantFireState`
// is the latch: the click clears it and only letting go sets it here again, so a trigger held for
// seconds does not click every frame.
void WeaponBehavior::DryTriggerStep() {
    InputControl* input = InputComponent.Get();
    if (!input) return;
    if (input->fireHold) {
        const float pose = SprintPoseTime();
        if (cadence.cantFireState && magazine.doReload && cadence.canShoot && magazine.bulletsLeft <= 0 &&
            magazine.ammo <= 0 && !swing.meleeIfNoAmmo && pose < kRaisedPose) {
            PlayOtherfx(sounds.noammoSnd);
            cadence.shooting = false;
            cadence.cantFireState = false;
        }
    } else {
        cadence.cantFireState = true;
        // TriggerStep holds back a wound-up throw while this is set, so letting go of fire lifts
        // that block.
        cadence.waterFireState = false;
    }
}

// Steps through the modes, one change per press. With `burstAndAuto` the cycle is semi, burst,
// auto, semi; without it, semi and auto alternate.
void WeaponBehavior::FireModeStep() {
    InputControl* input = InputComponent.Get();
    if (!input) return;
    const bool press = input->fireModePress || input->xboxDpadUpPress;
    if (!press) {
        cadence.fireModeState = true;
        return;
    }
    if (!cadence.fireModeState) return;
    const float pose = SprintPoseTime();
    // A refused press leaves `fireModeState` set, so a control still pressed when the weapon
    // becomes ready changes the mode then.
    if (!cadence.canShoot || Reloading() || pose >= kRaisedPose) return;
    // This comes before the selectable test: even on a weapon with a fixed mode, the press ends a
    // running burst and drops a throw waiting to fire.
    cadence.burstState = false;
    cadence.burstShotsFired = 0;
    throwing.doReleaseFire = false;
    if (!cadence.fireModeSelectable) return;
    const bool pellets = projectiles.projectileCount > 1;
    if (cadence.semiAuto) {
        cadence.semiAuto = false;
        cadence.burstFire = cadence.burstAndAuto;
        muzzle.muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else if (cadence.burstFire && cadence.burstAndAuto) {
        cadence.burstFire = false;
        muzzle.muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    } else {
        cadence.semiAuto = true;
        cadence.burstFire = false;
        muzzle.muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    }
    cadence.fireModeState = false;
    PlayOtherfx(sounds.noammoSnd);
}

// Starts a melee strike from the melee control, or from the fire control when the weapon is wholly
// empty and `meleeIfNoAmmo` is set.
void WeaponBehavior::OffhandStrikeStep() {
    if (!swing.offhandMeleeAttack) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    InputControl* input = InputComponent.Get();
    if (!input || (walker && walker->surroundings.holdingObject)) return;
    const float now = Time::time();
    const bool empty = magazine.bulletsLeft <= 0 && magazine.ammo <= 0;
    const bool wanted = input->meleePress || (input->firePress && swing.meleeIfNoAmmo && empty);
    if (wanted) {
        SmoothMouseLook* look = MouseLookComponent.Get();
        PlayerWeapons* inv = PlayerWeaponsComponent.Get();
        const bool lookingDown = look && look->inputY <= -70.0f;
        const bool ready = now > cadence.startTime + cadence.readyTimeAmt;
        const bool proneMoving = walker && walker->posture.prone && walker->airborne.moving;
        if ((!lookingDown || swing.allowDownwardMelee) && !swing.meleeActive &&
            now - cadence.shootStartTime > cadence.fireRate &&
            now - swing.lastMeleeTime > swing.meleeAttackTime && !(inv && inv->OffhandThrowActive()) &&
            throwing.fireHoldMult == 0.0f && ready && !proneMoving && !cadence.burstState) {
            // Set before anything else because Reload, FrameReloadHandling and the held-fire part
            // of TriggerStep all stand back while it is true.
            swing.meleeActive = true;
            swing.meleeBlendState = true;
            swing.lastMeleeTime = now;
            cadence.nextFireTime = 0.0;
            cadence.lastFireTime = 0.0;
            // The routine is stopped directly, not through CancelReload, which may fill a magazine
            // that is more than half changed. A strike interrupting a reload adds no rounds.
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

// Ends the strike after `meleeAttackTime`. If this routine is stopped during its wait, the flag is
// not cleared here, and reloading and held fire stay blocked as long as it is set.
engine::Routine WeaponBehavior::EndStrike() {
    co_await engine::Seconds(swing.meleeAttackTime);
    swing.meleeActive = false;
    if (IsShellByShell()) {
        engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
        anim::SetNormalizedTime(weaponAnim, "Ready", 1.0f);
        anim::CrossFade(weaponAnim, "Ready", 0.35f);
    }
}

// Without an input component nothing below runs, including the end of a burst and the timeout of
// `shooting`.
void WeaponBehavior::TriggerStep() {
    InputControl* input = InputComponent.Get();
    if (!input) return;
    const float now = Time::time();
    if (input->fireHold && !throwing.fireOnRelease && !swing.meleeActive) {
        if (cadence.semiAuto) {
            // This step only clears `semiState`, on release; until it is set during a pull, Fire
            // is called again each frame.
            if (!cadence.semiState) Fire();
        } else if (cadence.burstFire) {
            // `burstHold` allows one burst per pull, while `burstState` carries the burst on after
            // the trigger is let go.
            if (!cadence.burstHold && !cadence.burstState) {
                cadence.burstState = true;
                cadence.burstHold = true;
                cadence.burstShotsFired = 0;
            }
        } else {
            Fire();
        }
    }
    // WindUpStep raises `doReleaseFire` once the release time has passed. It is not cleared here,
    // so Fire is called every frame until something lowers it.
    if (throwing.fireOnRelease && throwing.doReleaseFire && !cadence.waterFireState) Fire();
    if (!input->fireHold) {
        cadence.semiState = false;
        cadence.burstHold = false;
    }
    if (cadence.burstState) {
        const float pose = SprintPoseTime();
        const bool ready = now > cadence.startTime + cadence.readyTimeAmt;
        // Losing readiness in mid-burst drops the remaining shots; they are not resumed later.
        if (!(cadence.canShoot && !Reloading() && !Switching() && pose <= kRaisedPose && ready)) {
            cadence.burstState = false;
            cadence.burstShotsFired = 0;
        } else if (cadence.burstShotsFired < cadence.burstShots) {
            // The count is not advanced here. With `burstShots` at 3, Fire is called each frame
            // until `burstShotsFired` reads 3, and the next pass ends the burst.
            Fire();
        } else {
            cadence.burstState = false;
            cadence.burstShotsFired = 0;
        }
    }
    if (cadence.shooting && now - cadence.shootStartTime > kShootingHold) cadence.shooting = false;
}

}  // namespace game

// WeaponBehavior, reloading: the "Reload" routine of both kinds (a magazine filled after
// `reloadTime`, or shells inserted one step at a time, each step starting the next), what starts it
// (the reload command, locomotion's sprint reload, an empty magazine), and what cancels it (sprinting
// off, hiding the weapon, firing a shell-by-shell weapon once enough is in).
//
// Other code sees a reload only through the aiming component's `reloading` flag.
#include <algorithm>
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_behavior_anim.h"

namespace game {

namespace Time = engine::Time;
namespace anim = weapon_anim;

namespace {
// Movement input beyond this while sprinting keeps a reload from starting.
constexpr float kSprintInput = 0.75f;
constexpr float kReloadFade = 0.35f;
}  // namespace

bool WeaponBehavior::ShellStepDue(float now) const {
    // The step routine wakes in this same frame once its wait has run, after the frame updates; the
    // trigger compares the way the routine does (at or past, with the float clock's rounding) so that
    // a held trigger wins at the shell boundary instead of losing every one of them to the next shell.
    constexpr float kClockRounding = 1e-4f;
    return now >= magazine.reloadEndTime + magazine.reloadTime - kClockRounding;
}

bool WeaponBehavior::CheckForReload() {
    if (Reloading()) return false;
    InputControl* input = InputComponent.Get();
    const bool fireHeld = input && input->fireHold;
    if (magazine.ammo >= 1 && magazine.doReload && magazine.bulletsLeft < magazine.bulletsPerClip &&
        Time::time() - cadence.shootStartTime > cadence.fireRate && !fireHeld) {
        magazine.sprintReloadState = true;
        StartRoutine("Reload", Reload());
        return true;
    }
    return false;
}

void WeaponBehavior::ResetShellSteps() {
    magazine.bulletsReloaded = 0;
    magazine.reloadStartTime = magazine.reloadEndTime = magazine.reloadLastStartTime = -16.0f;
}

void WeaponBehavior::AddAmmo(int amount) {
    magazine.ammo = std::min(magazine.ammo + amount, magazine.maxAmmo);
}

void WeaponBehavior::FillMagazine() {
    magazine.bulletsNeeded = magazine.bulletsPerClip - magazine.bulletsLeft;
    if (magazine.ammo >= magazine.bulletsNeeded) {
        magazine.ammo -= magazine.bulletsNeeded;
        magazine.bulletsLeft = magazine.bulletsPerClip;
    } else {
        magazine.bulletsLeft += magazine.ammo;
        magazine.ammo = 0;
    }
}

engine::Routine WeaponBehavior::Reload() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    const bool sprintBlocked =
        walker && walker->sprint.sprintActive &&
        (std::fabs(magazine.horizontal) > kSprintInput || std::fabs(magazine.vertical) > kSprintInput) &&
        !(walker->sprint.cancelSprint || walker->sprint.sprintReload);
    if (swing.meleeActive || LevelTime() <= PlayerWeapons::kSettleTime || sprintBlocked ||
        (walker && walker->surroundings.hideWeapon) || magazine.ammo < 1)
        co_return;

    if (FPSPlayer* vitals = FPSPlayerComponent.Get()) vitals->CancelZoom();
    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    engine::Animation* cameraAnim = CameraAnimationComponent.Get();
    if (!IsShellByShell()) {
        if (engine::AudioSource* fx = otherfx.Get(); fx && !sounds.reloadSnd.empty()) {
            fx->volume = 1.0f;
            fx->clip = sounds.reloadSnd;
            fx->Play();
        }
        const char* cameraClip = feel.PistolSprintAnim ? "CameraReloadPistol"
                                 : (identity.weaponNumber >= 5 && identity.weaponNumber <= 7)
                                     ? "CameraReloadAK47"
                                     : "CameraReloadMP5";
        anim::Restart(cameraAnim, cameraClip, 1.0f, kReloadFade);
        anim::Restart(weaponAnim, "Reload", magazine.reloadAnimSpeed, kReloadFade);
    }
    SetReloading(true);
    magazine.reloadStartTime = Time::time();
    cadence.burstState = false;
    cadence.burstShotsFired = 0;

    // The first shell of a shell-by-shell reload goes in at once; every other step takes its time.
    if (!(IsShellByShell() && magazine.bulletsReloaded < 1)) {
        co_await engine::Seconds(magazine.reloadTime);
        // The wait spans frames: the animation players are looked up again, not kept.
        weaponAnim = WeaponAnimationComponent.Get();
        cameraAnim = CameraAnimationComponent.Get();
    }

    magazine.bulletsNeeded = magazine.bulletsPerClip - magazine.bulletsLeft;
    if (!IsShellByShell()) {
        SetReloading(false);
        FillMagazine();
        co_return;
    }

    const int needed = magazine.bulletsNeeded;
    const int n = magazine.bulletsToReload;
    // One step inserts a step's worth, or what the magazine still lacks; a short reserve goes in whole.
    const int take = std::min(needed, n);
    if (magazine.ammo >= take) {
        magazine.ammo -= take;
        magazine.bulletsLeft += take;
        magazine.bulletsReloaded += n;
    } else {
        magazine.bulletsLeft += magazine.ammo;
        magazine.ammo = 0;
    }
    if (needed < 1) {
        SetReloading(false);
        magazine.bulletsReloaded = 0;
        co_return;
    }

    // The next step; its first part runs now and sets the reloading flag again.
    StartRoutine("Reload", Reload());

    engine::AssetPath clip;
    if (needed > n && magazine.ammo > 0) {
        clip = sounds.reloadSnd;
        anim::SetSpeed(weaponAnim, "Reload", magazine.shellRldAnimSpeed);
    } else {
        clip = sounds.reloadLastSnd;
        anim::SetSpeed(weaponAnim, "Reload", 1.0f);
        magazine.reloadLastStartTime = Time::time();
        SetReloading(false);
    }
    if (engine::AudioSource* fx = otherfx.Get()) {
        const float scale = Time::timeScale();
        fx->volume = 1.0f;
        fx->pitch = engine::Random::Range(0.95f * scale, scale);
        if (!clip.empty()) fx->PlayOneShot(clip, 1.0f);
    }
    anim::Rewind(weaponAnim, "Reload");
    anim::CrossFade(weaponAnim, "Reload", kReloadFade);
    anim::Restart(cameraAnim, "CameraReloadSingle", 1.0f, kReloadFade);
    magazine.reloadEndTime = Time::time();
}

void WeaponBehavior::CancelReload() {
    if (!Reloading()) return;
    SetReloading(false);
    StopRoutine("Reload");
    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    if (IsShellByShell()) {
        ResetShellSteps();
        anim::SetSpeed(weaponAnim, "Neutral", 1.5f);
        anim::Play(weaponAnim, "Neutral");
    }
    engine::Animation* cameraAnim = CameraAnimationComponent.Get();
    for (const char* clip :
         {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle", "CameraSwitch"})
        anim::SetNormalizedTime(cameraAnim, clip, 1.0f);

    const float now = Time::time();
    if (!IsShellByShell() && now > magazine.reloadStartTime + 0.5f * magazine.reloadTime &&
        !magazine.sprintReloadState) {
        // Most of the magazine change has been seen: finish it rather than take it back.
        FillMagazine();
        magazine.sprintReloadState = true;
        return;
    }
    if (engine::AudioSource* fx = otherfx.Get()) {
        fx->Stop();
        fx->clip = {};
    }
    if (!IsShellByShell()) {
        anim::SetSpeed(weaponAnim, "Reload", -1.5f * magazine.reloadAnimSpeed);
        anim::CrossFade(weaponAnim, "Reload", kReloadFade);
    }
}

void WeaponBehavior::FrameReloadHandling() {
    if (!magazine.doReload || swing.meleeActive) return;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    InputControl* input = InputComponent.Get();
    const bool fireHeld = input && input->fireHold;
    const float now = Time::time();
    const bool sprintingOff = walker && walker->sprint.sprintActive && !walker->sprint.sprintReload &&
                              !fireHeld && !walker->sprint.cancelSprint && walker->airborne.moving;
    const bool firingThrough = fireHeld && IsShellByShell() &&
                               magazine.bulletsReloaded >= 2 * magazine.bulletsToReload && ShellStepDue(now);
    const bool hidden = walker && walker->surroundings.hideWeapon;
    if (sprintingOff || firingThrough || hidden) {
        CancelReload();
        return;
    }
    const bool canReloadHere = cadence.canShoot || (walker && walker->sprint.sprintReload);
    if (magazine.bulletsLeft <= 0 && now - cadence.shootStartTime > cadence.fireRate && canReloadHere &&
        magazine.ammo >= 1 && !Reloading() && !Switching() &&
        now > cadence.startTime + cadence.readyTimeAmt) {
        StartRoutine("Reload", Reload());
        engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
        if (!IsShellByShell()) anim::SetSpeed(weaponAnim, "Reload", magazine.reloadAnimSpeed);
        anim::SetSpeed(weaponAnim, "Ready", magazine.readyAnimSpeed);
    }
}

void WeaponBehavior::ReloadCommand() {
    InputControl* input = InputComponent.Get();
    if (input && input->reloadPress) CheckForReload();
}

}  // namespace game

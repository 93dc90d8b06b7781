// WeaponBehavior: the wind-up and release of a weapon that fires on release. Holding fire (or, for
// the quick throw, the time between the grenade button's two taps) winds the throw up; letting go
// releases it once the wind-up has lasted `pullTime`, and the object leaves the hand `releaseTime`
// later, as strong as the wind-up was long (`fireHoldMult`, 0 to 1).
//
// What a wind-up in progress becomes when the throw cannot go on: hiding the weapon, the player's
// death and drawing another weapon all cancel it (CancelWeaponPull, nothing thrown, nothing spent);
// a pause freezes it with game time, and it goes on from where it was.
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_behavior_anim.h"

namespace game {

namespace Time = engine::Time;
namespace anim = weapon_anim;

namespace {
// A quick throw winds up faster than a held one.
constexpr float kQuickThrowAnimSpeed = 1.25f;
constexpr float kPullFade = 0.35f;
constexpr float kSwitchFade = 0.1f;
constexpr float kReleaseFade = 0.15f;
}  // namespace

void WeaponBehavior::WindUpStep() {
    if (!throwing.fireOnRelease) return;
    InputControl* input = InputComponent.Get();
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!input) return;
    if (walker && walker->surroundings.hideWeapon) {
        CancelWeaponPull();
        throwing.doReleaseFire = false;
        return;
    }
    if (magazine.ammo < 1 || swing.meleeActive || (inv && inv->DisplayingGrenade()) ||
        (walker && walker->surroundings.holdingObject))
        return;

    const float now = Time::time();
    const bool quickThrow = inv && inv->OffhandThrowActive();
    const bool isGrenadeSlot = inv && inv->GrenadeSlot() == identity.weaponNumber;
    const bool wanted = (input->fireHold && !quickThrow) || (isGrenadeSlot && inv->PullGrenadeState());
    const bool timesAllow =
        now - cadence.shootStartTime > cadence.fireRate && now - throwing.releaseTimer > throwing.releaseTime;

    if (wanted && timesAllow) {
        if (throwing.fireHoldTimer < throwing.maxHoldTime) {
            throwing.fireHoldTimer += Time::deltaTime();
            throwing.fireHoldMult = throwing.fireHoldTimer / throwing.maxHoldTime;
        }
        if (!throwing.pullAnimState && !throwing.releaseAnimState) StartWindUp(quickThrow);
        // The grenade button let go: the quick throw stops winding from the next frame.
        if (quickThrow && isGrenadeSlot && !input->grenadeHold) inv->EndQuickThrowWindUp();
    } else if (throwing.fireOnReleaseState && now - throwing.pullTimer > throwing.pullTime &&
               now > cadence.startTime + cadence.readyTimeAmt) {
        Release();
    }

    if (!throwing.fireOnReleaseState && now - throwing.releaseTimer > throwing.releaseTime) {
        if (throwing.releaseAnimState) {
            if (!(magazine.doReload && Reloading())) {
                throwing.doReleaseFire = true;
                if (engine::AudioSource* fx = otherfx.Get()) fx->Stop();
            }
            throwing.releaseAnimState = false;
            if (quickThrow && isGrenadeSlot) {
                inv->ReportGrenadeThrown();
                engine::Log::Info("+++released");
                engine::Log::Info("ammo ", magazine.ammo);
            }
        }
    }
}

void WeaponBehavior::StartWindUp(bool quickThrow) {
    engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
    engine::Animation* cameraAnim = CameraAnimationComponent.Get();
    anim::Restart(weaponAnim, "Pull", throwing.PullAnimSpeed * (quickThrow ? kQuickThrowAnimSpeed : 1.0f),
                  kPullFade);
    if (throwing.doCamPullAnim1)
        anim::Restart(cameraAnim, "CameraMeleeSwingRight", throwing.CamPullAnim1speed, kPullFade);
    if (throwing.doCamPullAnim2) anim::Restart(cameraAnim, "CameraSwitch", throwing.CamPullAnim2speed, kSwitchFade);
    if (!sounds.pullSnd.empty()) {
        if (engine::AudioSource* fx = otherfx.Get()) {
            fx->volume = 1.0f;
            fx->clip = sounds.pullSnd;
            fx->Play();
        }
    }
    throwing.pullTimer = Time::time();
    throwing.pullAnimState = true;
    throwing.releaseAnimState = true;
    throwing.fireOnReleaseState = true;
    throwing.doReleaseFire = false;
}

void WeaponBehavior::Release() {
    throwing.pullAnimState = false;
    throwing.releaseTimer = Time::time();
    if (!(magazine.doReload && Reloading())) {
        engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
        engine::Animation* cameraAnim = CameraAnimationComponent.Get();
        anim::Restart(weaponAnim, "Fire", animSpeeds.fireAnimSpeed, kReleaseFade);
        if (throwing.doCamReleaseAnim1)
            anim::Restart(cameraAnim, "CameraMeleeSwingRight", throwing.CamReleaseAnim1speed, kPullFade);
        if (throwing.doCamReleaseAnim2)
            anim::Restart(cameraAnim, "CameraSwitch", throwing.CamReleaseAnim2speed, kSwitchFade);
    }
    throwing.fireOnReleaseState = false;
}

}  // namespace game

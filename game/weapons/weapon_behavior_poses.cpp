// WeaponBehavior, poses and roll: whether the weapon in hand is up and may fire (`canShoot`), lowered
// for sprinting or hidden (climbing, an empty thrown weapon), and the sprint pose clip on the weapon
// object that shows it. A weapon coming back up records `recoveryTime`, so that firing waits
// `recoveryTimeAmt` for the raise to finish. After all other motion the model is rolled about its
// muzzle: with the side sway, strafing and the step at the hip, back to neutral while aiming.
#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/core/time.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/horizontal_bob.h"
#include "game/player/input_control.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_behavior_anim.h"

namespace game {

namespace Time = engine::Time;
namespace anim = weapon_anim;

namespace {
// The sprint pose clip is cross-faded in and out over this long.
constexpr float kPoseFade = 0.35f;
// Climbing lowers the model out of view: guns a little, melee weapons (drawn from below) further.
constexpr float kClimbLowerGun = -0.4f;
constexpr float kClimbLowerMelee = -1.4f;

// Plays the sprint pose clip forward (lowering) or backward (raising) from where it stands. A clip
// that is not playing has left the object in the pose of its current time, so it resumes at full
// weight instead of fading in from the rest pose.
void PlayPose(engine::Animation* poses, const char* name, float speed) {
    engine::AnimationState* s = anim::Clip(poses, name);
    if (!s) return;
    s->time = speed > 0.0f ? std::max(s->time, 0.0f) : std::min(s->time, s->length());
    s->speed = speed;
    if (!s->enabled) {
        s->enabled = true;
        s->weight = 1.0f;
    }
    poses->CrossFade(name, kPoseFade);
}

// The clip was last played forward (lowering) and is still down, though no lowered pose of ours asked
// for it: the inventory draws a weapon lowered when locomotion reports sprinting, which it does before
// the body's first step, so the first weapon of a level would otherwise stay down.
bool LeftLowered(engine::Animation* poses, const char* name) {
    const engine::AnimationState* s = anim::Clip(poses, name);
    return s && s->speed > 0.0f && s->time > 0.0f;
}
}  // namespace

void WeaponBehavior::EnterLoweredPose(bool lowered) {
    if (lowered) {
        feel.sprintState = false;
        cadence.canShoot = false;
        return;
    }
    // Back up: firing waits for the raise from this moment.
    if (!feel.sprintState) {
        cadence.recoveryTime = Time::time();
        feel.sprintState = true;
    }
    cadence.canShoot = true;
}

void WeaponBehavior::PoseStep() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!walker) return;
    Ironsights* aim = IronsightsComponent.Get();
    const InputControl* input = InputComponent.Get();
    const bool fireHeld = input && input->fireHold;
    const bool reloading = Reloading();

    if (walker->surroundings.hideWeapon) {
        CancelWeaponPull();
        feel.hideAnimState = true;
        if (walker->surroundings.lowerGunForClimb) {
            if (aim) aim->climbMove = IsMelee() ? kClimbLowerMelee : kClimbLowerGun;
            cadence.canShoot = false;
            feel.sprintState = false;
        } else {
            EnterLoweredPose(false);
        }
    } else {
        if (feel.hideAnimState) {
            // Out of hiding the weapon is simply there, without its draw.
            engine::Animation* weaponAnim = WeaponAnimationComponent.Get();
            if (engine::AnimationState* ready = anim::Clip(weaponAnim, "Ready")) {
                weaponAnim->CrossFade("Ready", 0.001f);
                ready->time = ready->length();
            }
            feel.hideAnimState = false;
        }
        if (aim) aim->climbMove = 0.0f;

        const bool ready = (!walker->sprint.sprintActive && !walker->posture.prone) ||
                           (reloading && !walker->sprint.sprintReload) || walker->posture.crouched ||
                           (Zoomed() && !IsMelee()) || walker->sprint.cancelSprint ||
                           (!walker->ground.grounded && walker->airborne.jumping) ||
                           walker->airborne.fallingDistance > 0.75f || (fireHeld && !walker->posture.prone);
        if (ready) {
            EnterLoweredPose(false);
            magazine.sprintReloadState = false;
        } else {
            const bool driving =
                walker->sprint.forwardSprintOnly ? magazine.vertical != 0.0f : walker->airborne.moving;
            EnterLoweredPose(driving || (walker->posture.prone && magazine.horizontal != 0.0f));
        }
    }

    // The sprint pose clip follows the lowered pose while the player is on the move.
    engine::Animation* poses = AnimationComponent.Get();
    const char* clip = SprintPoseClip();
    const float speed = feel.PistolSprintAnim ? 4.0f : 2.0f;
    PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    const bool showLowered = walker->airborne.moving && !cadence.canShoot &&
                             !walker->surroundings.hideWeapon && !walker->posture.crouched && !reloading &&
                             !walker->sprint.cancelSprint;
    if (showLowered) {
        if (!feel.sprintAnimState) {
            feel.sprintAnimState = true;
            if (inv) inv->NoteSprintPoseChange(Time::time());
            PlayPose(poses, clip, speed);
        }
    } else if (feel.sprintAnimState || (LeftLowered(poses, clip) && !(inv && inv->Switching()))) {
        if (inv) inv->NoteSprintPoseChange(Time::time());
        PlayPose(poses, clip, -speed);
        feel.sprintAnimState = false;
    }
}

}  // namespace game

namespace game {

// ---------------------------------------------------------------------------------------------
// The roll, after every other motion of the frame (the clips of the model included).

void WeaponBehavior::WeaponRoll() {
    const float dt = Time::deltaTime();
    if (!feel.doWeaponRoll || Time::timeScale() <= 0.0f || dt <= 0.0f) return;
    engine::GameObject* meshObj = identity.weaponMesh.Get();
    engine::Transform* axis = muzzle.muzzleFlash ? muzzle.muzzleFlash.Get() : muzzle.shotOrigin.Get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!meshObj || !axis || !walker) return;
    engine::Transform* mesh = meshObj->transform();
    const float now = Time::time();
    const bool zoomed = Zoomed();
    const bool gun = !IsMelee() && !identity.unarmed;
    const FPSPlayer* vitals = FPSPlayerComponent.Get();
    const bool backstab = vitals && vitals->CanBackstab();

    if (walker->sprint.canRun)
        feel.rollBobAmt = feel.sprintRollBob;
    else if (zoomed && !Reloading() && gun)
        feel.rollBobAmt = feel.zoomRollBob;
    else
        feel.rollBobAmt = feel.walkRollBob;
    feel.rollSmoothSpeedAmt = IsMelee() && zoomed ? 0.2f : feel.rollSmoothSpeed;

    feel.weapRollAmt = 0.0f;
    if (now - cadence.shootStartTime > cadence.fireRate) {
        if (backstab)
            feel.weapRollAmt = feel.backstabRoll;
        else if (block.zoomIsBlock && zoomed)
            feel.weapRollAmt = feel.blockRoll;
    }
    feel.strafeSmoothed = engine::Math::Lerp(feel.strafeSmoothed, walker->speeds.inputX, 7.0f * dt);
    // How far the model must turn to reach its neutral roll; the roll is driven by it, so the model
    // settles where the return balances the lean terms.
    feel.rollNeutralAngle =
        engine::Math::DeltaAngle(mesh->localEulerAngles().z, feel.initialRollAngle + feel.weapRollAmt);

    const float f = 60.0f * dt;
    float target;
    if (!zoomed || block.zoomIsBlock) {
        const Ironsights* aim = IronsightsComponent.Get();
        const float side = aim ? aim->side : 0.0f;
        const HorizontalBob* bob =
            CameraControlComponent ? CameraControlComponent->GetComponent<HorizontalBob>() : nullptr;
        const float dampOrg = bob ? bob->dampOrg : 0.0f;
        target = f * (feel.rollNeutralAngle * feel.rollSmoothSpeedAmt + side * feel.rollSwayAmt -
                      feel.strafeSmoothed * feel.strafeRoll - 2.5f * dampOrg * feel.rollBobAmt);
    } else {
        target = f * feel.rollNeutralAngle * feel.rollSmoothSpeedAmt;
        mesh->SetLocalPosition(engine::Math::MoveTowards(mesh->localPosition(), meshLocalPos_, 0.05f * dt));
    }
    feel.rollRot = engine::Math::SmoothDampAngle(feel.rollRot, target, rollVel_, dt, dt);
    mesh->RotateAround(axis->position(), axis->forward(), feel.rollRot);
}

void WeaponBehavior::LateUpdate() {
    WeaponRoll();
}

}  // namespace game

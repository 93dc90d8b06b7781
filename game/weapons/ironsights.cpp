// Ironsights: the weapon's place in front of the camera, the field of view and the bob amounts (see
// ironsights.h).
//
// Every frame the weapon object's local position is eased toward a target built from the weapon's
// designer positions (hip, aiming, backstab, sprint) plus the offsets other parts write (switching,
// climbing, landing, sway) and the bob wave of the head bob. A weapon just drawn starts from where the
// inventory left it (its drop below the view) and rises from there.
#include "game/weapons/ironsights.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/horizontal_bob.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/player/vertical_bob.h"
#include "game/player/weapon_pivot.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Math::MoveTowards;
using engine::Math::SmoothDamp;

namespace {
// Sideways offsets (sprint shift, strafe lean) move this fast, per second.
constexpr float kOffsetRate = 16.0f;
// The recoil push-back eases with this smooth time.
constexpr float kPushBackSmooth = 0.25f;
// How long a shot pushes the weapon back.
constexpr float kKickTime = 0.1f;
// The bob offsets are scaled as if at this frame time, so that they do not depend on the frame rate.
constexpr float kBobScale = 0.12f;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void Ironsights::FindCompanions() {
    // Safe to run twice: player, weapon root and camera rig are filled in just when empty, so
    // assigned objects are kept, while the component references are looked up afresh. The order
    // matters, as the later searches start from the objects found first.
    if (!playerObj) playerObj = gameObject();
    CameraControlComponent = CameraControl::Find(*this);
    CameraControl* cam = CameraControlComponent.Get();
    if (cam && !weaponObj) weaponObj = cam->weaponObj;
    // The mouse look is searched for on the camera's parent, so this has to be known before the
    // next line.
    if (cam && !CameraObj && cam->transform()->parent()) CameraObj = cam->transform()->parent()->gameObject();
    if (engine::GameObject* rig = CameraObj.Get()) MouseLookComponent = rig->GetComponent<SmoothMouseLook>();
    if (engine::GameObject* root = weaponObj.Get())
        PlayerWeaponsComponent = root->GetComponent<PlayerWeapons>();
    if (engine::GameObject* player = playerObj.Get()) {
        FPSWalkerComponent = player->GetComponent<FPSRigidBodyWalker>();
        FPSPlayerComponent = player->GetComponent<FPSPlayer>();
        InputComponent = player->GetComponent<InputControl>();
    }
    if (cam) {
        VerticalBobComponent = cam->GetComponent<VerticalBob>();
        HorizontalBobComponent = cam->GetComponent<HorizontalBob>();
        mainCamera = cam->GetComponent<engine::Camera>();
    }
    // The pivot is reached through the player's vitals and stays unset without them.
    if (FPSPlayer* vitals = FPSPlayerComponent.Get()) WeaponPivotComponent = vitals->Pivot();
    if (engine::GameObject* weaponCam = WeapCameraObj.Get())
        weaponCamera = weaponCam->GetComponent<engine::Camera>();
}

// Adds an audio source of its own for the sight sounds, so that their volume and pitch do not
// disturb another source on the player. A spatial blend of 0 plays them without a position in the
// world.
void Ironsights::Awake() {
    FindCompanions();
    if (engine::GameObject* player = playerObj.Get()) {
        engine::AudioSource* source = player->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 0.0f;
        aSource = source;
    }
}

void Ironsights::Start() {
    // The camera rig of a prefab may wake after the player.
    if (!CameraControlComponent || !FPSWalkerComponent || !PlayerWeaponsComponent || !MouseLookComponent)
        FindCompanions();
    // Locomotion is needed for any movement of the weapon, since Update returns without it. The
    // other companions are tested where they are used.
    if (!FPSWalkerComponent || !CameraControlComponent)
        Log::Warning("Ironsights on \"", gameObject()->Path(),
                     "\" found no locomotion or no main camera; the weapon is not moved");
}

// ---------------------------------------------------------------------------------------------
// Helpers

float Ironsights::CameraHeight() const {
    // The height the camera is heading for: its posture height without the bob wave.
    return FPSWalkerComponent->posture.midPos;
}

// Decides who gets sight sounds, the zoomed idle sway and the zoomed bob; melee weapons and bare
// hands do not.
bool Ironsights::IsGun(const WeaponBehavior& w) const {
    return !w.IsMelee() && !w.IdentityFields().unarmed;
}

// Sets volume and pitch before each clip, with the pitch following the time scale so that slow
// motion slows the sound. An empty clip is skipped.
void Ironsights::PlaySight(const engine::AssetPath& clip) {
    engine::AudioSource* source = aSource.Get();
    if (!source || clip.empty()) return;
    source->volume = 1.0f;
    source->pitch = Time::timeScale();
    source->PlayOneShot(clip, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The frame

void Ironsights::EaseModel(float dt, float now) {
    // Moves the current position toward the `nextPos` values. Update calls this before they are
    // rebuilt, so the weapon follows the target and the damping times set in the previous frame.
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const SmoothMouseLook* look = MouseLookComponent.Get();
    // Just placed somewhere (a spawn, a teleport) and standing: no easing in from the old place.
    if (look && now - look->playerMovedTime < 0.1f && !walker.airborne.moving) {
        // The speeds are cleared along with the jump; a leftover speed would carry the weapon past
        // its place on the next eased frame.
        newPosX = nextPosX;
        newPosY = nextPosY;
        newPosZ = nextPosZ;
        zPosRec = zPosRecNext;
        velX_ = velY_ = velZ_ = velRec_ = 0.0f;
        return;
    }
    newPosX = SmoothDamp(newPosX, nextPosX, velX_, yDampSpeed, dt);
    newPosY = SmoothDamp(newPosY, nextPosY, velY_, yDampSpeed, dt);
    newPosZ = SmoothDamp(newPosZ, nextPosZ, velZ_, zDampSpeed, dt);
    // The push-back is smoothed apart from the position with a slower time of its own, and Update
    // adds the two together.
    zPosRec = SmoothDamp(zPosRec, zPosRecNext, velRec_, kPushBackSmooth, dt);
}

// Eases toward the `nextFov` chosen in the previous frame. The weapon camera takes the main
// camera's value from before this step, less `weaponCamFovDiff`.
void Ironsights::FieldOfView(float dt) {
    engine::Camera* cam = mainCamera.Get();
    if (!cam) return;
    newFov = SmoothDamp(cam->fieldOfView, nextFov, velFov_, FovSmoothSpeed, dt);
    if (engine::Camera* weaponCam = weaponCamera.Get())
        weaponCam->fieldOfView = cam->fieldOfView - weaponCamFovDiff;
    cam->fieldOfView = newFov;
}

// For 0.1 seconds after a shot the target is the kick for the current aim. After that it is the
// weapon's pull-back, scaled by how far a held throw or shot has been wound up.
void Ironsights::PushBack(float now) {
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    if (now - w.CadenceFields().shootStartTime < kKickTime)
        zPosRecNext = zoomed ? w.RecoilFields().kickBackAmtZoom : w.RecoilFields().kickBackAmtUnzoom;
    else
        zPosRecNext = w.FeelFields().pullBackAmt * w.ThrowFields().fireHoldMult;
}

// Fills in the pose values for a player who is not moving. HipTarget and AimViewStep turn them
// into a target position later in the same frame.
void Ironsights::StandingStep(float now) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    nextFov = defaultFov;
    horizontalGunPosAmt = w.FeelFields().weaponUnzoomXPosition;
    // The sprint shift is worn down here at 0.25 per second, far slower than the 16 per second
    // used while moving, and stops at 0.
    if (weaponSprintXPositionAmt > 0.0f)
        weaponSprintXPositionAmt = std::max(0.0f, weaponSprintXPositionAmt - 0.25f * Time::deltaTime());
    sprintBob = 96.0f;
    if (reloading) {
        // Reloading is tested first, so the weapon stays unlowered for the reload even when
        // crouched.
        bobMove = sideMove = 0.0f;
    } else if ((walker.posture.crouched || CameraHeight() < 0.85f * walker.posture.standingCamHeight) &&
               !zoomed) {
        // The height test also catches the way down or up: the weapon stays lowered while the
        // camera is below 85 percent of standing height, whatever the posture flag says.
        bobMove = -0.005f;
        sideMove = -0.0125f;
    } else {
        bobMove = sideMove = 0.0f;
    }
    // `k` is the base amplitude for the state and `a` the weapon's own factor; their product is
    // the furthest the idle sway reaches.
    float k = 0.0012f, a = w.FeelFields().idleSwayAmt;
    if (zoomed && IsGun(w)) {
        k = 0.0005f;
        a = w.FeelFields().zoomIdleSwayAmt;
    } else if (walker.surroundings.swimming) {
        k = 0.003f;
        a = w.FeelFields().swimIdleSwayAmt;
    }
    // The two waves run at different rates, about 5.0 and 4.2 seconds for one cycle, so the weapon
    // drifts along a changing curve instead of a straight line.
    idleX = std::sin(1.25f * now) * k * a;
    idleY = std::sin(1.5f * now) * k * a;
}

// The counterpart of StandingStep for a moving player. It first decides whether the sprint pose
// applies, then sets offsets, bob strength and field of view for that pose or for walking.
void Ironsights::MovingStep(float dt) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    idleX = idleY = 0.0f;
    const bool standing = CameraHeight() >= walker.posture.standingCamHeight;
    // Two ways lead to the sprint pose: an upright sprint, or crawling and not yet having risen
    // from prone while not reloading. Aiming, jumping or a fall of 0.75 or more rules out both.
    const bool sprintPose = ((walker.sprint.sprintActive && !walker.posture.crouched &&
                              !walker.sprint.cancelSprint && standing && walker.posture.proneRisen) ||
                             (!reloading && !walker.posture.proneRisen && !walker.posture.crouched &&
                              (walker.posture.prone || walker.sprint.sprintActive))) &&
                            walker.airborne.fallingDistance < 0.75f && !zoomed && !walker.airborne.jumping;
    const float step = kOffsetRate * dt;
    if (sprintPose) {
        sprintBob = 128.0f;
        // The pose is interrupted here, by a cancelled sprint, a fall, or a reload that the
        // locomotion does not allow while sprinting. The weapon drops back to a plain lowered
        // place with the normal view.
        if (walker.sprint.cancelSprint || (reloading && !walker.sprint.sprintReload) ||
            walker.airborne.falling || walker.airborne.jumping) {
            nextFov = defaultFov;
            gunRunSide = gunRunUp = 1.0f;
            bobMove = -0.01f;
            if (!walker.posture.prone) switchMove = 0.0f;
        } else {
            // The wider view needs real sprinting: not prone, and with forward or backward input
            // unless sprinting in other directions is allowed.
            nextFov =
                !walker.posture.prone && (walker.speeds.inputY != 0.0f || !walker.sprint.forwardSprintOnly)
                    ? sprintFov
                    : defaultFov;
            if (reloading) {
                // A reload during a sprint brings the weapon back to the middle with plain bob,
                // and its sideways shift runs out instead of being cut off.
                gunRunSide = gunRunUp = 1.0f;
                sprintBob = 216.0f;
                bobMove = sideMove = 0.0f;
                weaponSprintXPositionAmt = MoveTowards(weaponSprintXPositionAmt, 0.0f, step);
            } else {
                weaponSprintXPositionAmt =
                    MoveTowards(weaponSprintXPositionAmt, w.FeelFields().weaponSprintXPosition, step);
                gunRunSide = 2.0f;
                // Lets the vertical bob grow as the sprint goes on: from 1 to 1.4 at 0.25 per
                // second takes 1.6 seconds. The last step may overshoot 1.4 slightly.
                if (gunRunUp < 1.4f) gunRunUp += 0.25f * dt;
                bobMove = gunup + w.FeelFields().weaponSprintYPosition;
                sideMove = 0.0f;
            }
            // The shift is added to the hip position, so a partly finished move is already visible
            // in this frame's target.
            horizontalGunPosAmt = weaponSprintXPositionAmt + w.FeelFields().weaponUnzoomXPosition;
        }
        return;
    }
    // Outside the sprint pose the shift runs back at the same rate it was built up, so the weapon
    // slides to the hip and does not snap.
    weaponSprintXPositionAmt = MoveTowards(weaponSprintXPositionAmt, 0.0f, step);
    gunRunSide = gunRunUp = 1.0f;
    horizontalGunPosAmt = weaponSprintXPositionAmt + w.FeelFields().weaponUnzoomXPosition;
    nextFov = defaultFov;
    if (reloading) {
        bobMove = sideMove = 0.0f;
        sprintBob = 216.0f;
    } else if (zoomed && IsGun(w)) {
        // `sprintBob` is a divisor, so this lower value makes the bob stronger than the 216 used
        // at the hip, before the weapon's own amounts are applied.
        sprintBob = 96.0f;
        bobMove = 0.0f;
    } else {
        sprintBob = 216.0f;
        if (walker.posture.crouched || CameraHeight() < 0.85f * walker.posture.standingCamHeight) {
            bobMove = -0.01f;
            sideMove = -0.0125f;
        } else {
            bobMove = -0.008f;
            sideMove = 0.0f;
        }
    }
}

// Turns `sprintBob` into the divisors that the target positions use. It has to run after
// StandingStep or MovingStep, which set `sprintBob`, and before the view steps.
void Ironsights::BobShares() {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const HorizontalBob* hb = HorizontalBobComponent.Get();
    bobDir = hb && hb->waveslice != 0.0f ? 1.0f : -1.0f;
    const float divX = walker.sprint.canRun ? w.FeelFields().sprintBobAmountX : w.FeelFields().walkBobAmountX;
    const float divY = walker.sprint.canRun ? w.FeelFields().sprintBobAmountY : w.FeelFields().walkBobAmountY;
    // The bob is later divided by this, so the weapon's amount ends up as a factor: 216 / 2 = 108
    // gives twice the movement of 216 / 1. An amount of 0 makes the divisor infinite and the bob
    // 0.
    sprintBobAmtX = sprintBob / divX;
    sprintBobAmtY = sprintBob / divY;
    // Crawling enlarges the bob, once the camera is down at crouching height and the player moves.
    // HipTarget applies these factors; the sighted position does not use them.
    if (walker.posture.allowProne && CameraHeight() <= walker.posture.crouchingCamHeight &&
        walker.posture.prone && walker.airborne.moving) {
        proneSwayX = w.FeelFields().PistolSprintAnim ? 1.5f : 3.5f;
        proneSwayY = w.FeelFields().PistolSprintAnim ? 2.5f : 4.5f;
    } else {
        proneSwayX = proneSwayY = 1.0f;
    }
}

void Ironsights::HolderPitch(float dt) {
    // Only a weapon root with a holder of its own pitches about a pivot; a root hung straight under
    // the camera has none.
    engine::Transform* pivotPoint = pivot.Get();
    engine::GameObject* root = weaponObj.Get();
    engine::Transform* holder = root ? root->transform()->parent() : nullptr;
    if (!pivotPoint || !holder) return;
    const float pitch = holder->localEulerAngles().x;
    // Turns an angle of 0 to 360 into the signed turn that would level the holder: a pitch of 10
    // gives -10, and 350 gives 10.
    rotateAmtNeutral = pitch < 180.0f ? -pitch : 360.0f - pitch;
    // Turning about a distant pivot also moves the holder, so its position is led slowly back to
    // the origin; otherwise the displacement would add up.
    holder->SetLocalPosition(
        engine::Math::MoveTowards(holder->localPosition(), engine::Vector3(0.0f), 0.005f * dt));
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    const WeaponPivot* wp = WeaponPivotComponent.Get();
    // While zoomed the mouse offset has no effect on the pitch, unless the pivot has free aiming
    // during zoom switched on.
    pivotBobAmt = zoomed && !(wp && wp->deadzoneZooming) ? 0.0f : w.FeelFields().pivotBob;
    const float offset = wp ? wp->mouseOffsetTarg.x : 0.0f;
    // The target takes back a fifth of the pitch: at 10 degrees and no mouse offset it is -2. The
    // smooth time is the frame time itself, so it is followed closely.
    pivotAmt = engine::Math::SmoothDampAngle(pivotAmt, 0.2f * rotateAmtNeutral - offset * pivotBobAmt,
                                             velPivot_, dt, dt);
    holder->RotateAround(pivotPoint->position(), holder->right(), pivotAmt);
}

void Ironsights::JumpStep(float now) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    if (walker.airborne.jumping || walker.airborne.fallingDistance > 1.25f) {
        // Zoomed, the weapon just dips a little. At the hip it lifts by 0.015 for the first 0.175
        // seconds in the air and then sinks to -0.025.
        if (zoomed)
            jumpmove = -0.01f;
        else
            jumpmove = now - walker.airborne.airTime < 0.175f ? 0.015f : -0.025f;
    } else {
        jumpmove = 0.0f;
    }
}

// Decides between AimViewStep and HipViewStep. A false result without player vitals is what lets
// AimViewStep use them without a check.
bool Ironsights::AimViewAllowed(float now) const {
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const FPSPlayer* vitals = FPSPlayerComponent.Get();
    const PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    if (!vitals) return false;
    // A possible backstab raises the weapon without the aim being held, but not during an attack.
    const bool wanted = vitals->Zoomed() || (vitals->CanBackstab() && !w.CadenceFields().shooting);
    // `gunAnimTime` has to be set for this frame beforehand: while the weapon is still turned away
    // in its sprint pose it cannot come up to the eye.
    if (!wanted || vitals->HitPoints() <= 1.0f || reloading || gunAnimTime >= WeaponBehavior::kRaisedPose)
        return false;
    // A weapon just drawn must first be ready, and slot 0 does not get the aiming view at all.
    if (inv && (now <= inv->SwitchTime() + w.CadenceFields().readyTime || inv->CurrentSlot() == 0))
        return false;
    // Covers the closing part of a reload, which can outlast the `reloading` flag tested above.
    if (now <= w.MagazineFields().reloadLastStartTime + w.MagazineFields().reloadLastTime) return false;
    // A block right after a swing waits for the swing to end.
    if (w.BlockFields().zoomIsBlock && !vitals->CanBackstab() && !w.FeelFields().shootFromBlock &&
        now - w.CadenceFields().shootStartTime <= w.CadenceFields().fireRate)
        return false;
    return true;
}

// Eases the strengths toward the row so that a change of stance does not jerk the view: shifts
// move 0.5 per second, angles 0.75. The speed is taken over at once, and ApplyBob uses the result.
void Ironsights::BobToward(const BobRow& row, float dt, bool swimming) {
    HBamt = MoveTowards(HBamt, row.horizontal, 0.5f * dt);
    GBamt = MoveTowards(GBamt, row.vertical, 0.5f * dt);
    HPamt = MoveTowards(HPamt, row.pitch, 0.75f * dt);
    HRamt = MoveTowards(HRamt, row.roll, 0.75f * dt);
    HYamt = MoveTowards(HYamt, row.yaw, 0.75f * dt);
    bobSpeed_ = swimming ? row.speed * 0.5f : row.speed;
}

// Fades the bob out faster than BobToward changes it, for a player in the air. `bobSpeed_` keeps
// its value, so the wave runs on while its size shrinks.
void Ironsights::BobTowardZero(float dt) {
    HBamt = MoveTowards(HBamt, 0.0f, dt);
    GBamt = MoveTowards(GBamt, 0.0f, dt);
    HPamt = MoveTowards(HPamt, 0.0f, 2.0f * dt);
    HRamt = MoveTowards(HRamt, 0.0f, 2.0f * dt);
    HYamt = MoveTowards(HYamt, 0.0f, 2.0f * dt);
}

// Adds up the offsets for the unsighted weapon. It serves the hip view and free aiming alike, and
// callers may still change `nextPosZ` afterwards.
void Ironsights::HipTarget(float dt, float hbChange, float vbChange) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    // `hbChange` is a movement per frame, so dividing by `dt` keeps the bob the same at other
    // frame rates: at 0.02 seconds the factor is 6, and at 0.04 it is 3 for a change twice as
    // large.
    nextPosX = strafeSideAmt * walker.speeds.inputX * 0.1f + side + idleX + gunPosSide + sideMove +
               horizontalGunPosAmt + walker.lean.leanAmt / 60.0f +
               bobDir * gunRunSide * (kBobScale / dt) * (hbChange / sprintBobAmtX) * proneSwayX;
    nextPosY = raise + idleY + bobMove + climbMove + switchMove + jumpAmt + jumpmove + gunPosUp +
               w.FeelFields().weaponUnzoomYPosition +
               bobDir * gunRunUp * (kBobScale / dt) * (vbChange / sprintBobAmtY) * proneSwayY;
    // No bob in depth here; HipViewStep adds or replaces that part.
    nextPosZ = w.FeelFields().weaponUnzoomZPosition + gunPosBack;
}

// Sets target, view and damping for the raised weapon. Call it just when AimViewAllowed has
// returned true, as it uses the vitals unchecked.
void Ironsights::AimViewStep(float dt) {
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const FPSPlayer& vitals = *FPSPlayerComponent;
    const HorizontalBob* hb = HorizontalBobComponent.Get();
    const VerticalBob* vb = VerticalBobComponent.Get();
    const float hbChange = hb ? hb->translateChange : 0.0f;
    const float vbChange = vb ? vb->translateChange : 0.0f;
    const float step = kOffsetRate * dt;
    // In free aiming the weapon stays at its hip place and the view alone narrows, with a field of
    // view of its own.
    if (dzAiming) {
        strafeSideAmt = MoveTowards(strafeSideAmt, reloading ? 0.0f : w.FeelFields().strafeSideUnzoom, step);
        HipTarget(dt, hbChange, vbChange);
        nextFov = w.FeelFields().zoomFOVDz;
    } else {
        strafeSideAmt = MoveTowards(strafeSideAmt, reloading ? 0.0f : w.FeelFields().strafeSideZoom, step);
        // The backstab pose uses the same path as the sights, with its own three coordinates.
        const bool backstab = vitals.CanBackstab();
        const float bX =
            backstab ? w.FeelFields().weaponBackstabXPosition : w.FeelFields().weaponZoomXPosition;
        const float bY =
            backstab ? w.FeelFields().weaponBackstabYPosition : w.FeelFields().weaponZoomYPosition;
        const float bZ =
            backstab ? w.FeelFields().weaponBackstabZPosition : w.FeelFields().weaponZoomZPosition;
        // The sway is cut to two thirds so that the sights stay near the middle, and the crouch
        // shift and prone factors of HipTarget are left out.
        nextPosX = bX + side / 1.5f + idleX + gunPosSide + strafeSideAmt * walker.speeds.inputX * 0.1f +
                   bobDir * gunRunSide * (kBobScale / dt) * (hbChange / sprintBobAmtX);
        nextPosY = bY + raise / 1.5f + idleY + gunPosUp + switchMove + bobMove + climbMove + jumpAmt +
                   jumpmove + bobDir * gunRunUp * (kBobScale / dt) * (vbChange / sprintBobAmtY);
        nextPosZ = bZ + gunPosBack;
        nextFov = w.FeelFields().zoomFOV;
        // `zoomSfxState` is true while the weapon is down, so the sound plays once when it comes
        // up. HipViewStep sets it again after the lowering sound.
        if (zoomSfxState && IsGun(w)) {
            PlaySight(sightsUpSnd);
            zoomSfxState = false;
        }
    }
    // These times take effect in the next frame's EaseModel and FieldOfView. They are shorter than
    // most of the hip values, so aiming comes up faster than it goes down.
    FovSmoothSpeed = 0.09f;
    yDampSpeed = 0.09f;
    zDampSpeed = 0.15f;
    // A raised backstab weapon is not aiming, so the player is neither slowed nor given the zoomed
    // bob.
    if (!vitals.CanBackstab()) {
        if (FPSRigidBodyWalker* walk = FPSWalkerComponent.Get()) walk->SetAimSlowdown(true);
        // Blocking uses the zoom control but keeps the normal mouse sensitivity, since the view is
        // not magnified to aim.
        if (SmoothMouseLook* look = MouseLookComponent.Get(); look && !w.BlockFields().zoomIsBlock)
            look->ScaleSensitivity(w.FeelFields().zoomSensitivity);
        BobToward({ZoomHorizontalBobAmount, ZoomVerticalBobAmount, ZoomBobPitchAmount, ZoomBobRollAmount,
                   ZoomBobYawAmount, ZoomBobSpeed},
                  dt, walker.surroundings.swimming);
    }
}

// Sets the target for the lowered weapon, undoes what aiming changed in locomotion and mouse look,
// and picks the head bob for the current stance.
void Ironsights::HipViewStep(float dt) {
    FPSRigidBodyWalker& walker = *FPSWalkerComponent;
    const WeaponBehavior& w = *WeaponBehaviorComponent;
    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    const PlayerWeapons* inv = PlayerWeaponsComponent.Get();
    const HorizontalBob* hb = HorizontalBobComponent.Get();
    const VerticalBob* vb = VerticalBobComponent.Get();
    const float hbChange = hb ? hb->translateChange : 0.0f;
    const float vbChange = vb ? vb->translateChange : 0.0f;
    FovSmoothSpeed = 0.18f;
    // A weapon being switched rises a little more slowly than other movements at the hip.
    yDampSpeed = inv && inv->Switching() ? 0.2f : 0.18f;
    zDampSpeed = 0.1f;
    HipTarget(dt, hbChange, vbChange);
    if (!walker.posture.prone)
        nextPosZ += w.FeelFields().zBobWalk * (kBobScale / dt) * hbChange * bobDir * 0.003f;
    // Undone in each hip frame rather than on a change of state, so the slowdown cannot outlast
    // the aim, however it ended.
    walker.SetAimSlowdown(false);
    if (!zoomSfxState && IsGun(w)) {
        PlaySight(sightsDownSnd);
        zoomSfxState = true;
    }
    if (SmoothMouseLook* look = MouseLookComponent.Get()) look->ScaleSensitivity(1.0f);

    const InputControl* input = InputComponent.Get();
    const bool fireHeld = input && input->fireHold;
    const bool standing = CameraHeight() >= walker.posture.standingCamHeight;
    const float forward = walker.speeds.inputY;
    // When sprinting is limited to forward, strafing is accepted if the forward input is at least
    // 0.75 in size: 0.8 with a strafe counts, 0.5 with a strafe does not.
    const bool driving = walker.sprint.forwardSprintOnly ? forward != 0.0f && (walker.speeds.inputX == 0.0f ||
                                                                               std::fabs(forward) >= 0.75f)
                                                         : walker.airborne.moving;
    const float step = kOffsetRate * dt;
    // Stricter than the pose test in MovingStep: holding fire already ends the sprint bob and the
    // sprint depth.
    if (walker.sprint.sprintActive && driving && !walker.sprint.cancelSprint && !walker.posture.crouched &&
        !walker.posture.prone && standing && !zoomed && !fireHeld) {
        strafeSideAmt = MoveTowards(strafeSideAmt, reloading ? 0.0f : w.FeelFields().strafeSideSprint, step);
        if (walker.ground.grounded)
            BobToward({SprintHorizontalBobAmount, SprintVerticalBobAmount, SprintBobPitchAmount,
                       SprintBobRollAmount, SprintBobYawAmount, SprintBobSpeed},
                      dt, false);
        else
            BobTowardZero(dt);
        // Needed for the airborne case, as BobTowardZero leaves the speed alone; a jump out of a
        // sprint thus keeps the sprint's rhythm.
        bobSpeed_ = SprintBobSpeed;
        // Replaces the depth computed above, including the walking bob just added to it. During a
        // reload that earlier depth stays.
        if (!reloading)
            nextPosZ = w.FeelFields().weaponSprintZPosition + gunPosBack +
                       w.FeelFields().zBobSprint * (kBobScale / dt) * hbChange * bobDir * 0.003f;
        return;
    }
    strafeSideAmt = MoveTowards(strafeSideAmt, reloading ? 0.0f : w.FeelFields().strafeSideUnzoom, step);
    // The order decides: being airborne outranks the stance, and crouching outranks standing. A
    // player still rising, who is neither crouched nor prone nor at full height, matches no branch
    // and keeps the last strengths.
    if (!walker.ground.grounded) {
        BobTowardZero(dt);
    } else if (walker.posture.crouched) {
        BobToward({CrouchHorizontalBobAmount, CrouchVerticalBobAmount, CrouchBobPitchAmount,
                   CrouchBobRollAmount, CrouchBobYawAmount, CrouchBobSpeed},
                  dt, false);
    } else if (standing && !walker.posture.prone) {
        // Swimming doubles the roll and, through BobToward, halves the speed, which gives a slow
        // rocking.
        const float roll = walker.surroundings.swimming ? 2.0f * WalkBobRollAmount : WalkBobRollAmount;
        BobToward({WalkHorizontalBobAmount, WalkVerticalBobAmount, WalkBobPitchAmount, roll, WalkBobYawAmount,
                   WalkBobSpeed},
                  dt, walker.surroundings.swimming);
    } else if (walker.posture.prone) {
        BobToward({ProneHorizontalBobAmount, ProneVerticalBobAmount, ProneBobPitchAmount, ProneBobRollAmount,
                   ProneBobYawAmount, ProneBobSpeed},
                  dt, false);
    }
}

// Scales the strengths by the frame time, so that 0.02 seconds gives a factor of 2. The sideways
// bob gets half the speed of the vertical one. Note the order of the angles: roll, yaw, pitch.
void Ironsights::ApplyBob(float dt, float speed) {
    const float perFrame = 100.0f * dt;
    if (VerticalBob* vb = VerticalBobComponent.Get())
        vb->SetStride(speed, perFrame * GBamt, perFrame * HRamt, perFrame * HYamt, perFrame * HPamt);
    if (HorizontalBob* hb = HorizontalBobComponent.Get()) hb->SetStride(speed * 0.5f, perFrame * HBamt);
}

// Runs even with no weapon, so the pivot receives an empty description and does not hold on to the
// last weapon's values. `dzAiming` is read back afterwards, so the steps that follow use the
// pivot's answer for this weapon.
void Ironsights::HandWeaponToPivot(const WeaponBehavior* w) {
    WeaponPivot* wp = WeaponPivotComponent.Get();
    if (!wp) return;
    FreeAimWeapon weapon;
    if (w) {
        weapon.inHand = true;
        weapon.window = {w->FeelFields().horizontalDZ, w->FeelFields().verticalDZUpper,
                         w->FeelFields().verticalDZLower};
        weapon.zoomFOV = w->FeelFields().zoomFOV;
        weapon.zoomIsBlock = w->BlockFields().zoomIsBlock;
        weapon.recoveryTime = w->CadenceFields().recoveryTime;
        weapon.recoveryTimeAmt = w->CadenceFields().recoveryTimeAmt;
    }
    wp->SetWeapon(weapon);
    dzAiming = wp->dzAiming;
}

// Eases and places the model first and then builds the next target, so offsets worked out here
// show one frame later. Later steps read what earlier ones wrote, so the order must be kept.
void Ironsights::Update() {
    const float dt = Time::deltaTime();
    // Several steps divide by `dt`, so a paused or zero-length frame has to end here.
    if (Time::timeScale() <= 0.0f || dt <= 0.0f) return;
    WeaponBehavior* w = WeaponBehaviorComponent.Get();
    engine::Transform* model = gun.Get();
    HandWeaponToPivot(model ? w : nullptr);
    if (!w || !model || !FPSWalkerComponent || !FPSPlayerComponent) return;
    const float now = Time::time();
    const FPSRigidBodyWalker& walker = *FPSWalkerComponent;

    if (model != trackedGun_.Get()) {
        // A weapon just drawn rises from where the inventory put it, below its place.
        trackedGun_ = model;
        const engine::Vector3 p = model->localPosition();
        newPosX = p.x;
        newPosY = p.y;
        // The push-back is added again when the model is placed, so it is taken off here: at a
        // depth of 0.1 and a push-back of 0.02, 0.08 is stored and the model stays at 0.1.
        newPosZ = p.z - zPosRec;
        velX_ = velY_ = velZ_ = 0.0f;
    }

    EaseModel(dt, now);
    FieldOfView(dt);
    PushBack(now);
    if (!walker.airborne.moving)
        StandingStep(now);
    else
        MovingStep(dt);
    BobShares();
    model->SetLocalPosition(engine::Vector3(newPosX, newPosY, newPosZ + zPosRec));
    HolderPitch(dt);
    JumpStep(now);

    // Has to precede AimViewAllowed, which compares it with the raised pose.
    gunAnimTime = engine::Math::Clamp01(w->SprintPoseTime());

    aimView_ = AimViewAllowed(now);
    if (aimView_)
        AimViewStep(dt);
    else
        HipViewStep(dt);
    ApplyBob(dt, bobSpeed_);
}

// Gives the press length that separates a tap from a hold: 0 makes each press a hold, 999 makes it
// a toggle, and the mixed mode uses 0.4 seconds, so 0.3 toggles and 0.5 holds.
float Ironsights::ZoomDelay() const {
    // A tap shorter than this toggles the aim in the mixed mode; a longer press aims while it lasts.
    constexpr float kTapTime = 0.4f;
    // Longer than any press: every press toggles.
    constexpr float kNeverEnds = 999.0f;
    switch (zoomMode) {
        case zoomType::hold:
            return 0.0f;
        case zoomType::toggle:
            return kNeverEnds;
        case zoomType::both:
            break;
    }
    return kTapTime;
}

}  // namespace game

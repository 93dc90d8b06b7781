// Ironsights: aiming and the weapon's motion in front of the camera, on the player object. Every
// frame it turns the player's aim state and posture into a field of view, a target position of the
// weapon in hand, the bob amounts of the head bob and the look sensitivity, and eases the weapon
// toward that target: lowered and shifted while sprinting, lifted while aiming down the sights,
// pushed back by each shot, dropped while switching and jumping. The player's aim logic reads its aim
// control style and whether the weapon in hand is reloading; the camera and the head bob read its roll
// and idle-bob amounts and write its landing dip; the gun sway writes `side` and `raise`.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "game/common/player_view.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace game {

class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class HorizontalBob;
class InputControl;
class PlayerWeapons;
class SmoothMouseLook;
class VerticalBob;
class WeaponBehavior;
class WeaponPivot;

// How the aim control works: held, toggled by each press, or a short tap toggles and a long hold
// ends on release.
enum class zoomType { hold, toggle, both };

class Ironsights : public engine::Behaviour, public AimFeel {
    CS_TYPE(Ironsights)
public:
    // ---- Links. The player, weapon root, camera rig and weapon camera are designer links; the
    // player defaults to this object, the rest to what the main camera's CameraControl names.
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<engine::GameObject> CameraObj;
    engine::Ref<engine::GameObject> WeapCameraObj;
    // The weapon in hand, pointed at by the inventory on every change.
    engine::Ref<engine::Transform> gun;
    engine::Ref<engine::GameObject> gunObj;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    // Point about which the weapon's holder pitches (designer; without it the holder is left alone).
    engine::Ref<engine::Transform> pivot;
    engine::Ref<engine::AudioSource> aSource;

    // ---- Field of view.
    float defaultFov = 75.0f;
    float sprintFov = 85.0f;
    float weaponCamFovDiff = 20.0f;
    float nextFov = 75.0f;
    float newFov = 75.0f;
    float FovSmoothSpeed = 0.15f;
    zoomType zoomMode = zoomType::both;
    float zoomSensitivity = 0.5f;
    engine::AssetPath sightsUpSnd, sightsDownSnd;
    // The next zoom-in sound is due.
    bool zoomSfxState = true;
    // The weapon in hand is reloading (owned by the reload work).
    bool reloading = false;
    // Free aiming is on (set by the weapon pivot).
    bool dzAiming = false;

    // ---- Weapon position: target and eased current, the push-back along the view axis (recoil or
    // a throw's wind-up), and the smooth times (rewritten every frame).
    float nextPosX = 0.0f, nextPosY = 0.0f, nextPosZ = 0.0f;
    float newPosX = 0.0f, newPosY = 0.0f, newPosZ = 0.0f;
    float zPosRecNext = 0.0f;
    float zPosRec = 0.0f;
    float yDampSpeed = 0.0f;
    float zDampSpeed = 0.0f;
    float horizontalGunPosAmt = -0.02f;
    float weaponSprintXPositionAmt = 0.0f;
    // Divisor base of the bob offsets (96, 128 or 216 by state) and the weapon's share of it.
    float sprintBob = 0.0f;
    float sprintBobAmtX = 1.0f;
    float sprintBobAmtY = 1.0f;
    float gunRunSide = 1.0f;
    float gunRunUp = 1.0f;
    float gunup = 0.015f;
    // Stance offsets (negative is lower, left).
    float bobMove = 0.0f;
    float sideMove = 0.0f;
    // Sign of the sideways bob wave.
    float bobDir = 1.0f;
    // Vertical offsets while switching (written by the inventory), climbing and jumping.
    float switchMove = 0.0f;
    float climbMove = 0.0f;
    float jumpmove = 0.0f;
    // The landing dip, written by the camera.
    float jumpAmt = 0.0f;
    // Lag of the weapon behind the view's turning, written by the gun sway; `side` also rolls the view.
    float side = 0.0f;
    float raise = 0.0f;
    // Fixed offsets of the weapon model (designer).
    float gunPosSide = 0.0f;
    float gunPosUp = 0.0f;
    float gunPosBack = 0.0f;
    float idleX = 0.0f;
    float idleY = 0.0f;
    float strafeSideAmt = 0.0f;
    float proneSwayX = 1.0f;
    float proneSwayY = 1.0f;
    // Current bob amounts: two position amounts, pitch, roll, yaw.
    float HBamt = 0.075f;
    float GBamt = 0.075f;
    float HPamt = 0.1f;
    float HRamt = 0.125f;
    float HYamt = 0.125f;
    // The holder's pitch, its bob factor and its return angle.
    float pivotAmt = 0.0f;
    float pivotBobAmt = 0.0f;
    float rotateAmtNeutral = 0.0f;
    // How far the weapon's sprint pose animation is through (0 raised, 1 lowered).
    float gunAnimTime = 0.0f;

    // ---- Bob tables by stance (designer).
    float WalkHorizontalBobAmount = 0.05f, WalkVerticalBobAmount = 0.11f, WalkBobPitchAmount = 0.0175f,
          WalkBobRollAmount = 0.01f, WalkBobYawAmount = 0.01f, WalkBobSpeed = 12.0f;
    float CrouchHorizontalBobAmount = 0.075f, CrouchVerticalBobAmount = 0.11f, CrouchBobPitchAmount = 0.025f,
          CrouchBobRollAmount = 0.055f, CrouchBobYawAmount = 0.055f, CrouchBobSpeed = 8.0f;
    float ProneHorizontalBobAmount = 0.25f, ProneVerticalBobAmount = 0.075f, ProneBobPitchAmount = 0.04f,
          ProneBobRollAmount = 0.03f, ProneBobYawAmount = 0.1f, ProneBobSpeed = 8.0f;
    float ZoomHorizontalBobAmount = 0.016f, ZoomVerticalBobAmount = 0.0075f, ZoomBobPitchAmount = 0.001f,
          ZoomBobRollAmount = 0.008f, ZoomBobYawAmount = 0.008f, ZoomBobSpeed = 8.0f;
    float SprintHorizontalBobAmount = 0.135f, SprintVerticalBobAmount = 0.16f, SprintBobPitchAmount = 0.12f,
          SprintBobRollAmount = 0.075f, SprintBobYawAmount = 0.075f, SprintBobSpeed = 19.0f;

    // ---- Read by the camera control and the view bob.
    // View roll of the camera: how fast it returns upright (in and out of water), how far strafing
    // walking or sprinting rolls it, and how far turning rolls it (normally, in bullet time, swimming).
    float rollReturnSpeed = 4.0f;
    float rollReturnSpeedSwim = 2.0f;
    float walkStrafeRoll = 1.0f;
    float sprintStrafeRoll = 2.0f;
    float lookRoll = 1.0f;
    float btLookRoll = 1.0f;
    float swimLookRoll = 1.0f;
    // Strength of the idle breathing bob, on land and swimming.
    float idleBobAmt = 1.0f;
    float swimBobAmt = 1.0f;

    // Companions found at creation.
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControl> InputComponent;
    engine::Ref<VerticalBob> VerticalBobComponent;
    engine::Ref<HorizontalBob> HorizontalBobComponent;
    engine::Ref<WeaponPivot> WeaponPivotComponent;
    engine::Ref<CameraControl> CameraControlComponent;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> weaponCamera;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // The view feel the camera and the head bob follow.
    Roll ViewRoll() const override {
        return Roll{rollReturnSpeed, rollReturnSpeedSwim, btLookRoll, sprintStrafeRoll,
                    walkStrafeRoll,  swimLookRoll,        lookRoll};
    }
    float Side() const override { return side; }
    void SetJumpAmount(float amount) override { jumpAmt = amount; }
    float SwimBobAmount() const override { return swimBobAmt; }
    float IdleBobAmount() const override { return idleBobAmt; }
    float ZoomDelay() const override;
    bool ReloadingWeapon() const override { return reloading; }

    // Whether the aim view (sights up) is shown this frame.
    bool aimView() const { return aimView_; }

private:
    void FindCompanions();
    void EaseModel(float dt, float now);
    void FieldOfView(float dt);
    // Tells free aim which weapon is in hand (none: null) and reads back whether it is active.
    void HandWeaponToPivot(const WeaponBehavior* w);
    void PushBack(float now);
    void StandingStep(float now);
    void MovingStep(float dt);
    void BobShares();
    void HolderPitch(float dt);
    void JumpStep(float now);
    bool AimViewAllowed(float now) const;
    // The target of the weapon at the hip (also free aiming's), with this frame's bob wave.
    void HipTarget(float dt, float hbChange, float vbChange);
    void AimViewStep(float dt);
    void HipViewStep(float dt);
    void PlaySight(const engine::AssetPath& clip);
    struct BobRow {
        float horizontal, vertical, pitch, roll, yaw, speed;
    };
    void BobToward(const BobRow& row, float dt, bool swimming);
    void BobTowardZero(float dt);
    void ApplyBob(float dt, float speed);

    float CameraHeight() const;
    bool IsGun(const WeaponBehavior& w) const;

    // The gun whose eased position is tracked: a newly drawn weapon starts where the inventory put it.
    engine::Ref<engine::Transform> trackedGun_;
    float velX_ = 0.0f, velY_ = 0.0f, velZ_ = 0.0f, velRec_ = 0.0f, velFov_ = 0.0f, velPivot_ = 0.0f;
    bool aimView_ = false;
    float bobSpeed_ = 12.0f;
};

}  // namespace game

template <>
struct engine::EnumNames<game::zoomType> {
    static constexpr const char* names[] = {"hold", "toggle", "both"};
};

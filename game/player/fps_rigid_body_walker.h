// FPSRigidBodyWalker: the player's body. A physics capsule (a rigid body with frozen rotation and
// engine gravity) that walks, sprints on limited stamina, crouches, goes prone, jumps, leans, climbs
// ladders, swims and falls. Every physics step it turns the input mapping's movement axes into a
// velocity change, finds the ground and too-steep slopes with capsule and ray casts, and rides moving
// platforms; every frame it handles posture, jumping and landing. Falls and drowning hurt through the
// player's ApplyDamage. The player, the weapons and the camera read the state it publishes
// (`grounded`, `crouched`, `canRun`, `midPos`, ...).
//
// It sits on the player body next to FPSPlayer, InputControl and Footsteps; the capsule is the body's
// CapsuleCollider (centred on the body's origin), the lean collider a capsule on a child object. The
// camera rig (the main camera's parent, with SmoothMouseLook) gives the body its yaw.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "game/common/interface_ref.h"
#include "game/common/player_view.h"

namespace engine {
class Animation;
}

namespace game {

class FPSPlayer;
class Footsteps;
class InputControl;
class SmoothMouseLook;

// How the sprint control works: sprint while held; each press toggles; a push shorter than 0.4 s
// toggles and a longer one ends at release.
enum class sprintType { hold, toggle, both };

class FPSRigidBodyWalker : public engine::Behaviour, public PlayerView {
    CS_TYPE(FPSRigidBodyWalker)
public:
    // Links, found when the player is created (WeaponBehaviorComponent is the player's weapon in hand,
    // copied every physics step). `CameraObj` is the camera rig (designer).
    engine::Ref<SmoothMouseLook> SmoothMouseLookComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControl> InputComponent;
    engine::Ref<Footsteps> FootstepsComponent;
    InterfaceRef<HeldWeapon> WeaponBehaviorComponent;
    engine::Ref<engine::GameObject> mainObj;
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<engine::GameObject> CameraObj;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<engine::Transform> mainCamTransform;
    engine::Ref<engine::Animation> CameraAnimationComponent;
    engine::Ref<engine::Rigidbody> RigidbodyComponent;
    engine::Ref<engine::CapsuleCollider> capsule;
    engine::Ref<engine::SphereCollider> sphereCol;
    engine::Ref<engine::GameObject> leanObj;
    engine::Ref<engine::CapsuleCollider> leanCol;
    engine::Ref<engine::GameObject> VisibleBody;
    engine::PhysicMaterial playerPhysicMaterial;
    engine::Vector3 upVec{0.0f, 1.0f, 0.0f};
    engine::Vector3 myUpVec{0.0f, 1.0f, 0.0f};

    // Speeds (units per second) and factors.
    struct Speeds {
        float walkSpeed = 4.0f;
        float sprintSpeed = 9.0f;
        float swimSpeed = 4.0f;
        float climbSpeed = 4.0f;
        // The jump's apex height; rescaled by the capsule height at creation.
        float jumpSpeed = 4.0f;
        float moveSpeedMult = 1.0f;
        float diagonalStrafeAmt = 0.7071f;
        float backwardSpeedPercentage = 0.6f;
        float speedAmtY = 1.0f;
        float strafeSpeedPercentage = 0.8f;
        float speedAmtX = 1.0f;
        float crouchSpeedPercentage = 0.55f;
        float crouchSpeedAmt = 1.0f;
        float proneSpeedPercentage = 0.45f;
        float proneSpeedAmt = 1.0f;
        bool zoomSpeed = false;  // set while aiming
        float zoomSpeedPercentage = 0.6f;
        float zoomSpeedAmt = 1.0f;
        float inputX = 0.0f;
        float inputY = 0.0f;
        float inputXSmoothed = 0.0f;
        float inputYSmoothed = 0.0f;
        float verticalSpeedLimit = 9.0f;

    private:
        friend class FPSRigidBodyWalker;
        float speed = 0.0f;
        float limitStrafeSpeed = 1.0f;
        float InputLerpSpeed = 12.0f;
        float InputXLerpSpeed = 12.0f;
        float InputYLerpSpeed = 12.0f;
        int maxVelocityChange = 5;
    } speeds;

    // Sprint and stamina.
    struct Sprint {
        bool allowSprinting = true;
        sprintType sprintMode = sprintType::both;
        bool sprintActive = false;  // sprint requested
        bool canRun = true;         // sprinting right now
        float sprintStart = -2.0f;
        float sprintEnd = 0.0f;
        bool sprintStartState = false;
        bool sprintEndState = false;
        bool cancelSprint = false;
        float sprintStopTime = 0.0f;
        bool sprintStopState = true;
        bool limitedSprint = true;
        float staminaForSprint = 5.0f;  // seconds of sprint
        float staminaForSprintAmt = 5.0f;
        bool sprintRegenWait = true;
        float sprintRegenTime = 3.0f;
        bool catchBreathSound = true;
        bool breathFxState = false;
        bool forwardSprintOnly = true;
        bool sprintReload = false;
        bool jumpCancelsSprint = false;

    private:
        friend class FPSRigidBodyWalker;
        float sprintDelay = 0.4f;
        bool staminaDepleted = false;
    } sprint;

    // Posture and heights (camera heights relative to the body).
    struct Posture {
        bool allowCrouch = true;
        bool allowProne = true;
        bool allowJumping = true;
        bool allowLeaning = true;
        bool crouched = false;
        bool crouchState = false;
        bool crouchRisen = false;
        bool prone = false;
        bool proneState = false;
        bool proneRisen = false;
        bool proneMove = false;
        float standingCapsuleheight = 2.0f;
        float crouchingCapsuleHeight = 1.25f;
        float standingCamHeight = 0.89f;
        float crouchingCamHeight = 0.45f;
        float proneCamHeight = -0.2f;
        float midPos = 0.9f;  // target camera height, read by the camera
        float camDampSpeed = 0.0f;
        float eyeHeight = -0.4f;
        engine::Vector3 eyePos{0.0f};
        float playerHeightMod = 0.0f;  // standing height over the reference 2.24

        // Layers that count as solid for every cast (designer).
        int clipMask = engine::Physics::kDefaultRaycastLayers;

    private:
        friend class FPSRigidBodyWalker;
        float capsuleCheckRadius = 0.5f;
        float capsuleCastHeight = 0.75f;
        float capsuleCastDist = 0.4f;
        float rayCastHeight = 2.6f;
        float lowpos = 0.0f;
    } posture;

public:
    // Lean.
    struct Lean {
        float leanDistance = 0.75f;
        float standLeanAmt = 1.0f;
        float crouchLeanAmt = 1.0f;
        float leanFactorAmt = 1.0f;
        float leanAmt = 0.0f;
        float leanPos = 0.0f;
        float leanVel = 0.0f;
        engine::Vector3 leanCheckPos{0.0f};
        engine::Vector3 leanCheckPos2{0.0f};
        bool leanState = false;
    } lean;

    // Ground.
    struct Ground {
        bool grounded = false;
        bool rayTooSteep = false;
        bool capsuleTooSteep = false;
        int slopeLimit = 40;  // steepest walkable slope, degrees
        bool lowerMoveFriction = true;
        bool frictionState = false;
        engine::Vector3 velocity{0.0f};
        engine::Vector3 moveDirection{0.0f};
        engine::Vector3 velocityChange{0.0f};

    private:
        friend class FPSRigidBodyWalker;
        engine::Vector3 sweepBase{0.0f}, sweepHeight{0.0f}, p1{0.0f}, p2{0.0f};
        engine::RaycastHit rayHit, capHit, hit2;
    } ground;

public:
    // Moving platforms, water (set by water zones) and ladders (set by ladders).
    struct Surroundings {
        bool parentState = false;
        bool playerParented = false;
        bool inWater = false;
        bool belowWater = false;
        bool holdingBreath = false;
        bool swimming = false;
        bool canWaterJump = true;
        float swimStartTime = 0.0f;
        float diveStartTime = 0.0f;
        float holdBreathDuration = 15.0f;
        float drownDamage = 7.0f;
        bool drowning = false;
        bool climbing = false;
        bool noClimbingSfx = false;
        float verticalSpeedAmt = 4.0f;
        bool lowerGunForClimb = true;
        bool lowerGunForSwim = true;
        bool lowerGunForHold = true;
        bool holdingObject = false;
        float dropTime = 0.0f;
        bool hideWeapon = false;

    private:
        friend class FPSRigidBodyWalker;
        float swimmingVerticalSpeed = 0.0f;
        float drownStartTime = 0.0f;
    } surroundings;

    // Falling and jumping.
    struct Airborne {
        float airTime = 0.0f;
        bool airTimeState = false;
        float fallDamageThreshold = 5.5f;
        float fallDamageMultiplier = 2.0f;
        float fallStartLevel = 0.0f;
        float fallingDistance = 0.0f;
        bool falling = false;
        bool jumping = false;
        float jumpTimer = 0.0f;
        bool jumpfxstate = true;
        bool jumpBtn = true;
        float antiBunnyHopFactor = 0.35f;  // least seconds between a landing and the next jump
        float landStartTime = 0.0f;
        engine::AssetPath landfx;
        bool landState = false;
        bool moving = false;
        bool displayVisibleBody = true;
    } airborne;

    bool Validate(std::string& error) const override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    // A fall of `fallDistance` units hurts by fallDistance × fallDamageMultiplier.
    void CalculateFallingDamage(float fallDistance);
    // Whether the standing capsule fits where the body is (the crouch button asks before standing up).
    bool HasRoomToStand() const;

    // Aiming slows the walk by `zoomSpeedPercentage`; the aiming component says when it aims.
    void SetAimSlowdown(bool aiming) { speeds.zoomSpeed = aiming; }

    // Ladders and ledges hold the body climbing while it is in their volume; `silent` mutes the
    // climbing sounds.
    void HoldClimb(bool silent);
    void StopClimbing();
    // A ledge pulls the body up as if it walked forward on the ground, and no jump starts there.
    void PullUpLedge();
    // Off a ladder: no jump before `until` (game time).
    void BlockJumpUntil(float until);
    // The weapon in hand is spent and cannot reload: it goes down until the next physics step's own
    // reasons (water, a ladder, a held object) decide again.
    void HideWeapon() { surroundings.hideWeapon = true; }
    // The crouch control's toggle lets go (a ladder stands the body up).
    void ReleaseCrouch() { posture.crouchState = false; }

    // Water zones report the body's depth every step it is in them: `swimming` deep enough to swim,
    // `belowWater` deeper still, `headUnder` with the eyes below the surface (the breath is held from
    // the moment they go under).
    void SetWaterDepth(bool swimming, bool belowWater, bool headUnder, float now);
    // The zone's own swim clock starts a swim.
    void StartSwimClock(float now) { surroundings.swimStartTime = now; }
    void LeaveWater();

    float currentSpeed() const { return speeds.speed; }
    float stamina() const { return sprint.staminaForSprintAmt; }

    // The player as the NPCs see it.
    engine::GameObject* Body() const override { return gameObject(); }
    engine::Vector3 Position() const override { return transform()->position(); }
    bool Crouched() const override { return posture.crouched; }
    bool Prone() const override { return posture.prone; }
    bool Sprinting() const override { return sprint.sprintActive; }
    float LeanAmount() const override { return lean.leanAmt; }
    engine::Transform* LeanTransform() const override { return leanObj ? leanObj->transform() : nullptr; }
    engine::Collider* LeanCollider() const override { return leanCol.Get(); }
    engine::CapsuleCollider* Capsule() const override { return capsule.Get(); }
    float DropTime() const override { return surroundings.dropTime; }
    bool Dead() const override { return PlayerDead(); }
    HeldWeapon* WeaponInHand() const override { return WeaponBehaviorComponent.Get(); }

private:
    // Geometry of the frame's posture checks.
    struct Checks {
        float r = 0.0f;
        engine::Vector3 base{0.0f}, standTop{0.0f}, crouchTop{0.0f};
    };
    Checks PostureChecks() const;
    bool Room(const engine::Vector3& a, const engine::Vector3& b, float radius) const;
    // Room for the standing capsule above the feet of this frame's checks.
    bool RoomToStand(const Checks& c) const;
    float CapsuleBottom() const;
    float Now() const;
    float SceneAge() const;
    float CameraHeightAboveBody() const;
    bool PlayerDead() const;
    float HitPoints() const;
    bool Zoomed() const;

    void CrouchStep(const Checks& c);
    void ProneStep(const Checks& c);
    void FrictionStep();
    void JumpStep();
    void InputStep();
    void GroundedStep();
    void SprintStep();
    void SpeedStep();
    void HeightStep();
    void LeanStep();
    void AirborneStep();
    void ClimbSwimStep();
    void DrownStep();
    void GroundStep();
    void SlopeStep();
    void MoveStep();
    void GravityStep();
    bool MovingPlatform(const engine::GameObject* object) const;
    void PlayAtCamera(const engine::AssetPath& clip, float volume) const;
    void PlayCameraAnimation(const char* name);
    // The sound and camera dip of touching down.
    void LandFeedback();

    float createdTime_ = 0.0f;
    bool warnedNoPhysics_ = false;
};

}  // namespace game

template <>
struct engine::EnumNames<game::sprintType> {
    static constexpr const char* names[] = {"hold", "toggle", "both"};
};

// FPSRigidBodyWalker: the player's physics body (see fps_rigid_body_walker.h).
#include "game/player/fps_rigid_body_walker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/anim.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "game/common/current.h"
#include "game/common/events.h"
#include "game/common/mission_status.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/fps_player.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/pool/play_audio_at_pos.h"

namespace game {

namespace Log = engine::Log;
namespace Physics = engine::Physics;
namespace Time = engine::Time;
using engine::QueryTriggerInteraction;
using engine::Vector3;
using engine::Math::Clamp;
using engine::Math::MoveTowards;

namespace {

// The reference standing height the heights and the jump are scaled against.
constexpr float kReferenceHeight = 2.24f;
// Posture changes and leaning wait for the scene to settle.
constexpr float kSettleSeconds = 0.5f;
constexpr float kMovingInput = 0.15f;
constexpr float kMovingFriction = 0.1f;
constexpr float kStillFriction = 1.0f;
// A landing after a fall deeper than this is heard and felt.
constexpr float kAudibleFall = 2.0f;
constexpr float kLandingAfterJump = 0.1f;
constexpr float kLandStateAirborne = 0.2f;
// Movement stops steering after this long in the air.
constexpr float kAirControlSeconds = 0.45f;
constexpr float kBlockedAirSeconds = 0.5f;
// Looking up more than this while crawling stops the crawl.
constexpr float kProneLookUpLimit = 25.0f;
constexpr float kSwimInputLerp = 3.0f;
constexpr float kBlockedInputLerp = 128.0f;
constexpr float kSprintAcceleration = 12.0f;
constexpr float kWalkAcceleration = 16.0f;
constexpr float kSpeedDeadBand = 0.1f;
constexpr float kLeanSmoothTime = 0.1f;
constexpr float kLeanColliderMin = 0.1f;
constexpr float kDrownTickSeconds = 1.75f;
constexpr float kCameraFade = 0.35f;
constexpr float kDiagonalInput = 0.5f;
constexpr float kPlatformNormalLimit = 70.0f;
constexpr float kGaspVolume = 0.75f;
// The steep-slope contact must lie in the low part of the foot sphere: a contact higher up is a wall
// or a step edge, not ground the body is standing on.
constexpr float kSteepContactDepth = 0.2f;

constexpr QueryTriggerInteraction kSolidOnly = QueryTriggerInteraction::Ignore;

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

float SprintDelayOf(sprintType mode) {
    switch (mode) {
        case sprintType::hold:
            return 0.0f;
        case sprintType::toggle:
            return 999.0f;
        case sprintType::both:
            return 0.4f;
    }
    return 0.4f;
}

}  // namespace

CS_DEFINE_TYPE(FPSRigidBodyWalker, engine::Behaviour)
void FPSRigidBodyWalker::Reflect(engine::TypeBuilder<FPSRigidBodyWalker>& t) {
    using W = FPSRigidBodyWalker;
    t.Field("mainObj", &W::mainObj)
        .Field("weaponObj", &W::weaponObj)
        .Field("CameraObj", &W::CameraObj)
        .Field("leanObj", &W::leanObj)
        .Field("VisibleBody", &W::VisibleBody)
        .Field("walkSpeed", &W::walkSpeed)
        .Field("sprintSpeed", &W::sprintSpeed)
        .Field("swimSpeed", &W::swimSpeed)
        .Field("climbSpeed", &W::climbSpeed)
        .Field("jumpSpeed", &W::jumpSpeed)
        .Field("moveSpeedMult", &W::moveSpeedMult)
        .Field("diagonalStrafeAmt", &W::diagonalStrafeAmt)
        .Field("backwardSpeedPercentage", &W::backwardSpeedPercentage)
        .Field("speedAmtY", &W::speedAmtY)
        .Field("strafeSpeedPercentage", &W::strafeSpeedPercentage)
        .Field("speedAmtX", &W::speedAmtX)
        .Field("crouchSpeedPercentage", &W::crouchSpeedPercentage)
        .Field("crouchSpeedAmt", &W::crouchSpeedAmt)
        .Field("proneSpeedPercentage", &W::proneSpeedPercentage)
        .Field("proneSpeedAmt", &W::proneSpeedAmt)
        .Field("zoomSpeed", &W::zoomSpeed)
        .Field("zoomSpeedPercentage", &W::zoomSpeedPercentage)
        .Field("zoomSpeedAmt", &W::zoomSpeedAmt)
        .Field("inputX", &W::inputX)
        .Field("inputY", &W::inputY)
        .Field("inputXSmoothed", &W::inputXSmoothed)
        .Field("inputYSmoothed", &W::inputYSmoothed)
        .Field("verticalSpeedLimit", &W::verticalSpeedLimit)
        .Field("allowSprinting", &W::allowSprinting)
        .Field("sprintMode", &W::sprintMode)
        .Field("sprintActive", &W::sprintActive)
        .Field("canRun", &W::canRun)
        .Field("cancelSprint", &W::cancelSprint)
        .Field("sprintStopTime", &W::sprintStopTime)
        .Field("limitedSprint", &W::limitedSprint)
        .Field("staminaForSprint", &W::staminaForSprint)
        .Field("staminaForSprintAmt", &W::staminaForSprintAmt)
        .Field("sprintRegenWait", &W::sprintRegenWait)
        .Field("sprintRegenTime", &W::sprintRegenTime)
        .Field("catchBreathSound", &W::catchBreathSound)
        .Field("breathFxState", &W::breathFxState)
        .Field("forwardSprintOnly", &W::forwardSprintOnly)
        .Field("sprintReload", &W::sprintReload)
        .Field("jumpCancelsSprint", &W::jumpCancelsSprint)
        .Field("allowCrouch", &W::allowCrouch)
        .Field("allowProne", &W::allowProne)
        .Field("allowJumping", &W::allowJumping)
        .Field("allowLeaning", &W::allowLeaning)
        .Field("crouched", &W::crouched)
        .Field("crouchState", &W::crouchState)
        .Field("crouchRisen", &W::crouchRisen)
        .Field("prone", &W::prone)
        .Field("proneState", &W::proneState)
        .Field("proneRisen", &W::proneRisen)
        .Field("proneMove", &W::proneMove)
        .Field("standingCapsuleheight", &W::standingCapsuleheight)
        .Field("crouchingCapsuleHeight", &W::crouchingCapsuleHeight)
        .Field("standingCamHeight", &W::standingCamHeight)
        .Field("crouchingCamHeight", &W::crouchingCamHeight)
        .Field("proneCamHeight", &W::proneCamHeight)
        .Field("midPos", &W::midPos)
        .Field("camDampSpeed", &W::camDampSpeed)
        .Field("eyeHeight", &W::eyeHeight)
        .Field("eyePos", &W::eyePos)
        .Field("playerHeightMod", &W::playerHeightMod)
        .Field("clipMask", &W::clipMask)
        .Field("leanDistance", &W::leanDistance)
        .Field("standLeanAmt", &W::standLeanAmt)
        .Field("crouchLeanAmt", &W::crouchLeanAmt)
        .Field("leanAmt", &W::leanAmt)
        .Field("leanPos", &W::leanPos)
        .Field("grounded", &W::grounded)
        .Field("rayTooSteep", &W::rayTooSteep)
        .Field("capsuleTooSteep", &W::capsuleTooSteep)
        .Field("slopeLimit", &W::slopeLimit)
        .Field("lowerMoveFriction", &W::lowerMoveFriction)
        .Field("velocity", &W::velocity)
        .Field("moveDirection", &W::moveDirection)
        .Field("parentState", &W::parentState)
        .Field("playerParented", &W::playerParented)
        .Field("inWater", &W::inWater)
        .Field("belowWater", &W::belowWater)
        .Field("holdingBreath", &W::holdingBreath)
        .Field("swimming", &W::swimming)
        .Field("canWaterJump", &W::canWaterJump)
        .Field("swimStartTime", &W::swimStartTime)
        .Field("diveStartTime", &W::diveStartTime)
        .Field("holdBreathDuration", &W::holdBreathDuration)
        .Field("drownDamage", &W::drownDamage)
        .Field("drowning", &W::drowning)
        .Field("climbing", &W::climbing)
        .Field("noClimbingSfx", &W::noClimbingSfx)
        .Field("lowerGunForClimb", &W::lowerGunForClimb)
        .Field("lowerGunForSwim", &W::lowerGunForSwim)
        .Field("lowerGunForHold", &W::lowerGunForHold)
        .Field("holdingObject", &W::holdingObject)
        .Field("hideWeapon", &W::hideWeapon)
        .Field("fallDamageThreshold", &W::fallDamageThreshold)
        .Field("fallDamageMultiplier", &W::fallDamageMultiplier)
        .Field("fallStartLevel", &W::fallStartLevel)
        .Field("fallingDistance", &W::fallingDistance)
        .Field("falling", &W::falling)
        .Field("jumping", &W::jumping)
        .Field("jumpBtn", &W::jumpBtn)
        .Field("antiBunnyHopFactor", &W::antiBunnyHopFactor)
        .Field("landStartTime", &W::landStartTime)
        .Field("landfx", &W::landfx)
        .Field("moving", &W::moving)
        .Field("displayVisibleBody", &W::displayVisibleBody);
    t.Method("CalculateFallingDamage", &W::CalculateFallingDamage);
}

bool FPSRigidBodyWalker::Validate(std::string& error) const {
    // The capsule's heights decide its shape and scale the jump; a height of 0 would divide by zero.
    if (!(standingCapsuleheight > 0.0f) || !(crouchingCapsuleHeight > 0.0f) ||
        crouchingCapsuleHeight > standingCapsuleheight) {
        error = Log::Concat(
            "the capsule heights must be above 0 with the crouching one no taller than the standing ",
            "one, got standing ", standingCapsuleheight, " and crouching ", crouchingCapsuleHeight);
        return false;
    }
    const std::pair<const char*, float> notNegative[] = {
        {"walkSpeed", walkSpeed},
        {"sprintSpeed", sprintSpeed},
        {"swimSpeed", swimSpeed},
        {"climbSpeed", climbSpeed},
        {"jumpSpeed", jumpSpeed},
        {"staminaForSprint", staminaForSprint},
        {"sprintRegenTime", sprintRegenTime},
        {"antiBunnyHopFactor", antiBunnyHopFactor},
        {"fallDamageThreshold", fallDamageThreshold},
        {"holdBreathDuration", holdBreathDuration},
        {"leanDistance", leanDistance},
        {"verticalSpeedLimit", verticalSpeedLimit},
    };
    for (const auto& [field, value] : notNegative) {
        if (!(value >= 0.0f)) {
            error = Log::Concat("\"", field, "\" must be 0 or more, got ", value);
            return false;
        }
    }
    if (slopeLimit < 0 || slopeLimit > 90) {
        error = Log::Concat("\"slopeLimit\" is an angle within 0..90 degrees, got ", slopeLimit);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Creation

void FPSRigidBodyWalker::Awake() {
    createdTime_ = Time::time();
    myTransform = transform();
    Current<PlayerView>::Publish(this);
    FPSPlayerComponent = GetComponent<FPSPlayer>();
    InputComponent = GetComponent<InputControl>();
    FootstepsComponent = GetComponent<Footsteps>();
    RigidbodyComponent = GetComponent<engine::Rigidbody>();
    capsule = GetComponent<engine::CapsuleCollider>();
    sphereCol = GetComponent<engine::SphereCollider>();
    if (leanObj) leanCol = leanObj->GetComponent<engine::CapsuleCollider>();
    // The player's template root is gone by now when it was removed; otherwise it stays the home.
    if (engine::Transform* parent = transform()->parent()) mainObj = parent->gameObject();
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        mainCamTransform = camera->transform();
        CameraAnimationComponent = camera->GetComponent<engine::Animation>();
        if (!CameraObj && camera->transform()->parent())
            CameraObj = camera->transform()->parent()->gameObject();
        if (auto* control = camera->GetComponent<CameraControl>()) weaponObj = control->weaponObj;
    }
    if (CameraObj) SmoothMouseLookComponent = CameraObj->GetComponent<SmoothMouseLook>();
    myUpVec = transform()->up();

    std::string missing;
    const std::pair<const char*, bool> required[] = {
        {"FPSPlayer", bool(FPSPlayerComponent)},   {"InputControl", bool(InputComponent)},
        {"Rigidbody", bool(RigidbodyComponent)},   {"CapsuleCollider", bool(capsule)},
        {"Footsteps", bool(FootstepsComponent)},   {"a camera rig", bool(CameraObj)},
        {"a main camera", bool(mainCamTransform)},
    };
    for (const auto& [what, found] : required)
        if (!found) missing += (missing.empty() ? "" : ", ") + std::string(what);
    if (!missing.empty())
        Log::Error("FPSRigidBodyWalker on \"", gameObject()->Path(), "\" found no ", missing,
                   "; the player's body needs them and does not move");

    if (RigidbodyComponent) {
        RigidbodyComponent->SetFreezeRotation(true);
        RigidbodyComponent->SetUseGravity(true);
    }
    moveSpeedMult = 1.0f;
    staminaForSprintAmt = staminaForSprint;
    playerHeightMod = standingCapsuleheight - kReferenceHeight;
    if (capsule) {
        capsule->SetHeight(standingCapsuleheight);
        capsuleCheckRadius = capsule->radius() * 0.9f;
        playerPhysicMaterial = capsule->material();
    }
    if (leanCol) leanCol->SetRadius(capsuleCheckRadius);
    capsuleCastHeight = standingCapsuleheight * 0.45f;
    rayCastHeight = standingCapsuleheight * 1.3f;
    // Stored as the apex height the body reaches, whatever its size.
    jumpSpeed = jumpSpeed / (1.0f - playerHeightMod / standingCapsuleheight);
    lowpos = transform()->position().y;
    if (VisibleBody) VisibleBody->SetActive(displayVisibleBody);
    sprintDelay = SprintDelayOf(sprintMode);
}

// ---------------------------------------------------------------------------------------------
// Small questions

float FPSRigidBodyWalker::Now() const {
    return Time::time();
}

float FPSRigidBodyWalker::SceneAge() const {
    return Time::time() - createdTime_;
}

float FPSRigidBodyWalker::CapsuleBottom() const {
    const float centre = transform()->position().y + (capsule ? capsule->center().y : 0.0f);
    return centre - (capsule ? capsule->height() : standingCapsuleheight) * 0.5f;
}

float FPSRigidBodyWalker::CameraHeightAboveBody() const {
    return mainCamTransform ? mainCamTransform->position().y - transform()->position().y : 0.0f;
}

bool FPSRigidBodyWalker::PlayerDead() const {
    const MissionStatus* mission = Current<MissionStatus>::Get();
    return mission && mission->PlayerDown();
}

float FPSRigidBodyWalker::HitPoints() const {
    return FPSPlayerComponent ? FPSPlayerComponent->hitPoints : 0.0f;
}

bool FPSRigidBodyWalker::Zoomed() const {
    return FPSPlayerComponent && FPSPlayerComponent->zoomed;
}

FPSRigidBodyWalker::Checks FPSRigidBodyWalker::PostureChecks() const {
    Checks c;
    c.r = capsuleCheckRadius;
    c.base = transform()->position();
    c.base.y = CapsuleBottom() + c.r + 0.1f;
    c.standTop = c.base + upVec * (standingCapsuleheight - 0.1f - 2.0f * c.r);
    c.crouchTop = c.base + upVec * (crouchingCapsuleHeight - 0.1f - 2.0f * c.r);
    return c;
}

bool FPSRigidBodyWalker::Room(const Vector3& a, const Vector3& b, float radius) const {
    // Without physics there is nothing to bump into.
    return !engine::PhysicsModule::Current() || !Physics::CheckCapsule(a, b, radius, clipMask, kSolidOnly);
}

bool FPSRigidBodyWalker::RoomToStand(const Checks& c) const {
    return Room(transform()->position() + upVec * 0.75f, c.standTop, 0.9f * c.r);
}

bool FPSRigidBodyWalker::HasRoomToStand() const {
    return RoomToStand(PostureChecks());
}

bool FPSRigidBodyWalker::MovingPlatform(const engine::GameObject* object) const {
    // Moving platforms and lifts are found by their registered type, whichever subsystem brings them.
    for (const char* name : {"MovingPlatform", "MovingElevator"})
        if (const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(name))
            if (object && object->GetComponent(*type)) return true;
    return false;
}

void FPSRigidBodyWalker::PlayAtCamera(const engine::AssetPath& clip, float volume) const {
    if (clip.empty()) return;
    const Vector3 at = mainCamTransform ? mainCamTransform->position() : transform()->position();
    PlayAudioAtPos::PlayClipAt(clip, at, volume, 0.0f, 1.0f, 1.0f, 500.0f);
    Events().noiseMade.Publish(NoiseMade{at, volume});
}

void FPSRigidBodyWalker::PlayCameraAnimation(const char* name) {
    engine::Animation* animation = CameraAnimationComponent.Get();
    if (!animation) return;
    if (engine::AnimationState* state = (*animation)[name]; state && animation->IsPlaying(name))
        state->time = 0.0f;
    animation->CrossFade(name, kCameraFade);
}

void FPSRigidBodyWalker::LandFeedback() {
    // One landing sound until the body has been airborne again; none into water.
    if (!inWater && !landState) {
        PlayAtCamera(landfx, 1.0f);
        landState = true;
    }
    PlayCameraAnimation("CameraLand");
}

void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
    if (fallDamageMultiplier > 0.0f && FPSPlayerComponent)
        FPSPlayerComponent->ApplyDamage(fallDistance * fallDamageMultiplier, nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// The frame: posture, jumping and landing

void FPSRigidBodyWalker::CrouchStep(const Checks& c) {
    if (!allowCrouch || !InputComponent) return;
    if (InputComponent->crouchHold && !swimming && !climbing) {
        Log::Info("crouchState ", TrueFalse(crouchState));
        if (!crouchState) {
            if (crouched) {
                if (RoomToStand(c)) {
                    crouched = false;
                    camDampSpeed = 0.2f;
                    Log::Info("stand");
                }
            } else {
                Log::Info("crouch");
                if (prone) {
                    if (Room(c.base, c.crouchTop, c.r)) {
                        crouched = true;
                        crouchRisen = false;
                        camDampSpeed = 0.15f;
                        prone = false;
                    }
                } else {
                    crouched = true;
                    camDampSpeed = 0.1f;
                }
                sprintActive = false;
            }
            crouchState = true;
        }
    } else {
        crouchState = false;
        if ((sprintActive || climbing || swimming) && crouched && RoomToStand(c)) {
            crouched = false;
            camDampSpeed = 0.2f;
        }
    }
}

void FPSRigidBodyWalker::ProneStep(const Checks& c) {
    if (!allowProne || !InputComponent) return;
    if (InputComponent->proneHold && !swimming && !climbing) {
        if (!proneState) {
            if (prone) {
                if (Room(c.base, c.standTop, 0.9f * c.r)) {
                    prone = false;
                    camDampSpeed = 0.2f;
                }
            } else {
                crouched = false;
                camDampSpeed = 0.1f;
                prone = true;
                sprintActive = false;
            }
            crouchRisen = false;
            proneRisen = false;
            proneState = true;
        }
    } else {
        proneState = false;
        if ((sprintActive || climbing || swimming) && prone && Room(c.base, c.standTop, 0.9f * c.r)) {
            camDampSpeed = 0.2f;
            prone = false;
        }
    }
    if (InputComponent->jumpHold && (crouched || prone) && Room(c.base, c.standTop, 0.9f * c.r)) {
        crouched = false;
        prone = false;
        camDampSpeed = 0.2f;
        landStartTime = Now();
    }
    if (CameraHeightAboveBody() > standingCamHeight * 0.95f) {
        camDampSpeed = 0.1f;
        if (!proneRisen && !prone) proneRisen = true;
    }
    proneMove = moving && prone;
}

void FPSRigidBodyWalker::FrictionStep() {
    moving = std::fabs(inputY) > kMovingInput || std::fabs(inputX) > kMovingInput;
    if (!lowerMoveFriction || !capsule || moving == frictionState) return;
    // A still player grips (and does not slide down slopes); a moving one glides.
    engine::PhysicMaterial m = capsule->material();
    m.frictionCombine =
        moving ? engine::PhysicMaterialCombine::Average : engine::PhysicMaterialCombine::Maximum;
    m.dynamicFriction = m.staticFriction = moving ? kMovingFriction : kStillFriction;
    capsule->SetMaterial(m);
    playerPhysicMaterial = m;
    frictionState = moving;
}

void FPSRigidBodyWalker::JumpStep() {
    if (!grounded || !InputComponent) return;
    const float now = Now();
    if (jumping) {
        if (now - jumpTimer > kLandingAfterJump) {
            LandFeedback();
            jumpBtn = false;
            jumpfxstate = true;
            jumping = false;
        }
        return;
    }
    const HeldWeapon* weapon = WeaponBehaviorComponent.Get();
    const bool aimAllows = !Zoomed() || (weapon && weapon->CanJumpZoom());
    if (allowJumping && InputComponent->jumpPress && aimAllows && jumpBtn && !crouched && !prone &&
        !belowWater && canWaterJump && !climbing && now > landStartTime + antiBunnyHopFactor &&
        (!rayTooSteep || inWater)) {
        Log::Info("jump in");
        jumpTimer = now;
        if (jumpfxstate && FPSPlayerComponent) {
            PlayAtCamera(FPSPlayerComponent->jumpfx, 1.0f);
            jumpfxstate = false;
        }
        PlayCameraAnimation("CameraJump");
        // jumpSpeed is the apex height: v = √(2 g h).
        const float takeOff = std::sqrt(2.0f * jumpSpeed * glm::length(Physics::gravity()));
        if (RigidbodyComponent)
            RigidbodyComponent->AddForce(upVec * takeOff, engine::ForceMode::VelocityChange);
        jumping = true;
        return;
    }
    // Holding the touch jump button therefore jumps again once the anti-bunny-hop time has passed.
    if (!InputComponent->jumpHold && now > landStartTime + antiBunnyHopFactor) jumpBtn = true;
}

void FPSRigidBodyWalker::Update() {
    if (capsule) capsuleCheckRadius = capsule->radius() * 0.9f;
    const Checks c = PostureChecks();
    const Vector3 position = transform()->position();
    eyePos = position + myUpVec * (position.y - CapsuleBottom()) + myUpVec * eyeHeight;

    // The body faces where the camera rig looks.
    if (CameraObj) {
        const float yaw = CameraObj->transform()->eulerAngles().y;
        if (std::fabs(engine::Math::DeltaAngle(transform()->eulerAngles().y, yaw)) > 1e-4f)
            transform()->SetRotation(engine::Math::Euler(0.0f, yaw, 0.0f));
    }

    CrouchStep(c);
    ProneStep(c);
    if (CameraHeightAboveBody() > crouchingCamHeight * 0.5f && !crouchRisen) {
        camDampSpeed = 0.1f;
        crouchRisen = true;
    }
    FrictionStep();
    JumpStep();
    if (!grounded && Now() - airTime > kLandStateAirborne) landState = false;
}

// ---------------------------------------------------------------------------------------------
// The physics step

void FPSRigidBodyWalker::InputStep() {
    const InputControl& input = *InputComponent;
    const float now = Now();
    const float pitch = SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
    const bool crawlingLookingUp = prone && pitch > kProneLookUpLimit;

    const bool hitFront =
        Physics::CapsuleCast(sweepBase, sweepHeight, 0.45f * capsuleCheckRadius, transform()->forward(), hit2,
                             capsuleCastDist, clipMask, kSolidOnly);
    engine::Collider* front = hitFront ? hit2.collider.Get() : nullptr;
    const bool blocked = front && !climbing && !front->isTrigger() &&
                         ((!hit2.rigidbody && grounded) || now - airTime < kBlockedAirSeconds);
    if (blocked) {
        // Forward input stops at once at a wall; backing away still works.
        inputY = input.moveY < 0.0f && !crawlingLookingUp ? input.moveY : 0.0f;
        InputYLerpSpeed = kBlockedInputLerp;
    } else {
        if (sprintActive) {
            if (forwardSprintOnly || input.moveY > 0.05f) {
                inputY = inputYSmoothed = 1.0f;
            } else if (input.moveY < -0.05f) {
                inputY = inputYSmoothed = -1.0f;
            } else {
                inputY = input.moveY;
            }
        } else if (crawlingLookingUp) {
            inputY = inputYSmoothed = 0.0f;
        } else {
            inputY = input.moveY;
        }
        InputYLerpSpeed = swimming ? kSwimInputLerp : InputLerpSpeed;
    }
    InputXLerpSpeed = swimming ? kSwimInputLerp : InputLerpSpeed;
    if (!sprintActive && crawlingLookingUp) {
        inputX = inputXSmoothed = 0.0f;
    } else {
        inputX = input.moveX;
    }
    if (FPSPlayerComponent && FPSPlayerComponent->restarting) inputX = inputY = 0.0f;
    const float dt = Time::deltaTime();
    inputXSmoothed = engine::Math::Lerp(inputXSmoothed, inputX, std::min(1.0f, dt * InputXLerpSpeed));
    inputYSmoothed = engine::Math::Lerp(inputYSmoothed, inputY, std::min(1.0f, dt * InputYLerpSpeed));
}

void FPSRigidBodyWalker::SprintStep() {
    const InputControl& input = *InputComponent;
    const float now = Now();
    const float scale = Time::timeScale();
    HeldWeapon* weapon = WeaponBehaviorComponent.Get();

    if (allowSprinting) {
        if (inputY != 0.0f || (!forwardSprintOnly && inputX != 0.0f)) {
            if (input.sprintHold) {
                if (!sprintStartState) {
                    sprintStart = now;
                    sprintStartState = true;
                    sprintEndState = false;
                    if (sprintEnd - now < sprintDelay * scale) sprintActive = !sprintActive;
                }
            } else if (!sprintEndState) {
                sprintEnd = now;
                sprintEndState = true;
                sprintStartState = false;
                if (now - sprintStart > sprintDelay * scale) sprintActive = false;
            }
        } else if (!input.sprintHold) {
            sprintActive = false;
        }
    }

    const bool sideways = inputX != 0.0f && inputY == 0.0f;
    const bool reloadCancels =
        sprintActive && input.reloadPress && !sprintReload && weapon && weapon->CheckForReload();
    const bool cancel =
        (input.fireHold && sprintActive) || (input.zoomHold && sprintActive && weapon && weapon->CanZoom()) ||
        (Zoomed() && input.fireHold) ||
        (forwardSprintOnly && (sideways || input.moveY <= 0.0f || inputY < 0.0f)) ||
        (jumping && jumpCancelsSprint) || swimming || climbing || (weapon && weapon->MeleeActive()) ||
        (limitedSprint && staminaForSprintAmt <= 0.0f) || reloadCancels;
    if (cancel) {
        sprintActive = false;
        cancelSprint = true;
        if (reloadCancels) weapon->CheckForReload();
    }
    if (!sprintActive && !input.zoomHold) cancelSprint = false;

    if (limitedSprint && staminaForSprintAmt <= 0.0f) {
        if (catchBreathSound && !breathFxState && FPSPlayerComponent) {
            PlayAtCamera(FPSPlayerComponent->catchBreath, 1.0f);
            breathFxState = true;
        }
        staminaDepleted = true;
    }

    const float dt = Time::deltaTime();
    const bool wantsRun = forwardSprintOnly ? inputY > 0.0f : moving;
    if (wantsRun && sprintActive && !crouched && !prone && !cancelSprint) {
        canRun = true;
        if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
        sprintStopState = true;
        if (limitedSprint && staminaForSprintAmt > 0.0f) staminaForSprintAmt -= dt;
        return;
    }
    if (sprintStopState) {
        sprintStopTime = now;
        sprintStopState = false;
    }
    canRun = false;
    if (!limitedSprint) return;
    if (sprintRegenWait) {
        // An exhausted player catches breath and is fresh again at once; a partly used sprint refills.
        if (staminaDepleted) {
            if (now > sprintStopTime + sprintRegenTime) {
                staminaForSprintAmt = staminaForSprint;
                staminaDepleted = false;
                breathFxState = false;
            }
        } else {
            staminaForSprintAmt = std::min(staminaForSprint, staminaForSprintAmt + dt);
        }
    } else {
        staminaForSprintAmt = std::min(staminaForSprint, staminaForSprintAmt + dt);
        if (staminaForSprintAmt > 0.0f) staminaDepleted = false;
        breathFxState = false;
    }
}

void FPSRigidBodyWalker::SpeedStep() {
    const float dt = Time::deltaTime();
    const float target = canRun ? sprintSpeed : swimming ? swimSpeed : walkSpeed * moveSpeedMult;
    const float rate = canRun ? kSprintAcceleration : kWalkAcceleration;
    if (std::fabs(speed - target) > kSpeedDeadBand) speed = MoveTowards(speed, target, rate * dt);

    zoomSpeedAmt = MoveTowards(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1.0f, dt);
    crouchSpeedAmt = MoveTowards(crouchSpeedAmt,
                                 crouched || midPos < standingCamHeight ? crouchSpeedPercentage : 1.0f, dt);
    proneSpeedAmt =
        MoveTowards(proneSpeedAmt, prone && midPos < standingCamHeight ? proneSpeedPercentage : 1.0f, dt);
    speedAmtY = MoveTowards(speedAmtY, inputY < 0.0f ? backwardSpeedPercentage : 1.0f, dt);
    speedAmtX = MoveTowards(speedAmtX, inputX != 0.0f && inputY == 0.0f ? strafeSpeedPercentage : 1.0f, dt);
}

void FPSRigidBodyWalker::HeightStep() {
    if (SceneAge() <= kSettleSeconds || !capsule) return;
    const float dt = Time::deltaTime();
    const float k = playerHeightMod / kReferenceHeight + 1.0f;
    float height = capsule->height();
    if (prone || (HitPoints() < 1.0f && PlayerDead())) {
        // The dead player lies on the ground.
        midPos = proneCamHeight;
        height = crouchingCapsuleHeight / 1.15f;
    } else if (crouched) {
        midPos = crouchingCamHeight;
        height = std::max(crouchingCapsuleHeight, height - k * 4.0f * dt);
    } else {
        midPos = standingCamHeight;
        height = std::min(standingCapsuleheight, height + k * 0.9f * 4.0f * dt);
    }
    if (height != capsule->height()) capsule->SetHeight(height);
}

void FPSRigidBodyWalker::LeanStep() {
    if (!allowLeaning || leanDistance <= 0.0f) {
        if (leanCol) leanCol->SetEnabled(false);
        leanAmt = 0.0f;
        return;
    }
    const InputControl& input = *InputComponent;
    const float r = capsuleCheckRadius;
    leanAmt = 0.0f;
    if (SceneAge() > kSettleSeconds && HitPoints() >= 1.0f && !canRun && !prone &&
        input.leanLeftHold != input.leanRightHold) {
        leanFactorAmt = crouched ? crouchLeanAmt : standLeanAmt;
        const Vector3 position = transform()->position();
        const float height = capsule ? capsule->height() : standingCapsuleheight;
        leanCheckPos = crouched ? position : position + upVec * r;
        leanCheckPos2 = position + upVec * (height * 0.5f - r);
        const float side = input.leanRightHold ? 1.0f : -1.0f;
        const float reach = leanDistance * leanFactorAmt;
        engine::RaycastHit hit;
        // Only lean where the head has room.
        if (!Physics::CapsuleCast(leanCheckPos, leanCheckPos2, 0.8f * r, transform()->right() * side, hit,
                                  reach, clipMask, kSolidOnly))
            leanAmt = side * reach;
    }
    if (sphereCol && sphereCol->enabled()) {
        Vector3 centre = sphereCol->center();
        centre.x = leanAmt;
        sphereCol->SetCenter(centre);
    }
    leanPos = engine::Math::SmoothDamp(leanPos, leanAmt, leanVel, kLeanSmoothTime, Time::deltaTime());
    if (leanCol) {
        leanCol->SetEnabled(std::fabs(leanAmt) > kLeanColliderMin);
        leanCol->SetHeight(crouched ? 0.75f : 1.5f);
        // The collider goes where the head goes, so shots at a peeking player find it.
        if (engine::Transform* lean = leanObj ? leanObj->transform() : nullptr) {
            Vector3 local = lean->localPosition();
            if (local.x != leanPos) {
                local.x = leanPos;
                lean->SetLocalPosition(local);
            }
        }
    }
}

void FPSRigidBodyWalker::GroundedStep() {
    airTimeState = true;
    const float now = Now();
    const float height = transform()->position().y;
    if (falling) {
        const float depth = fallStartLevel - height;
        fallingDistance = 0.0f;
        landStartTime = now;
        if (depth > kAudibleFall) LandFeedback();
        // Falls that end in water never hurt.
        if (height < fallStartLevel - fallDamageThreshold && !inWater) CalculateFallingDamage(depth);
        falling = false;
    }
    SprintStep();
    SpeedStep();
    HeightStep();
    LeanStep();
}

void FPSRigidBodyWalker::AirborneStep() {
    const float height = transform()->position().y;
    if (airTimeState) {
        airTime = Now();
        airTimeState = false;
    }
    if (!falling) {
        falling = true;
        fallStartLevel = height;
    }
    fallingDistance = fallStartLevel - height;
}

void FPSRigidBodyWalker::ClimbSwimStep() {
    if (!(climbing || swimming) || jumping || !RigidbodyComponent) return;
    Vector3 v = RigidbodyComponent->velocity();
    if (InputComponent->moveY > 0.1f) {
        const float pitch = SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
        if (climbing) {
            verticalSpeedAmt = Clamp(climbSpeed * 0.25f * pitch / 48.0f + 0.2f, -climbSpeed, climbSpeed);
        } else if (belowWater) {
            engine::RaycastHit floor;
            const bool onFloor =
                pitch < -15.0f && Physics::CapsuleCast(p1, p2, 0.9f * capsuleCheckRadius, -upVec, floor,
                                                       capsuleCastHeight, clipMask, kSolidOnly);
            verticalSpeedAmt =
                Clamp(onFloor ? 0.0f : pitch * swimSpeed / 48.0f + 1.0f, -swimSpeed, swimSpeed);
        } else {
            verticalSpeedAmt = Clamp(pitch < -55.0f ? 1.0f - std::fabs(pitch / 48.0f) * swimSpeed : 0.0f,
                                     -swimSpeed, swimSpeed);
        }
        v.y = verticalSpeedAmt;
    } else {
        v.y = 0.0f;
    }
    RigidbodyComponent->SetVelocity(v);
}

void FPSRigidBodyWalker::DrownStep() {
    if (!FPSPlayerComponent || FPSPlayerComponent->invulnerable) return;
    const float now = Now();
    if (holdingBreath) {
        if (now - diveStartTime > holdBreathDuration / 1.5f) drowning = true;
        if (now - diveStartTime > holdBreathDuration && now > drownStartTime + kDrownTickSeconds) {
            FPSPlayerComponent->ApplyDamage(drownDamage, nullptr, false);
            drownStartTime = now;
        }
    } else if (drowning) {
        PlayAtCamera(FPSPlayerComponent->gasp, kGaspVolume);
        drowning = false;
    }
}

void FPSRigidBodyWalker::GroundStep() {
    const float radius = capsule ? capsule->radius() : 0.5f;
    const bool hit = Physics::CapsuleCast(p1, p1 + myUpVec * 0.8f * radius, capsuleCheckRadius, -myUpVec,
                                          capHit, capsuleCastHeight, clipMask, kSolidOnly);
    grounded = hit || climbing || swimming;
    if (inWater || swimming || !FootstepsComponent) return;
    const Footsteps& steps = *FootstepsComponent;
    const engine::AssetPath* clip = nullptr;
    if (climbing) {
        clip = &steps.dirtLand;
    } else if (engine::GameObject* ground = hit ? capHit.gameObject() : nullptr) {
        const std::pair<const char*, const engine::AssetPath*> bySurface[] = {
            {"Water", &steps.waterLand}, {"Dirt", &steps.dirtLand},   {"Wood", &steps.woodLand},
            {"Metal", &steps.metalLand}, {"Stone", &steps.stoneLand},
        };
        clip = &steps.dirtLand;
        for (const auto& [tag, surfaceClip] : bySurface)
            if (ground->CompareTag(tag)) clip = surfaceClip;
    }
    // A surface without a clip keeps the last one.
    if (clip && !clip->empty()) landfx = *clip;
}

void FPSRigidBodyWalker::SlopeStep() {
    const Vector3 position = transform()->position();
    if (!Physics::Raycast(position, -myUpVec, rayHit, rayCastHeight, clipMask, kSolidOnly)) {
        rayTooSteep = false;
        return;
    }
    if (engine::Math::Angle(rayHit.normal, upVec) > static_cast<float>(slopeLimit) && !inWater) {
        // Probe where the input would take the body: the slope is too steep when the ground there is not
        // lower. The input's own direction (not the last applied move) lets a body standing still on a
        // steep slope walk down it.
        const Vector3 wish = transform()->TransformDirection(Vector3(inputXSmoothed, 0.0f, inputYSmoothed));
        engine::RaycastHit ahead;
        const bool hitAhead = Physics::Raycast(position + engine::Math::Normalized(wish) * capsuleCheckRadius,
                                               -myUpVec, ahead, rayCastHeight, clipMask, kSolidOnly);
        rayTooSteep = hitAhead && !(ahead.point.y < rayHit.point.y);
    } else {
        rayTooSteep = false;
    }
    if (FootstepsComponent) {
        if (engine::GameObject* ground = rayHit.gameObject())
            FootstepsComponent->materialType = ground->tag();
        FootstepsComponent->onTerrain = false;
    }
}

void FPSRigidBodyWalker::MoveStep() {
    const float now = Now();
    const bool airborneTooLong = !grounded && now - airTime > kAirControlSeconds && !climbing && !swimming;
    const bool tooSteep = capsuleTooSteep && rayTooSteep && !climbing && !swimming;
    const bool restartingNow = FPSPlayerComponent && FPSPlayerComponent->restarting;
    if (airborneTooLong || HitPoints() <= 1.0f || restartingNow || tooSteep || !RigidbodyComponent) return;

    moveDirection = transform()->TransformDirection(
                        Vector3(inputXSmoothed * limitStrafeSpeed, 0.0f, inputYSmoothed * limitStrafeSpeed)) *
                    speed * speedAmtX * speedAmtY * crouchSpeedAmt * proneSpeedAmt * zoomSpeedAmt;
    const float limit = static_cast<float>(maxVelocityChange);
    velocityChange = moveDirection - velocity;
    velocityChange.x = Clamp(velocityChange.x, -limit, limit);
    velocityChange.z = Clamp(velocityChange.z, -limit, limit);
    velocityChange.y = 0.0f;
    if (climbing) {
        if (InputComponent->moveY > 0.1f) {
            velocityChange.y = verticalSpeedAmt;
        } else if (InputComponent->jumpHold) {
            inputY = 1.0f;
            velocityChange.y = climbSpeed * 0.75f;
        } else if (InputComponent->crouchHold) {
            inputY = -1.0f;
            velocityChange.y = -climbSpeed * 0.75f;
        }
    }
    RigidbodyComponent->AddForce(velocityChange, engine::ForceMode::VelocityChange);
}

void FPSRigidBodyWalker::GravityStep() {
    engine::Rigidbody& body = *RigidbodyComponent;
    if (climbing) {
        body.SetUseGravity(false);
        return;
    }
    if (!swimming) {
        body.SetUseGravity(true);
        // Standing and airborne bodies fall with twice the engine's gravity; a crouched or prone body
        // on the ground does not press harder.
        if (!((crouched || prone) && grounded))
            body.AddForce(Physics::gravity(), engine::ForceMode::Acceleration);
        return;
    }
    body.SetUseGravity(false);
    const float now = Now();
    const float dt = Time::deltaTime();
    engine::RaycastHit floor;
    if (now < swimStartTime + 0.2f && now < landStartTime + 0.3f &&
        !Physics::CapsuleCast(p1, p2, 0.9f * capsuleCheckRadius, -upVec, floor, capsuleCastHeight, clipMask,
                              kSolidOnly))
        body.AddForce(Vector3(0.0f, -6.0f, 0.0f), engine::ForceMode::VelocityChange);
    if (belowWater) {
        float target = -0.2f;  // slow sinking
        if (InputComponent->jumpHold) {
            target = 3.0f;
            if (holdingBreath) canWaterJump = false;
        } else if (InputComponent->crouchHold) {
            target = -3.0f;
        }
        swimmingVerticalSpeed = MoveTowards(swimmingVerticalSpeed, target, 4.0f * dt);
    } else {
        swimmingVerticalSpeed = 0.0f;
        if (!InputComponent->jumpHold) canWaterJump = true;
    }
    body.AddForce(Vector3(0.0f, swimmingVerticalSpeed, 0.0f), engine::ForceMode::VelocityChange);
}

void FPSRigidBodyWalker::FixedUpdate() {
    if (Time::timeScale() <= 0.0f) return;  // paused
    if (!RigidbodyComponent || !capsule || !InputComponent) return;
    if (!engine::PhysicsModule::Current()) {
        if (!warnedNoPhysics_)
            Log::Warning("FPSRigidBodyWalker on \"", gameObject()->Path(),
                         "\": no physics is running; the body stays put");
        warnedNoPhysics_ = true;
        return;
    }
    if (FPSPlayerComponent) WeaponBehaviorComponent = FPSPlayerComponent->CurrentWeaponRef();
    const Vector3 position = transform()->position();
    p1 = position;

    const float height = capsule->height();
    const float r = capsuleCheckRadius;
    p2 = prone ? p1 + upVec * height * 0.4f : p1 + myUpVec * height * 0.45f;
    capsuleCastHeight = height * 0.45f;
    if (prone || crouched) {
        capsuleCastDist = 0.25f * r;
        sweepBase = position;
        sweepHeight = position + upVec * 0.25f * r;
    } else {
        capsuleCastDist = playerHeightMod * 0.2f + 0.5f;
        sweepBase = position - upVec * 0.3f * r;
        sweepHeight = position + upVec * 0.75f * r;
    }

    velocity = RigidbodyComponent->velocity();
    // A downed or dead player keeps its last input, and the movement below applies none.
    if (HitPoints() > 1.0f && !PlayerDead()) InputStep();

    hideWeapon = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) ||
                 (holdingObject && lowerGunForHold);
    if (grounded)
        GroundedStep();
    else
        AirborneStep();
    ClimbSwimStep();
    DrownStep();
    GroundStep();
    SlopeStep();
    limitStrafeSpeed =
        std::fabs(inputX) > kDiagonalInput && std::fabs(inputY) > kDiagonalInput ? diagonalStrafeAmt : 1.0f;
    MoveStep();
    GravityStep();

    Vector3 v = RigidbodyComponent->velocity();
    if (v.y > verticalSpeedLimit) {
        v.y = Clamp(v.y, -500.0f, verticalSpeedLimit);
        RigidbodyComponent->SetVelocity(v);
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts

void FPSRigidBodyWalker::OnCollisionEnter(const engine::Collision& collision) {
    if (parentState || !MovingPlatform(collision.gameObject)) return;
    const float feet = CapsuleBottom() + capsuleCheckRadius;
    for (const engine::ContactPoint& contact : collision.contacts) {
        if (contact.point.y >= feet || engine::Math::Angle(contact.normal, upVec) >= kPlatformNormalLimit)
            continue;
        // Ride it: the body, the camera rig and the visible body move with the platform.
        engine::Transform* platform = collision.transform;
        transform()->SetParent(platform, true);
        if (CameraObj) {
            CameraObj->transform()->SetParent(platform, true);
            CameraObj->transform()->SetLocalScale(Vector3(1.0f));
        }
        if (VisibleBody) VisibleBody->transform()->SetParent(platform, true);
        playerParented = true;
        parentState = true;
        return;
    }
}

void FPSRigidBodyWalker::OnCollisionStay(const engine::Collision& collision) {
    const float bottom = CapsuleBottom();
    const float feet = bottom + capsuleCheckRadius;
    float lowest = std::numeric_limits<float>::infinity();
    for (const engine::ContactPoint& contact : collision.contacts) {
        if (contact.point.y >= feet) continue;
        lowest = std::min(lowest, contact.point.y);
        lowpos = lowest;
        capsuleTooSteep = engine::Math::Angle(contact.normal, upVec) > static_cast<float>(slopeLimit) &&
                          !inWater && lowpos < feet - kSteepContactDepth;
    }
}

void FPSRigidBodyWalker::OnCollisionExit(const engine::Collision& collision) {
    if (playerParented && MovingPlatform(collision.gameObject)) {
        engine::Transform* home = nullptr;
        if (!(FPSPlayerComponent && FPSPlayerComponent->removeTemplateRoot) && mainObj)
            home = mainObj->transform();
        transform()->SetParent(home, true);
        if (CameraObj) {
            CameraObj->transform()->SetParent(nullptr, true);
            CameraObj->transform()->SetLocalScale(Vector3(1.0f));
        }
        if (VisibleBody) VisibleBody->transform()->SetParent(nullptr, true);
        playerParented = false;
    }
    parentState = false;
    inWater = false;
    capsuleTooSteep = false;
    lowpos = transform()->position().y;
}

}  // namespace game

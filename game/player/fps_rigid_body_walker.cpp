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
        .Field("walkSpeed", &W::speeds, &FPSRigidBodyWalker::Speeds::walkSpeed)
        .Field("sprintSpeed", &W::speeds, &FPSRigidBodyWalker::Speeds::sprintSpeed)
        .Field("swimSpeed", &W::speeds, &FPSRigidBodyWalker::Speeds::swimSpeed)
        .Field("climbSpeed", &W::speeds, &FPSRigidBodyWalker::Speeds::climbSpeed)
        .Field("jumpSpeed", &W::speeds, &FPSRigidBodyWalker::Speeds::jumpSpeed)
        .Field("moveSpeedMult", &W::speeds, &FPSRigidBodyWalker::Speeds::moveSpeedMult)
        .Field("diagonalStrafeAmt", &W::speeds, &FPSRigidBodyWalker::Speeds::diagonalStrafeAmt)
        .Field("backwardSpeedPercentage", &W::speeds, &FPSRigidBodyWalker::Speeds::backwardSpeedPercentage)
        .Field("speedAmtY", &W::speeds, &FPSRigidBodyWalker::Speeds::speedAmtY)
        .Field("strafeSpeedPercentage", &W::speeds, &FPSRigidBodyWalker::Speeds::strafeSpeedPercentage)
        .Field("speedAmtX", &W::speeds, &FPSRigidBodyWalker::Speeds::speedAmtX)
        .Field("crouchSpeedPercentage", &W::speeds, &FPSRigidBodyWalker::Speeds::crouchSpeedPercentage)
        .Field("crouchSpeedAmt", &W::speeds, &FPSRigidBodyWalker::Speeds::crouchSpeedAmt)
        .Field("proneSpeedPercentage", &W::speeds, &FPSRigidBodyWalker::Speeds::proneSpeedPercentage)
        .Field("proneSpeedAmt", &W::speeds, &FPSRigidBodyWalker::Speeds::proneSpeedAmt)
        .Field("zoomSpeed", &W::speeds, &FPSRigidBodyWalker::Speeds::zoomSpeed)
        .Field("zoomSpeedPercentage", &W::speeds, &FPSRigidBodyWalker::Speeds::zoomSpeedPercentage)
        .Field("zoomSpeedAmt", &W::speeds, &FPSRigidBodyWalker::Speeds::zoomSpeedAmt)
        .Field("inputX", &W::speeds, &FPSRigidBodyWalker::Speeds::inputX)
        .Field("inputY", &W::speeds, &FPSRigidBodyWalker::Speeds::inputY)
        .Field("inputXSmoothed", &W::speeds, &FPSRigidBodyWalker::Speeds::inputXSmoothed)
        .Field("inputYSmoothed", &W::speeds, &FPSRigidBodyWalker::Speeds::inputYSmoothed)
        .Field("verticalSpeedLimit", &W::speeds, &FPSRigidBodyWalker::Speeds::verticalSpeedLimit)
        .Field("allowSprinting", &W::sprint, &FPSRigidBodyWalker::Sprint::allowSprinting)
        .Field("sprintMode", &W::sprint, &FPSRigidBodyWalker::Sprint::sprintMode)
        .Field("sprintActive", &W::sprint, &FPSRigidBodyWalker::Sprint::sprintActive)
        .Field("canRun", &W::sprint, &FPSRigidBodyWalker::Sprint::canRun)
        .Field("cancelSprint", &W::sprint, &FPSRigidBodyWalker::Sprint::cancelSprint)
        .Field("sprintStopTime", &W::sprint, &FPSRigidBodyWalker::Sprint::sprintStopTime)
        .Field("limitedSprint", &W::sprint, &FPSRigidBodyWalker::Sprint::limitedSprint)
        .Field("staminaForSprint", &W::sprint, &FPSRigidBodyWalker::Sprint::staminaForSprint)
        .Field("staminaForSprintAmt", &W::sprint, &FPSRigidBodyWalker::Sprint::staminaForSprintAmt)
        .Field("sprintRegenWait", &W::sprint, &FPSRigidBodyWalker::Sprint::sprintRegenWait)
        .Field("sprintRegenTime", &W::sprint, &FPSRigidBodyWalker::Sprint::sprintRegenTime)
        .Field("catchBreathSound", &W::sprint, &FPSRigidBodyWalker::Sprint::catchBreathSound)
        .Field("breathFxState", &W::sprint, &FPSRigidBodyWalker::Sprint::breathFxState)
        .Field("forwardSprintOnly", &W::sprint, &FPSRigidBodyWalker::Sprint::forwardSprintOnly)
        .Field("sprintReload", &W::sprint, &FPSRigidBodyWalker::Sprint::sprintReload)
        .Field("jumpCancelsSprint", &W::sprint, &FPSRigidBodyWalker::Sprint::jumpCancelsSprint)
        .Field("allowCrouch", &W::posture, &FPSRigidBodyWalker::Posture::allowCrouch)
        .Field("allowProne", &W::posture, &FPSRigidBodyWalker::Posture::allowProne)
        .Field("allowJumping", &W::posture, &FPSRigidBodyWalker::Posture::allowJumping)
        .Field("allowLeaning", &W::posture, &FPSRigidBodyWalker::Posture::allowLeaning)
        .Field("crouched", &W::posture, &FPSRigidBodyWalker::Posture::crouched)
        .Field("crouchState", &W::posture, &FPSRigidBodyWalker::Posture::crouchState)
        .Field("crouchRisen", &W::posture, &FPSRigidBodyWalker::Posture::crouchRisen)
        .Field("prone", &W::posture, &FPSRigidBodyWalker::Posture::prone)
        .Field("proneState", &W::posture, &FPSRigidBodyWalker::Posture::proneState)
        .Field("proneRisen", &W::posture, &FPSRigidBodyWalker::Posture::proneRisen)
        .Field("proneMove", &W::posture, &FPSRigidBodyWalker::Posture::proneMove)
        .Field("standingCapsuleheight", &W::posture, &FPSRigidBodyWalker::Posture::standingCapsuleheight)
        .Field("crouchingCapsuleHeight", &W::posture, &FPSRigidBodyWalker::Posture::crouchingCapsuleHeight)
        .Field("standingCamHeight", &W::posture, &FPSRigidBodyWalker::Posture::standingCamHeight)
        .Field("crouchingCamHeight", &W::posture, &FPSRigidBodyWalker::Posture::crouchingCamHeight)
        .Field("proneCamHeight", &W::posture, &FPSRigidBodyWalker::Posture::proneCamHeight)
        .Field("midPos", &W::posture, &FPSRigidBodyWalker::Posture::midPos)
        .Field("camDampSpeed", &W::posture, &FPSRigidBodyWalker::Posture::camDampSpeed)
        .Field("eyeHeight", &W::posture, &FPSRigidBodyWalker::Posture::eyeHeight)
        .Field("eyePos", &W::posture, &FPSRigidBodyWalker::Posture::eyePos)
        .Field("playerHeightMod", &W::posture, &FPSRigidBodyWalker::Posture::playerHeightMod)
        .Field("clipMask", &W::posture, &FPSRigidBodyWalker::Posture::clipMask)
        .Field("leanDistance", &W::lean, &FPSRigidBodyWalker::Lean::leanDistance)
        .Field("standLeanAmt", &W::lean, &FPSRigidBodyWalker::Lean::standLeanAmt)
        .Field("crouchLeanAmt", &W::lean, &FPSRigidBodyWalker::Lean::crouchLeanAmt)
        .Field("leanAmt", &W::lean, &FPSRigidBodyWalker::Lean::leanAmt)
        .Field("leanPos", &W::lean, &FPSRigidBodyWalker::Lean::leanPos)
        .Field("grounded", &W::ground, &FPSRigidBodyWalker::Ground::grounded)
        .Field("rayTooSteep", &W::ground, &FPSRigidBodyWalker::Ground::rayTooSteep)
        .Field("capsuleTooSteep", &W::ground, &FPSRigidBodyWalker::Ground::capsuleTooSteep)
        .Field("slopeLimit", &W::ground, &FPSRigidBodyWalker::Ground::slopeLimit)
        .Field("lowerMoveFriction", &W::ground, &FPSRigidBodyWalker::Ground::lowerMoveFriction)
        .Field("velocity", &W::ground, &FPSRigidBodyWalker::Ground::velocity)
        .Field("moveDirection", &W::ground, &FPSRigidBodyWalker::Ground::moveDirection)
        .Field("parentState", &W::surroundings, &FPSRigidBodyWalker::Surroundings::parentState)
        .Field("playerParented", &W::surroundings, &FPSRigidBodyWalker::Surroundings::playerParented)
        .Field("inWater", &W::surroundings, &FPSRigidBodyWalker::Surroundings::inWater)
        .Field("belowWater", &W::surroundings, &FPSRigidBodyWalker::Surroundings::belowWater)
        .Field("holdingBreath", &W::surroundings, &FPSRigidBodyWalker::Surroundings::holdingBreath)
        .Field("swimming", &W::surroundings, &FPSRigidBodyWalker::Surroundings::swimming)
        .Field("canWaterJump", &W::surroundings, &FPSRigidBodyWalker::Surroundings::canWaterJump)
        .Field("swimStartTime", &W::surroundings, &FPSRigidBodyWalker::Surroundings::swimStartTime)
        .Field("diveStartTime", &W::surroundings, &FPSRigidBodyWalker::Surroundings::diveStartTime)
        .Field("holdBreathDuration", &W::surroundings, &FPSRigidBodyWalker::Surroundings::holdBreathDuration)
        .Field("drownDamage", &W::surroundings, &FPSRigidBodyWalker::Surroundings::drownDamage)
        .Field("drowning", &W::surroundings, &FPSRigidBodyWalker::Surroundings::drowning)
        .Field("climbing", &W::surroundings, &FPSRigidBodyWalker::Surroundings::climbing)
        .Field("noClimbingSfx", &W::surroundings, &FPSRigidBodyWalker::Surroundings::noClimbingSfx)
        .Field("lowerGunForClimb", &W::surroundings, &FPSRigidBodyWalker::Surroundings::lowerGunForClimb)
        .Field("lowerGunForSwim", &W::surroundings, &FPSRigidBodyWalker::Surroundings::lowerGunForSwim)
        .Field("lowerGunForHold", &W::surroundings, &FPSRigidBodyWalker::Surroundings::lowerGunForHold)
        .Field("holdingObject", &W::surroundings, &FPSRigidBodyWalker::Surroundings::holdingObject)
        .Field("hideWeapon", &W::surroundings, &FPSRigidBodyWalker::Surroundings::hideWeapon)
        .Field("fallDamageThreshold", &W::airborne, &FPSRigidBodyWalker::Airborne::fallDamageThreshold)
        .Field("fallDamageMultiplier", &W::airborne, &FPSRigidBodyWalker::Airborne::fallDamageMultiplier)
        .Field("fallStartLevel", &W::airborne, &FPSRigidBodyWalker::Airborne::fallStartLevel)
        .Field("fallingDistance", &W::airborne, &FPSRigidBodyWalker::Airborne::fallingDistance)
        .Field("falling", &W::airborne, &FPSRigidBodyWalker::Airborne::falling)
        .Field("jumping", &W::airborne, &FPSRigidBodyWalker::Airborne::jumping)
        .Field("jumpBtn", &W::airborne, &FPSRigidBodyWalker::Airborne::jumpBtn)
        .Field("antiBunnyHopFactor", &W::airborne, &FPSRigidBodyWalker::Airborne::antiBunnyHopFactor)
        .Field("landStartTime", &W::airborne, &FPSRigidBodyWalker::Airborne::landStartTime)
        .Field("landfx", &W::airborne, &FPSRigidBodyWalker::Airborne::landfx)
        .Field("moving", &W::airborne, &FPSRigidBodyWalker::Airborne::moving)
        .Field("displayVisibleBody", &W::airborne, &FPSRigidBodyWalker::Airborne::displayVisibleBody);
    t.Method("CalculateFallingDamage", &W::CalculateFallingDamage);
}

bool FPSRigidBodyWalker::Validate(std::string& error) const {
    // The capsule's heights decide its shape and scale the jump; a height of 0 would divide by zero.
    if (!(posture.standingCapsuleheight > 0.0f) || !(posture.crouchingCapsuleHeight > 0.0f) ||
        posture.crouchingCapsuleHeight > posture.standingCapsuleheight) {
        error = Log::Concat(
            "the capsule heights must be above 0 with the crouching one no taller than the standing ",
            "one, got standing ", posture.standingCapsuleheight, " and crouching ",
            posture.crouchingCapsuleHeight);
        return false;
    }
    const std::pair<const char*, float> notNegative[] = {
        {"walkSpeed", speeds.walkSpeed},
        {"sprintSpeed", speeds.sprintSpeed},
        {"swimSpeed", speeds.swimSpeed},
        {"climbSpeed", speeds.climbSpeed},
        {"jumpSpeed", speeds.jumpSpeed},
        {"staminaForSprint", sprint.staminaForSprint},
        {"sprintRegenTime", sprint.sprintRegenTime},
        {"antiBunnyHopFactor", airborne.antiBunnyHopFactor},
        {"fallDamageThreshold", airborne.fallDamageThreshold},
        {"holdBreathDuration", surroundings.holdBreathDuration},
        {"leanDistance", lean.leanDistance},
        {"verticalSpeedLimit", speeds.verticalSpeedLimit},
    };
    for (const auto& [field, value] : notNegative) {
        if (!(value >= 0.0f)) {
            error = Log::Concat("\"", field, "\" must be 0 or more, got ", value);
            return false;
        }
    }
    if (ground.slopeLimit < 0 || ground.slopeLimit > 90) {
        error = Log::Concat("\"slopeLimit\" is an angle within 0..90 degrees, got ", ground.slopeLimit);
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
    speeds.moveSpeedMult = 1.0f;
    sprint.staminaForSprintAmt = sprint.staminaForSprint;
    posture.playerHeightMod = posture.standingCapsuleheight - kReferenceHeight;
    if (capsule) {
        capsule->SetHeight(posture.standingCapsuleheight);
        posture.capsuleCheckRadius = capsule->radius() * 0.9f;
        playerPhysicMaterial = capsule->material();
    }
    if (leanCol) leanCol->SetRadius(posture.capsuleCheckRadius);
    posture.capsuleCastHeight = posture.standingCapsuleheight * 0.45f;
    posture.rayCastHeight = posture.standingCapsuleheight * 1.3f;
    // Stored as the apex height the body reaches, whatever its size.
    speeds.jumpSpeed = speeds.jumpSpeed / (1.0f - posture.playerHeightMod / posture.standingCapsuleheight);
    posture.lowpos = transform()->position().y;
    if (VisibleBody) VisibleBody->SetActive(airborne.displayVisibleBody);
    sprint.sprintDelay = SprintDelayOf(sprint.sprintMode);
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
    return centre - (capsule ? capsule->height() : posture.standingCapsuleheight) * 0.5f;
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
    c.r = posture.capsuleCheckRadius;
    c.base = transform()->position();
    c.base.y = CapsuleBottom() + c.r + 0.1f;
    c.standTop = c.base + upVec * (posture.standingCapsuleheight - 0.1f - 2.0f * c.r);
    c.crouchTop = c.base + upVec * (posture.crouchingCapsuleHeight - 0.1f - 2.0f * c.r);
    return c;
}

bool FPSRigidBodyWalker::Room(const Vector3& a, const Vector3& b, float radius) const {
    // Without physics there is nothing to bump into.
    return !engine::PhysicsModule::Current() ||
           !Physics::CheckCapsule(a, b, radius, posture.clipMask, kSolidOnly);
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
    if (!surroundings.inWater && !airborne.landState) {
        PlayAtCamera(airborne.landfx, 1.0f);
        airborne.landState = true;
    }
    PlayCameraAnimation("CameraLand");
}

void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
    if (airborne.fallDamageMultiplier > 0.0f && FPSPlayerComponent)
        FPSPlayerComponent->ApplyDamage(fallDistance * airborne.fallDamageMultiplier, nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// The frame: posture, jumping and landing

void FPSRigidBodyWalker::CrouchStep(const Checks& c) {
    if (!posture.allowCrouch || !InputComponent) return;
    if (InputComponent->crouchHold && !surroundings.swimming && !surroundings.climbing) {
        Log::Info("crouchState ", TrueFalse(posture.crouchState));
        if (!posture.crouchState) {
            if (posture.crouched) {
                if (RoomToStand(c)) {
                    posture.crouched = false;
                    posture.camDampSpeed = 0.2f;
                    Log::Info("stand");
                }
            } else {
                Log::Info("crouch");
                if (posture.prone) {
                    if (Room(c.base, c.crouchTop, c.r)) {
                        posture.crouched = true;
                        posture.crouchRisen = false;
                        posture.camDampSpeed = 0.15f;
                        posture.prone = false;
                    }
                } else {
                    posture.crouched = true;
                    posture.camDampSpeed = 0.1f;
                }
                sprint.sprintActive = false;
            }
            posture.crouchState = true;
        }
    } else {
        posture.crouchState = false;
        if ((sprint.sprintActive || surroundings.climbing || surroundings.swimming) && posture.crouched &&
            RoomToStand(c)) {
            posture.crouched = false;
            posture.camDampSpeed = 0.2f;
        }
    }
}

void FPSRigidBodyWalker::ProneStep(const Checks& c) {
    if (!posture.allowProne || !InputComponent) return;
    if (InputComponent->proneHold && !surroundings.swimming && !surroundings.climbing) {
        if (!posture.proneState) {
            if (posture.prone) {
                if (Room(c.base, c.standTop, 0.9f * c.r)) {
                    posture.prone = false;
                    posture.camDampSpeed = 0.2f;
                }
            } else {
                posture.crouched = false;
                posture.camDampSpeed = 0.1f;
                posture.prone = true;
                sprint.sprintActive = false;
            }
            posture.crouchRisen = false;
            posture.proneRisen = false;
            posture.proneState = true;
        }
    } else {
        posture.proneState = false;
        if ((sprint.sprintActive || surroundings.climbing || surroundings.swimming) && posture.prone &&
            Room(c.base, c.standTop, 0.9f * c.r)) {
            posture.camDampSpeed = 0.2f;
            posture.prone = false;
        }
    }
    if (InputComponent->jumpHold && (posture.crouched || posture.prone) &&
        Room(c.base, c.standTop, 0.9f * c.r)) {
        posture.crouched = false;
        posture.prone = false;
        posture.camDampSpeed = 0.2f;
        airborne.landStartTime = Now();
    }
    if (CameraHeightAboveBody() > posture.standingCamHeight * 0.95f) {
        posture.camDampSpeed = 0.1f;
        if (!posture.proneRisen && !posture.prone) posture.proneRisen = true;
    }
    posture.proneMove = airborne.moving && posture.prone;
}

void FPSRigidBodyWalker::FrictionStep() {
    airborne.moving = std::fabs(speeds.inputY) > kMovingInput || std::fabs(speeds.inputX) > kMovingInput;
    if (!ground.lowerMoveFriction || !capsule || airborne.moving == ground.frictionState) return;
    // A still player grips (and does not slide down slopes); a moving one glides.
    engine::PhysicMaterial m = capsule->material();
    m.frictionCombine =
        airborne.moving ? engine::PhysicMaterialCombine::Average : engine::PhysicMaterialCombine::Maximum;
    m.dynamicFriction = m.staticFriction = airborne.moving ? kMovingFriction : kStillFriction;
    capsule->SetMaterial(m);
    playerPhysicMaterial = m;
    ground.frictionState = airborne.moving;
}

void FPSRigidBodyWalker::JumpStep() {
    if (!ground.grounded || !InputComponent) return;
    const float now = Now();
    if (airborne.jumping) {
        if (now - airborne.jumpTimer > kLandingAfterJump) {
            LandFeedback();
            airborne.jumpBtn = false;
            airborne.jumpfxstate = true;
            airborne.jumping = false;
        }
        return;
    }
    const HeldWeapon* weapon = WeaponBehaviorComponent.Get();
    const bool aimAllows = !Zoomed() || (weapon && weapon->CanJumpZoom());
    if (posture.allowJumping && InputComponent->jumpPress && aimAllows && airborne.jumpBtn &&
        !posture.crouched && !posture.prone && !surroundings.belowWater && surroundings.canWaterJump &&
        !surroundings.climbing && now > airborne.landStartTime + airborne.antiBunnyHopFactor &&
        (!ground.rayTooSteep || surroundings.inWater)) {
        Log::Info("jump in");
        airborne.jumpTimer = now;
        if (airborne.jumpfxstate && FPSPlayerComponent) {
            PlayAtCamera(FPSPlayerComponent->jumpfx, 1.0f);
            airborne.jumpfxstate = false;
        }
        PlayCameraAnimation("CameraJump");
        // jumpSpeed is the apex height: v = √(2 g h).
        const float takeOff = std::sqrt(2.0f * speeds.jumpSpeed * glm::length(Physics::gravity()));
        if (RigidbodyComponent)
            RigidbodyComponent->AddForce(upVec * takeOff, engine::ForceMode::VelocityChange);
        airborne.jumping = true;
        return;
    }
    // Holding the touch jump button therefore jumps again once the anti-bunny-hop time has passed.
    if (!InputComponent->jumpHold && now > airborne.landStartTime + airborne.antiBunnyHopFactor)
        airborne.jumpBtn = true;
}

void FPSRigidBodyWalker::Update() {
    if (capsule) posture.capsuleCheckRadius = capsule->radius() * 0.9f;
    const Checks c = PostureChecks();
    const Vector3 position = transform()->position();
    posture.eyePos = position + myUpVec * (position.y - CapsuleBottom()) + myUpVec * posture.eyeHeight;

    // The body faces where the camera rig looks.
    if (CameraObj) {
        const float yaw = CameraObj->transform()->eulerAngles().y;
        if (std::fabs(engine::Math::DeltaAngle(transform()->eulerAngles().y, yaw)) > 1e-4f)
            transform()->SetRotation(engine::Math::Euler(0.0f, yaw, 0.0f));
    }

    CrouchStep(c);
    ProneStep(c);
    if (CameraHeightAboveBody() > posture.crouchingCamHeight * 0.5f && !posture.crouchRisen) {
        posture.camDampSpeed = 0.1f;
        posture.crouchRisen = true;
    }
    FrictionStep();
    JumpStep();
    if (!ground.grounded && Now() - airborne.airTime > kLandStateAirborne) airborne.landState = false;
}

// ---------------------------------------------------------------------------------------------
// The physics step

void FPSRigidBodyWalker::InputStep() {
    const InputControl& input = *InputComponent;
    const float now = Now();
    const float pitch = SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
    const bool crawlingLookingUp = posture.prone && pitch > kProneLookUpLimit;

    const bool hitFront = Physics::CapsuleCast(
        ground.sweepBase, ground.sweepHeight, 0.45f * posture.capsuleCheckRadius, transform()->forward(),
        ground.hit2, posture.capsuleCastDist, posture.clipMask, kSolidOnly);
    engine::Collider* front = hitFront ? ground.hit2.collider.Get() : nullptr;
    const bool blocked =
        front && !surroundings.climbing && !front->isTrigger() &&
        ((!ground.hit2.rigidbody && ground.grounded) || now - airborne.airTime < kBlockedAirSeconds);
    if (blocked) {
        // Forward input stops at once at a wall; backing away still works.
        speeds.inputY = input.moveY < 0.0f && !crawlingLookingUp ? input.moveY : 0.0f;
        speeds.InputYLerpSpeed = kBlockedInputLerp;
    } else {
        if (sprint.sprintActive) {
            if (sprint.forwardSprintOnly || input.moveY > 0.05f) {
                speeds.inputY = speeds.inputYSmoothed = 1.0f;
            } else if (input.moveY < -0.05f) {
                speeds.inputY = speeds.inputYSmoothed = -1.0f;
            } else {
                speeds.inputY = input.moveY;
            }
        } else if (crawlingLookingUp) {
            speeds.inputY = speeds.inputYSmoothed = 0.0f;
        } else {
            speeds.inputY = input.moveY;
        }
        speeds.InputYLerpSpeed = surroundings.swimming ? kSwimInputLerp : speeds.InputLerpSpeed;
    }
    speeds.InputXLerpSpeed = surroundings.swimming ? kSwimInputLerp : speeds.InputLerpSpeed;
    if (!sprint.sprintActive && crawlingLookingUp) {
        speeds.inputX = speeds.inputXSmoothed = 0.0f;
    } else {
        speeds.inputX = input.moveX;
    }
    if (FPSPlayerComponent && FPSPlayerComponent->restarting) speeds.inputX = speeds.inputY = 0.0f;
    const float dt = Time::deltaTime();
    speeds.inputXSmoothed =
        engine::Math::Lerp(speeds.inputXSmoothed, speeds.inputX, std::min(1.0f, dt * speeds.InputXLerpSpeed));
    speeds.inputYSmoothed =
        engine::Math::Lerp(speeds.inputYSmoothed, speeds.inputY, std::min(1.0f, dt * speeds.InputYLerpSpeed));
}

void FPSRigidBodyWalker::SprintStep() {
    const InputControl& input = *InputComponent;
    const float now = Now();
    const float scale = Time::timeScale();
    HeldWeapon* weapon = WeaponBehaviorComponent.Get();

    if (sprint.allowSprinting) {
        if (speeds.inputY != 0.0f || (!sprint.forwardSprintOnly && speeds.inputX != 0.0f)) {
            if (input.sprintHold) {
                if (!sprint.sprintStartState) {
                    sprint.sprintStart = now;
                    sprint.sprintStartState = true;
                    sprint.sprintEndState = false;
                    if (sprint.sprintEnd - now < sprint.sprintDelay * scale)
                        sprint.sprintActive = !sprint.sprintActive;
                }
            } else if (!sprint.sprintEndState) {
                sprint.sprintEnd = now;
                sprint.sprintEndState = true;
                sprint.sprintStartState = false;
                if (now - sprint.sprintStart > sprint.sprintDelay * scale) sprint.sprintActive = false;
            }
        } else if (!input.sprintHold) {
            sprint.sprintActive = false;
        }
    }

    const bool sideways = speeds.inputX != 0.0f && speeds.inputY == 0.0f;
    const bool reloadCancels = sprint.sprintActive && input.reloadPress && !sprint.sprintReload && weapon &&
                               weapon->CheckForReload();
    const bool cancel =
        (input.fireHold && sprint.sprintActive) ||
        (input.zoomHold && sprint.sprintActive && weapon && weapon->CanZoom()) ||
        (Zoomed() && input.fireHold) ||
        (sprint.forwardSprintOnly && (sideways || input.moveY <= 0.0f || speeds.inputY < 0.0f)) ||
        (airborne.jumping && sprint.jumpCancelsSprint) || surroundings.swimming || surroundings.climbing ||
        (weapon && weapon->MeleeActive()) || (sprint.limitedSprint && sprint.staminaForSprintAmt <= 0.0f) ||
        reloadCancels;
    if (cancel) {
        sprint.sprintActive = false;
        sprint.cancelSprint = true;
        if (reloadCancels) weapon->CheckForReload();
    }
    if (!sprint.sprintActive && !input.zoomHold) sprint.cancelSprint = false;

    if (sprint.limitedSprint && sprint.staminaForSprintAmt <= 0.0f) {
        if (sprint.catchBreathSound && !sprint.breathFxState && FPSPlayerComponent) {
            PlayAtCamera(FPSPlayerComponent->catchBreath, 1.0f);
            sprint.breathFxState = true;
        }
        sprint.staminaDepleted = true;
    }

    const float dt = Time::deltaTime();
    const bool wantsRun = sprint.forwardSprintOnly ? speeds.inputY > 0.0f : airborne.moving;
    if (wantsRun && sprint.sprintActive && !posture.crouched && !posture.prone && !sprint.cancelSprint) {
        sprint.canRun = true;
        if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
        sprint.sprintStopState = true;
        if (sprint.limitedSprint && sprint.staminaForSprintAmt > 0.0f) sprint.staminaForSprintAmt -= dt;
        return;
    }
    if (sprint.sprintStopState) {
        sprint.sprintStopTime = now;
        sprint.sprintStopState = false;
    }
    sprint.canRun = false;
    if (!sprint.limitedSprint) return;
    if (sprint.sprintRegenWait) {
        // An exhausted player catches breath and is fresh again at once; a partly used sprint refills.
        if (sprint.staminaDepleted) {
            if (now > sprint.sprintStopTime + sprint.sprintRegenTime) {
                sprint.staminaForSprintAmt = sprint.staminaForSprint;
                sprint.staminaDepleted = false;
                sprint.breathFxState = false;
            }
        } else {
            sprint.staminaForSprintAmt = std::min(sprint.staminaForSprint, sprint.staminaForSprintAmt + dt);
        }
    } else {
        sprint.staminaForSprintAmt = std::min(sprint.staminaForSprint, sprint.staminaForSprintAmt + dt);
        if (sprint.staminaForSprintAmt > 0.0f) sprint.staminaDepleted = false;
        sprint.breathFxState = false;
    }
}

void FPSRigidBodyWalker::SpeedStep() {
    const float dt = Time::deltaTime();
    const float target = sprint.canRun           ? speeds.sprintSpeed
                         : surroundings.swimming ? speeds.swimSpeed
                                                 : speeds.walkSpeed * speeds.moveSpeedMult;
    const float rate = sprint.canRun ? kSprintAcceleration : kWalkAcceleration;
    if (std::fabs(speeds.speed - target) > kSpeedDeadBand)
        speeds.speed = MoveTowards(speeds.speed, target, rate * dt);

    speeds.zoomSpeedAmt =
        MoveTowards(speeds.zoomSpeedAmt, speeds.zoomSpeed ? speeds.zoomSpeedPercentage : 1.0f, dt);
    speeds.crouchSpeedAmt = MoveTowards(
        speeds.crouchSpeedAmt,
        posture.crouched || posture.midPos < posture.standingCamHeight ? speeds.crouchSpeedPercentage : 1.0f,
        dt);
    speeds.proneSpeedAmt = MoveTowards(
        speeds.proneSpeedAmt,
        posture.prone && posture.midPos < posture.standingCamHeight ? speeds.proneSpeedPercentage : 1.0f, dt);
    speeds.speedAmtY =
        MoveTowards(speeds.speedAmtY, speeds.inputY < 0.0f ? speeds.backwardSpeedPercentage : 1.0f, dt);
    speeds.speedAmtX =
        MoveTowards(speeds.speedAmtX,
                    speeds.inputX != 0.0f && speeds.inputY == 0.0f ? speeds.strafeSpeedPercentage : 1.0f, dt);
}

void FPSRigidBodyWalker::HeightStep() {
    if (SceneAge() <= kSettleSeconds || !capsule) return;
    const float dt = Time::deltaTime();
    const float k = posture.playerHeightMod / kReferenceHeight + 1.0f;
    float height = capsule->height();
    if (posture.prone || (HitPoints() < 1.0f && PlayerDead())) {
        // The dead player lies on the ground.
        posture.midPos = posture.proneCamHeight;
        height = posture.crouchingCapsuleHeight / 1.15f;
    } else if (posture.crouched) {
        posture.midPos = posture.crouchingCamHeight;
        height = std::max(posture.crouchingCapsuleHeight, height - k * 4.0f * dt);
    } else {
        posture.midPos = posture.standingCamHeight;
        height = std::min(posture.standingCapsuleheight, height + k * 0.9f * 4.0f * dt);
    }
    if (height != capsule->height()) capsule->SetHeight(height);
}

void FPSRigidBodyWalker::LeanStep() {
    if (!posture.allowLeaning || lean.leanDistance <= 0.0f) {
        if (leanCol) leanCol->SetEnabled(false);
        lean.leanAmt = 0.0f;
        return;
    }
    const InputControl& input = *InputComponent;
    const float r = posture.capsuleCheckRadius;
    lean.leanAmt = 0.0f;
    if (SceneAge() > kSettleSeconds && HitPoints() >= 1.0f && !sprint.canRun && !posture.prone &&
        input.leanLeftHold != input.leanRightHold) {
        lean.leanFactorAmt = posture.crouched ? lean.crouchLeanAmt : lean.standLeanAmt;
        const Vector3 position = transform()->position();
        const float height = capsule ? capsule->height() : posture.standingCapsuleheight;
        lean.leanCheckPos = posture.crouched ? position : position + upVec * r;
        lean.leanCheckPos2 = position + upVec * (height * 0.5f - r);
        const float side = input.leanRightHold ? 1.0f : -1.0f;
        const float reach = lean.leanDistance * lean.leanFactorAmt;
        engine::RaycastHit hit;
        // Only lean where the head has room.
        if (!Physics::CapsuleCast(lean.leanCheckPos, lean.leanCheckPos2, 0.8f * r,
                                  transform()->right() * side, hit, reach, posture.clipMask, kSolidOnly))
            lean.leanAmt = side * reach;
    }
    if (sphereCol && sphereCol->enabled()) {
        Vector3 centre = sphereCol->center();
        centre.x = lean.leanAmt;
        sphereCol->SetCenter(centre);
    }
    lean.leanPos = engine::Math::SmoothDamp(lean.leanPos, lean.leanAmt, lean.leanVel, kLeanSmoothTime,
                                            Time::deltaTime());
    if (leanCol) {
        leanCol->SetEnabled(std::fabs(lean.leanAmt) > kLeanColliderMin);
        leanCol->SetHeight(posture.crouched ? 0.75f : 1.5f);
        // The collider goes where the head goes, so shots at a peeking player find it.
        if (engine::Transform* lean = leanObj ? leanObj->transform() : nullptr) {
            Vector3 local = lean->localPosition();
            if (local.x != this->lean.leanPos) {
                local.x = this->lean.leanPos;
                lean->SetLocalPosition(local);
            }
        }
    }
}

void FPSRigidBodyWalker::GroundedStep() {
    airborne.airTimeState = true;
    const float now = Now();
    const float height = transform()->position().y;
    if (airborne.falling) {
        const float depth = airborne.fallStartLevel - height;
        airborne.fallingDistance = 0.0f;
        airborne.landStartTime = now;
        if (depth > kAudibleFall) LandFeedback();
        // Falls that end in water never hurt.
        if (height < airborne.fallStartLevel - airborne.fallDamageThreshold && !surroundings.inWater)
            CalculateFallingDamage(depth);
        airborne.falling = false;
    }
    SprintStep();
    SpeedStep();
    HeightStep();
    LeanStep();
}

void FPSRigidBodyWalker::AirborneStep() {
    const float height = transform()->position().y;
    if (airborne.airTimeState) {
        airborne.airTime = Now();
        airborne.airTimeState = false;
    }
    if (!airborne.falling) {
        airborne.falling = true;
        airborne.fallStartLevel = height;
    }
    airborne.fallingDistance = airborne.fallStartLevel - height;
}

void FPSRigidBodyWalker::ClimbSwimStep() {
    if (!(surroundings.climbing || surroundings.swimming) || airborne.jumping || !RigidbodyComponent) return;
    Vector3 v = RigidbodyComponent->velocity();
    if (InputComponent->moveY > 0.1f) {
        const float pitch = SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
        if (surroundings.climbing) {
            surroundings.verticalSpeedAmt = Clamp(speeds.climbSpeed * 0.25f * pitch / 48.0f + 0.2f,
                                                  -speeds.climbSpeed, speeds.climbSpeed);
        } else if (surroundings.belowWater) {
            engine::RaycastHit floor;
            const bool onFloor =
                pitch < -15.0f &&
                Physics::CapsuleCast(ground.p1, ground.p2, 0.9f * posture.capsuleCheckRadius, -upVec, floor,
                                     posture.capsuleCastHeight, posture.clipMask, kSolidOnly);
            surroundings.verticalSpeedAmt = Clamp(onFloor ? 0.0f : pitch * speeds.swimSpeed / 48.0f + 1.0f,
                                                  -speeds.swimSpeed, speeds.swimSpeed);
        } else {
            surroundings.verticalSpeedAmt =
                Clamp(pitch < -55.0f ? 1.0f - std::fabs(pitch / 48.0f) * speeds.swimSpeed : 0.0f,
                      -speeds.swimSpeed, speeds.swimSpeed);
        }
        v.y = surroundings.verticalSpeedAmt;
    } else {
        v.y = 0.0f;
    }
    RigidbodyComponent->SetVelocity(v);
}

void FPSRigidBodyWalker::DrownStep() {
    if (!FPSPlayerComponent || FPSPlayerComponent->invulnerable) return;
    const float now = Now();
    if (surroundings.holdingBreath) {
        if (now - surroundings.diveStartTime > surroundings.holdBreathDuration / 1.5f)
            surroundings.drowning = true;
        if (now - surroundings.diveStartTime > surroundings.holdBreathDuration &&
            now > surroundings.drownStartTime + kDrownTickSeconds) {
            FPSPlayerComponent->ApplyDamage(surroundings.drownDamage, nullptr, false);
            surroundings.drownStartTime = now;
        }
    } else if (surroundings.drowning) {
        PlayAtCamera(FPSPlayerComponent->gasp, kGaspVolume);
        surroundings.drowning = false;
    }
}

void FPSRigidBodyWalker::GroundStep() {
    const float radius = capsule ? capsule->radius() : 0.5f;
    const bool hit = Physics::CapsuleCast(ground.p1, ground.p1 + myUpVec * 0.8f * radius,
                                          posture.capsuleCheckRadius, -myUpVec, ground.capHit,
                                          posture.capsuleCastHeight, posture.clipMask, kSolidOnly);
    ground.grounded = hit || surroundings.climbing || surroundings.swimming;
    if (surroundings.inWater || surroundings.swimming || !FootstepsComponent) return;
    const Footsteps& steps = *FootstepsComponent;
    const engine::AssetPath* clip = nullptr;
    if (surroundings.climbing) {
        clip = &steps.dirtLand;
    } else if (engine::GameObject* ground = hit ? this->ground.capHit.gameObject() : nullptr) {
        const std::pair<const char*, const engine::AssetPath*> bySurface[] = {
            {"Water", &steps.waterLand}, {"Dirt", &steps.dirtLand},   {"Wood", &steps.woodLand},
            {"Metal", &steps.metalLand}, {"Stone", &steps.stoneLand},
        };
        clip = &steps.dirtLand;
        for (const auto& [tag, surfaceClip] : bySurface)
            if (ground->CompareTag(tag)) clip = surfaceClip;
    }
    // A surface without a clip keeps the last one.
    if (clip && !clip->empty()) airborne.landfx = *clip;
}

void FPSRigidBodyWalker::SlopeStep() {
    const Vector3 position = transform()->position();
    if (!Physics::Raycast(position, -myUpVec, ground.rayHit, posture.rayCastHeight, posture.clipMask,
                          kSolidOnly)) {
        ground.rayTooSteep = false;
        return;
    }
    if (engine::Math::Angle(ground.rayHit.normal, upVec) > static_cast<float>(ground.slopeLimit) &&
        !surroundings.inWater) {
        // Probe where the input would take the body: the slope is too steep when the ground there is not
        // lower. The input's own direction (not the last applied move) lets a body standing still on a
        // steep slope walk down it.
        const Vector3 wish =
            transform()->TransformDirection(Vector3(speeds.inputXSmoothed, 0.0f, speeds.inputYSmoothed));
        engine::RaycastHit ahead;
        const bool hitAhead =
            Physics::Raycast(position + engine::Math::Normalized(wish) * posture.capsuleCheckRadius, -myUpVec,
                             ahead, posture.rayCastHeight, posture.clipMask, kSolidOnly);
        ground.rayTooSteep = hitAhead && !(ahead.point.y < ground.rayHit.point.y);
    } else {
        ground.rayTooSteep = false;
    }
    if (FootstepsComponent) {
        if (engine::GameObject* ground = this->ground.rayHit.gameObject())
            FootstepsComponent->materialType = ground->tag();
        FootstepsComponent->onTerrain = false;
    }
}

void FPSRigidBodyWalker::MoveStep() {
    const float now = Now();
    const bool airborneTooLong = !ground.grounded && now - airborne.airTime > kAirControlSeconds &&
                                 !surroundings.climbing && !surroundings.swimming;
    const bool tooSteep =
        ground.capsuleTooSteep && ground.rayTooSteep && !surroundings.climbing && !surroundings.swimming;
    const bool restartingNow = FPSPlayerComponent && FPSPlayerComponent->restarting;
    if (airborneTooLong || HitPoints() <= 1.0f || restartingNow || tooSteep || !RigidbodyComponent) return;

    ground.moveDirection =
        transform()->TransformDirection(Vector3(speeds.inputXSmoothed * speeds.limitStrafeSpeed, 0.0f,
                                                speeds.inputYSmoothed * speeds.limitStrafeSpeed)) *
        speeds.speed * speeds.speedAmtX * speeds.speedAmtY * speeds.crouchSpeedAmt * speeds.proneSpeedAmt *
        speeds.zoomSpeedAmt;
    const float limit = static_cast<float>(speeds.maxVelocityChange);
    ground.velocityChange = ground.moveDirection - ground.velocity;
    ground.velocityChange.x = Clamp(ground.velocityChange.x, -limit, limit);
    ground.velocityChange.z = Clamp(ground.velocityChange.z, -limit, limit);
    ground.velocityChange.y = 0.0f;
    if (surroundings.climbing) {
        if (InputComponent->moveY > 0.1f) {
            ground.velocityChange.y = surroundings.verticalSpeedAmt;
        } else if (InputComponent->jumpHold) {
            speeds.inputY = 1.0f;
            ground.velocityChange.y = speeds.climbSpeed * 0.75f;
        } else if (InputComponent->crouchHold) {
            speeds.inputY = -1.0f;
            ground.velocityChange.y = -speeds.climbSpeed * 0.75f;
        }
    }
    RigidbodyComponent->AddForce(ground.velocityChange, engine::ForceMode::VelocityChange);
}

void FPSRigidBodyWalker::GravityStep() {
    engine::Rigidbody& body = *RigidbodyComponent;
    if (surroundings.climbing) {
        body.SetUseGravity(false);
        return;
    }
    if (!surroundings.swimming) {
        body.SetUseGravity(true);
        // Standing and airborne bodies fall with twice the engine's gravity; a crouched or prone body
        // on the ground does not press harder.
        if (!((posture.crouched || posture.prone) && ground.grounded))
            body.AddForce(Physics::gravity(), engine::ForceMode::Acceleration);
        return;
    }
    body.SetUseGravity(false);
    const float now = Now();
    const float dt = Time::deltaTime();
    engine::RaycastHit floor;
    if (now < surroundings.swimStartTime + 0.2f && now < airborne.landStartTime + 0.3f &&
        !Physics::CapsuleCast(ground.p1, ground.p2, 0.9f * posture.capsuleCheckRadius, -upVec, floor,
                              posture.capsuleCastHeight, posture.clipMask, kSolidOnly))
        body.AddForce(Vector3(0.0f, -6.0f, 0.0f), engine::ForceMode::VelocityChange);
    if (surroundings.belowWater) {
        float target = -0.2f;  // slow sinking
        if (InputComponent->jumpHold) {
            target = 3.0f;
            if (surroundings.holdingBreath) surroundings.canWaterJump = false;
        } else if (InputComponent->crouchHold) {
            target = -3.0f;
        }
        surroundings.swimmingVerticalSpeed =
            MoveTowards(surroundings.swimmingVerticalSpeed, target, 4.0f * dt);
    } else {
        surroundings.swimmingVerticalSpeed = 0.0f;
        if (!InputComponent->jumpHold) surroundings.canWaterJump = true;
    }
    body.AddForce(Vector3(0.0f, surroundings.swimmingVerticalSpeed, 0.0f), engine::ForceMode::VelocityChange);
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
    ground.p1 = position;

    const float height = capsule->height();
    const float r = posture.capsuleCheckRadius;
    ground.p2 = posture.prone ? ground.p1 + upVec * height * 0.4f : ground.p1 + myUpVec * height * 0.45f;
    posture.capsuleCastHeight = height * 0.45f;
    if (posture.prone || posture.crouched) {
        posture.capsuleCastDist = 0.25f * r;
        ground.sweepBase = position;
        ground.sweepHeight = position + upVec * 0.25f * r;
    } else {
        posture.capsuleCastDist = posture.playerHeightMod * 0.2f + 0.5f;
        ground.sweepBase = position - upVec * 0.3f * r;
        ground.sweepHeight = position + upVec * 0.75f * r;
    }

    ground.velocity = RigidbodyComponent->velocity();
    // A downed or dead player keeps its last input, and the movement below applies none.
    if (HitPoints() > 1.0f && !PlayerDead()) InputStep();

    surroundings.hideWeapon = (surroundings.holdingBreath && surroundings.lowerGunForSwim) ||
                              (surroundings.climbing && surroundings.lowerGunForClimb) ||
                              (surroundings.holdingObject && surroundings.lowerGunForHold);
    if (ground.grounded)
        GroundedStep();
    else
        AirborneStep();
    ClimbSwimStep();
    DrownStep();
    GroundStep();
    SlopeStep();
    speeds.limitStrafeSpeed =
        std::fabs(speeds.inputX) > kDiagonalInput && std::fabs(speeds.inputY) > kDiagonalInput
            ? speeds.diagonalStrafeAmt
            : 1.0f;
    MoveStep();
    GravityStep();

    Vector3 v = RigidbodyComponent->velocity();
    if (v.y > speeds.verticalSpeedLimit) {
        v.y = Clamp(v.y, -500.0f, speeds.verticalSpeedLimit);
        RigidbodyComponent->SetVelocity(v);
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts

void FPSRigidBodyWalker::OnCollisionEnter(const engine::Collision& collision) {
    if (surroundings.parentState || !MovingPlatform(collision.gameObject)) return;
    const float feet = CapsuleBottom() + posture.capsuleCheckRadius;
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
        surroundings.playerParented = true;
        surroundings.parentState = true;
        return;
    }
}

void FPSRigidBodyWalker::OnCollisionStay(const engine::Collision& collision) {
    const float bottom = CapsuleBottom();
    const float feet = bottom + posture.capsuleCheckRadius;
    float lowest = std::numeric_limits<float>::infinity();
    for (const engine::ContactPoint& contact : collision.contacts) {
        if (contact.point.y >= feet) continue;
        lowest = std::min(lowest, contact.point.y);
        posture.lowpos = lowest;
        ground.capsuleTooSteep =
            engine::Math::Angle(contact.normal, upVec) > static_cast<float>(ground.slopeLimit) &&
            !surroundings.inWater && posture.lowpos < feet - kSteepContactDepth;
    }
}

void FPSRigidBodyWalker::OnCollisionExit(const engine::Collision& collision) {
    if (surroundings.playerParented && MovingPlatform(collision.gameObject)) {
        engine::Transform* home = nullptr;
        if (!(FPSPlayerComponent && FPSPlayerComponent->removeTemplateRoot) && mainObj)
            home = mainObj->transform();
        transform()->SetParent(home, true);
        if (CameraObj) {
            CameraObj->transform()->SetParent(nullptr, true);
            CameraObj->transform()->SetLocalScale(Vector3(1.0f));
        }
        if (VisibleBody) VisibleBody->transform()->SetParent(nullptr, true);
        surroundings.playerParented = false;
    }
    surroundings.parentState = false;
    surroundings.inWater = false;
    ground.capsuleTooSteep = false;
    posture.lowpos = transform()->position().y;
}

}  // namespace game

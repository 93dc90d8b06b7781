// FPSRigidBodyWalker: the player's physics body (see fps_rigid_body_walker.h): its fields, creation
// and the small questions the rest of its frame asks.
#include "game/player/fps_rigid_body_walker_internal.h"

#include "game/common/events.h"

namespace game {

// Registers the player's body with the engine, checks its tuning values, links it to its
// neighbours and answers questions about its geometry and state. Awake gathers the links first and
// then derives sizes, stamina and jump height from the tuning, so the numbers Validate accepts are
// the ones those formulas rely on. The posture queries build on each other: CapsuleBottom feeds
// PostureChecks, whose points RoomToStand hands to Room. Water zones, ladders and ledges act
// through small setters that write flags and times into the grouped state and move nothing
// themselves.
CS_DEFINE_TYPE(FPSRigidBodyWalker, engine::Behaviour)
void FPSRigidBodyWalker::Reflect(engine::TypeBuilder<FPSRigidBodyWalker>& t) {
    using W = FPSRigidBodyWalker;
    // Each name is a flat key, while the value lives in a nested group reached through two member
    // pointers. A field can therefore move to another group without its key changing, but changing
    // a string changes the name data and lookups must use. Running state such as grounded and
    // canRun is registered beside the tuning values.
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

// Stops at the first broken rule and writes its message to error; error is left untouched when
// everything passes. Equal standing and crouching heights are accepted.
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
    // Pairing each value with its registered name lets one loop test them all and name the
    // offender in the message. A new tuning value that must not be negative needs a row here.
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
        // Written as a negated comparison so that NaN fails too: every comparison with NaN is
        // false, so a plain test for value below 0 would let it through. Zero is allowed.
        if (!(value >= 0.0f)) {
            error = Log::Concat("\"", field, "\" must be 0 or more, got ", value);
            return false;
        }
    }
    // The limit is a whole number of degrees, so no NaN test is needed; 0 and 90 themselves both
    // pass.
    if (ground.slopeLimit < 0 || ground.slopeLimit > 90) {
        error = Log::Concat("\"slopeLimit\" is an angle within 0..90 degrees, got ", ground.slopeLimit);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Creation

void FPSRigidBodyWalker::OnDestroy() {
    // Uses the same key as the subscription in Awake, whose handler writes into this object and
    // must not run once it is gone.
    Events().originShifted.Unsubscribe(this);
}

// Runs in three stages: find the links, report the missing ones in one message, then derive the
// working values. A missing link does not end the method, which is why the later stages test each
// link before using it.
void FPSRigidBodyWalker::Awake() {
    // A fall measures from a height: it moves with the world, or a shift in mid-air would hurt.
    Events().originShifted.Subscribe(this, [](FPSRigidBodyWalker& self, const OriginShifted& e) {
        // Both heights are world values and take the same offset as the world. With a fall begun
        // at 12 and a shift of -10, the start becomes 2; a body that was at 7 is then at -3, and
        // the fall still measures 5.
        self.airborne.fallStartLevel += e.shift.y;
        self.posture.lowpos += e.shift.y;
    });
    // The zero point for SceneAge.
    createdTime_ = Time::time();
    myTransform = transform();
    // Makes this body the current PlayerView before the component lookups below, so a reader at
    // this very moment can still find links such as the capsule empty.
    Current<PlayerView>::Publish(this);
    FPSPlayerComponent = GetComponent<FPSPlayer>();
    InputComponent = GetComponent<InputControl>();
    FootstepsComponent = GetComponent<Footsteps>();
    RigidbodyComponent = GetComponent<engine::Rigidbody>();
    capsule = GetComponent<engine::CapsuleCollider>();
    sphereCol = GetComponent<engine::SphereCollider>();
    // The lean collider sits on a child object, not on the body. Without leanObj it stays unset,
    // and the radius step further down is skipped.
    if (leanObj) leanCol = leanObj->GetComponent<engine::CapsuleCollider>();
    // The player's template root is gone by now when it was removed; otherwise it stays the home.
    if (engine::Transform* parent = transform()->parent()) mainObj = parent->gameObject();
    // The main camera is found by tag, and the view transform, the camera animations and the
    // weapon object all come from it. Without one, only a CameraObj that was already set remains.
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) {
        mainCamTransform = camera->transform();
        CameraAnimationComponent = camera->GetComponent<engine::Animation>();
        // A rig that is already set wins; the camera's parent is just the fallback.
        if (!CameraObj && camera->transform()->parent())
            CameraObj = camera->transform()->parent()->gameObject();
        // Unlike the rig, weaponObj is overwritten whenever the camera carries a CameraControl,
        // even if that component's own link is empty.
        if (auto* control = camera->GetComponent<CameraControl>()) weaponObj = control->weaponObj;
    }
    // Has to follow the camera block, which may be what fills CameraObj.
    if (CameraObj) SmoothMouseLookComponent = CameraObj->GetComponent<SmoothMouseLook>();
    myUpVec = transform()->up();

    std::string missing;
    // Only the links listed here are reported when absent. The sphere collider, the lean collider,
    // the mouse look and the visible body are optional and stay silently empty.
    const std::pair<const char*, bool> required[] = {
        {"FPSPlayer", bool(FPSPlayerComponent)},   {"InputControl", bool(InputComponent)},
        {"Rigidbody", bool(RigidbodyComponent)},   {"CapsuleCollider", bool(capsule)},
        {"Footsteps", bool(FootstepsComponent)},   {"a camera rig", bool(CameraObj)},
        {"a main camera", bool(mainCamTransform)},
    };
    // Names are joined in list order, so a body lacking Footsteps and Rigidbody reports
    // "Rigidbody, Footsteps".
    for (const auto& [what, found] : required)
        if (!found) missing += (missing.empty() ? "" : ", ") + std::string(what);
    if (!missing.empty())
        Log::Error("FPSRigidBodyWalker on \"", gameObject()->Path(), "\" found no ", missing,
                   "; the player's body needs them and does not move");

    // With rotation frozen, collisions cannot tip the capsule over; the height calculations here
    // count on it standing upright.
    if (RigidbodyComponent) {
        RigidbodyComponent->SetFreezeRotation(true);
        RigidbodyComponent->SetUseGravity(true);
    }
    // Replaces whatever value the field held before creation, as the next line does for the
    // stamina left, which starts full.
    speeds.moveSpeedMult = 1.0f;
    sprint.staminaForSprintAmt = sprint.staminaForSprint;
    // Must precede the jump rescale, which divides by 1 - playerHeightMod / standing height, that
    // is, the reference height over the standing height. A standing height of 2.0 against 2.24
    // gives -0.24, so the divisor is 1.12 and a jumpSpeed of 4 becomes about 3.57. The rescale
    // overwrites jumpSpeed, so it may run just once per body.
    posture.playerHeightMod = posture.standingCapsuleheight - kReferenceHeight;
    if (capsule) {
        capsule->SetHeight(posture.standingCapsuleheight);
        // The probes are a tenth narrower than the body, so a wall the capsule merely touches does
        // not count as an obstacle. A radius of 0.5 gives 0.45; without a capsule the default of
        // 0.5 stays.
        posture.capsuleCheckRadius = capsule->radius() * 0.9f;
        playerPhysicMaterial = capsule->material();
    }
    // Comes after the capsule block because it takes the radius computed there.
    if (leanCol) leanCol->SetRadius(posture.capsuleCheckRadius);
    // The cast sizes scale with the standing height: a height of 2.0 gives 0.9 here and 2.6 for
    // the ray. They are computed once, so a later change of the standing height does not reach
    // them.
    posture.capsuleCastHeight = posture.standingCapsuleheight * 0.45f;
    posture.rayCastHeight = posture.standingCapsuleheight * 1.3f;
    // Stored as the apex height the body reaches, whatever its size.
    speeds.jumpSpeed = speeds.jumpSpeed / (1.0f - posture.playerHeightMod / posture.standingCapsuleheight);
    posture.lowpos = transform()->position().y;
    if (VisibleBody) VisibleBody->SetActive(airborne.displayVisibleBody);
    // The delay is derived from the mode at creation and is not a registered field; changing
    // sprintMode later leaves it as it was.
    sprint.sprintDelay = SprintDelayOf(sprint.sprintMode);
}

// ---------------------------------------------------------------------------------------------
// Small questions

float FPSRigidBodyWalker::Now() const {
    return Time::time();
}

// Seconds since this body's Awake, not since the program started.
float FPSRigidBodyWalker::SceneAge() const {
    return Time::time() - createdTime_;
}

// World height of the feet, taken from the capsule's present height, so it follows crouching. A
// body at y 1 with a centred capsule 2 high has its feet at 0. It assumes an upright, unscaled
// body, and without a capsule it uses the standing height around the origin.
float FPSRigidBodyWalker::CapsuleBottom() const {
    const float centre = transform()->position().y + (capsule ? capsule->center().y : 0.0f);
    return centre - (capsule ? capsule->height() : posture.standingCapsuleheight) * 0.5f;
}

// Negative when the camera is below the body's origin, as the default prone height of -0.2 would
// place it.
float FPSRigidBodyWalker::CameraHeightAboveBody() const {
    return mainCamTransform ? mainCamTransform->position().y - transform()->position().y : 0.0f;
}

// The mission decides, not the hit points; with no current mission the player counts as alive.
bool FPSRigidBodyWalker::PlayerDead() const {
    const MissionStatus* mission = Current<MissionStatus>::Get();
    return mission && mission->PlayerDown();
}

// Zero also means that there is no FPSPlayer, so it does not prove a death by itself.
float FPSRigidBodyWalker::HitPoints() const {
    return FPSPlayerComponent ? FPSPlayerComponent->HitPoints() : 0.0f;
}

bool FPSRigidBodyWalker::Zoomed() const {
    return FPSPlayerComponent && FPSPlayerComponent->Zoomed();
}

// The points are centres of a capsule's end spheres, not its outer ends. With the feet at 0 and r
// 0.45, base is at 0.55, standTop at 1.55 for a height of 2.0 and crouchTop at 0.8 for 1.25.
// Adding r to the tops gives back exactly 2.0 and 1.25.
FPSRigidBodyWalker::Checks FPSRigidBodyWalker::PostureChecks() const {
    Checks c;
    c.r = posture.capsuleCheckRadius;
    c.base = transform()->position();
    // The extra 0.1 keeps the lowest sphere off the floor, which would otherwise be reported as an
    // obstacle. The two lines below subtract the same 0.1 again, so the tops do not rise with it.
    c.base.y = CapsuleBottom() + c.r + 0.1f;
    c.standTop = c.base + upVec * (posture.standingCapsuleheight - 0.1f - 2.0f * c.r);
    c.crouchTop = c.base + upVec * (posture.crouchingCapsuleHeight - 0.1f - 2.0f * c.r);
    return c;
}

// CheckCapsule answers whether something is touched, so its result is negated. The points a and b
// are the end sphere centres, and only layers in clipMask count.
bool FPSRigidBodyWalker::Room(const Vector3& a, const Vector3& b, float radius) const {
    // Without physics there is nothing to bump into.
    return !engine::PhysicsModule::Current() ||
           !Physics::CheckCapsule(a, b, radius, posture.clipMask, kSolidOnly);
}

// Probes the space above the body rather than starting at the feet, so low obstacles beside it do
// not prevent standing up. Crouched at 1.25 with the feet at 0 and the origin at 0.625, and r
// 0.45, the probe runs from 1.375 to 1.55 with radius 0.405 and covers heights from 0.97 to about
// 1.96.
bool FPSRigidBodyWalker::RoomToStand(const Checks& c) const {
    return Room(transform()->position() + upVec * 0.75f, c.standTop, 0.9f * c.r);
}

// Builds fresh geometry for callers that have no Checks of their own.
bool FPSRigidBodyWalker::HasRoomToStand() const {
    return RoomToStand(PostureChecks());
}

// A name that is not registered is skipped, so a game without lifts or platforms simply gets
// false. A null object gives false as well. The names must match the registered type names
// exactly.
bool FPSRigidBodyWalker::MovingPlatform(const engine::GameObject* object) const {
    // Moving platforms and lifts are found by their registered type, whichever subsystem brings them.
    for (const char* name : {"MovingPlatform", "MovingElevator"})
        if (const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(name))
            if (object && object->GetComponent(*type)) return true;
    return false;
}

// An empty clip returns before the event too, so an unset sound makes no noise for listeners
// either.
void FPSRigidBodyWalker::PlayAtCamera(const engine::AssetPath& clip, float volume) const {
    if (clip.empty()) return;
    // Without a main camera the sound comes from the body's origin.
    const Vector3 at = mainCamTransform ? mainCamTransform->position() : transform()->position();
    PlayAudioAtPos::PlayClipAt(clip, at, volume, 0.0f, 1.0f, 1.0f, 500.0f);
    // Reports the same place and volume as the sound just played, so the two cannot drift apart.
    Events().noiseMade.Publish(NoiseMade{at, volume});
}

void FPSRigidBodyWalker::PlayCameraAnimation(const char* name) {
    engine::Animation* animation = CameraAnimationComponent.Get();
    if (!animation) return;
    // The animation may still be running from the previous request. Rewinding it makes a second
    // landing in quick succession show the whole movement from its start.
    if (engine::AnimationState* state = (*animation)[name]; state && animation->IsPlaying(name))
        state->time = 0.0f;
    animation->CrossFade(name, kCameraFade);
}

// Only the sound is limited to once per landing; the camera movement plays on every call, in water
// as well.
void FPSRigidBodyWalker::LandFeedback() {
    // One landing sound until the body has been airborne again; none into water.
    if (!surroundings.inWater && !airborne.landState) {
        // landState is set only together with the sound. A landing in water leaves it clear, so
        // the next touch on dry ground can still be heard.
        PlayAtCamera(airborne.landfx, 1.0f);
        airborne.landState = true;
    }
    PlayCameraAnimation("CameraLand");
}

// Charges the whole distance, not the part beyond fallDamageThreshold, and does not test that
// threshold: the caller decides whether a fall counts. With the default multiplier of 2, a fall of
// 6 units costs 12. A multiplier of 0 or less turns fall damage off.
void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
    if (airborne.fallDamageMultiplier > 0.0f && FPSPlayerComponent)
        FPSPlayerComponent->ApplyDamage(fallDistance * airborne.fallDamageMultiplier, nullptr, false);
}

// Silence is sticky: a call with silent false does not bring the sounds back. If two volumes
// overlap and one is silent, the climb stays silent until StopClimbing.
void FPSRigidBodyWalker::HoldClimb(bool silent) {
    surroundings.climbing = true;
    if (silent) surroundings.noClimbingSfx = true;
}

// Clears the mute along with the climb, so a silent ledge does not silence the next ladder.
void FPSRigidBodyWalker::StopClimbing() {
    surroundings.climbing = false;
    surroundings.noClimbingSfx = false;
}

void FPSRigidBodyWalker::PullUpLedge() {
    speeds.inputY = 1.0f;
    ground.grounded = true;
    airborne.jumpBtn = false;
}

// Borrows the landing clock: landStartTime normally holds a past landing, and a time still ahead
// makes the landing look as if it were yet to come. Clearing jumpBtn also drops the readiness to
// jump.
void FPSRigidBodyWalker::BlockJumpUntil(float until) {
    airborne.jumpBtn = false;
    airborne.landStartTime = until;
}

// Repeated calls are expected. The depth flags are simply replaced, while the breath works on the
// change from above to below the surface.
void FPSRigidBodyWalker::SetWaterDepth(bool swimming, bool belowWater, bool headUnder, float now) {
    Surroundings& w = surroundings;
    w.inWater = true;
    w.swimming = swimming;
    w.belowWater = belowWater;
    if (!headUnder) {
        w.holdingBreath = false;
    } else if (!w.holdingBreath) {
        // Stamped only on going under. If the eyes submerge at 20, reports at 20.02 and 20.04
        // leave the time at 20; stamping on every report would keep the held breath at zero
        // length. Surfacing clears holdingBreath, so going under again at 31 starts a new count
        // from 31.
        w.diveStartTime = now;
        w.holdingBreath = true;
    }
}

// The swim and dive times keep their old values. That does no harm to the next dive, because
// clearing holdingBreath makes SetWaterDepth stamp a new start.
void FPSRigidBodyWalker::LeaveWater() {
    Surroundings& w = surroundings;
    w.inWater = w.swimming = w.belowWater = w.holdingBreath = false;
    // Leaving the water makes the water jump available again.
    w.canWaterJump = true;
}

}  // namespace game

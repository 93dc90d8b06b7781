// FPSRigidBodyWalker: the frame's posture, jumping and landing (see fps_rigid_body_walker.h).
#include "game/player/fps_rigid_body_walker_internal.h"

namespace game {

// ---------------------------------------------------------------------------------------------
// The frame: posture, jumping and landing

void FPSRigidBodyWalker::CrouchStep(const Checks& c) {
    // crouchState marks the current hold as already handled, so one press changes the posture
    // once. It clears on release, or when swimming or climbing takes over.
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
                    // Rising from prone needs free space up to crouch height. Going down from
                    // standing needs none, so the other branch crouches without a check.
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
            // The press is used up even when there was no room to stand, so the player has to
            // release and press again once clear of the ceiling.
            posture.crouchState = true;
        }
    } else {
        posture.crouchState = false;
        // Sprinting, climbing and swimming force the standing posture. Under a low ceiling the
        // player stays crouched and the test repeats next frame.
        if ((sprint.sprintActive || surroundings.climbing || surroundings.swimming) && posture.crouched &&
            RoomToStand(c)) {
            posture.crouched = false;
            posture.camDampSpeed = 0.2f;
        }
    }
}

// Works like CrouchStep with proneState as the latch, and also lets jump raise a crouched or prone
// player. Update runs it after CrouchStep, so when both buttons go down in the same frame, prone
// wins.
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
        // Restarting the landing clock makes JumpStep, which runs later in the same frame, wait
        // out antiBunnyHopFactor. Otherwise the press that stands the player up could also launch
        // a jump.
        airborne.landStartTime = Now();
    }
    if (CameraHeightAboveBody() > posture.standingCamHeight * 0.95f) {
        posture.camDampSpeed = 0.1f;
        if (!posture.proneRisen && !posture.prone) posture.proneRisen = true;
    }
    // FrictionStep updates moving after this step, so the value read here is from the previous
    // frame.
    posture.proneMove = airborne.moving && posture.prone;
}

void FPSRigidBodyWalker::FrictionStep() {
    // Set before the early return because ProneStep and SprintStep read moving even when friction
    // is left alone.
    airborne.moving = std::fabs(speeds.inputY) > kMovingInput || std::fabs(speeds.inputX) > kMovingInput;
    if (!ground.lowerMoveFriction || !capsule) return;
    // A still player grips (and does not slide down slopes); a moving one glides; a climbing one
    // slides freely up the face it presses against, which would otherwise hold it on a ladder or ledge.
    using Combine = engine::PhysicMaterialCombine;
    const bool climbing = surroundings.climbing;
    engine::PhysicMaterial m = capsule->material();
    m.frictionCombine = climbing ? Combine::Minimum : airborne.moving ? Combine::Average : Combine::Maximum;
    m.dynamicFriction = m.staticFriction = climbing          ? 0.0f
                                           : airborne.moving ? kMovingFriction
                                                             : kStillFriction;
    ground.frictionState = airborne.moving;
    if (m == capsule->material()) return;
    capsule->SetMaterial(m);
    playerPhysicMaterial = m;
}

void FPSRigidBodyWalker::JumpStep() {
    if (!ground.grounded || !InputComponent) return;
    const float now = Now();
    if (airborne.jumping) {
        // The ground sweep can still touch the floor just after take-off, so a jump counts as
        // landed only after kLandingAfterJump: grounded at 0.05 s is ignored, grounded at 0.15 s
        // ends the jump.
        if (now - airborne.jumpTimer > kLandingAfterJump) {
            LandFeedback();
            // Blocks the next jump until the code at the end of this method sees the button
            // released and the anti-bunny-hop time over.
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
            PlayAtCamera(FPSPlayerComponent->sounds.jumpfx, 1.0f);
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

// Refreshes the check radius first, since the posture checks and the sweeps in FixedUpdate depend
// on it. Posture is settled before JumpStep, which refuses to jump while crouched or prone.
void FPSRigidBodyWalker::Update() {
    if (capsule) posture.capsuleCheckRadius = capsule->radius() * 0.9f;
    const Checks c = PostureChecks();
    const Vector3 position = transform()->position();
    posture.eyePos = position + myUpVec * (position.y - CapsuleBottom()) + myUpVec * posture.eyeHeight;

    // The body faces where the camera rig looks.
    if (CameraObj) {
        const float yaw = CameraObj->transform()->eulerAngles().y;
        // DeltaAngle takes the short way round, so 359 and 1 degrees differ by 2, not 358.
        // Skipping tiny differences avoids rewriting the transform each frame. The new rotation
        // has no pitch or roll, so the body stays upright.
        if (std::fabs(engine::Math::DeltaAngle(transform()->eulerAngles().y, yaw)) > 1e-4f)
            transform()->SetRotation(engine::Math::Euler(0.0f, yaw, 0.0f));
    }

    CrouchStep(c);
    ProneStep(c);
    // Once a rising camera passes half the crouching height, damping drops to 0.1. crouchRisen
    // makes this happen once per posture change.
    if (CameraHeightAboveBody() > posture.crouchingCamHeight * 0.5f && !posture.crouchRisen) {
        posture.camDampSpeed = 0.1f;
        posture.crouchRisen = true;
    }
    FrictionStep();
    JumpStep();
    // AirborneStep stamps airTime on its first step off the ground, so short hops over bumps leave
    // landState as it is.
    if (!ground.grounded && Now() - airborne.airTime > kLandStateAirborne) airborne.landState = false;
}

}  // namespace game

// FPSRigidBodyWalker: the physics step and the contacts (see fps_rigid_body_walker.h).
#include "game/player/fps_rigid_body_walker_internal.h"

namespace game {

// ---------------------------------------------------------------------------------------------
// The physics step

void FPSRigidBodyWalker::InputStep() {
    // Turns the raw axes into inputX and inputY and eases the smoothed pair that MoveStep uses
    // towards them. InputComponent is dereferenced unchecked here; FixedUpdate has already
    // returned if it is null.
    const InputControl& input = *InputComponent;
    const float now = Now();
    const float pitch = SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
    const bool crawlingLookingUp = posture.prone && pitch > kProneLookUpLimit;

    // The sweep is less than half as wide as the check radius, so it reports obstacles straight
    // ahead and not walls brushed by the shoulder.
    const bool hitFront = Physics::CapsuleCast(
        ground.sweepBase, ground.sweepHeight, 0.45f * posture.capsuleCheckRadius, transform()->forward(),
        ground.hit2, posture.capsuleCastDist, posture.clipMask, kSolidOnly);
    engine::Collider* front = hitFront ? ground.hit2.collider.Get() : nullptr;
    // On the ground, only obstacles without a rigidbody block, so loose objects can still be
    // pushed. Within kBlockedAirSeconds of the last take-off, either kind blocks, which stops the
    // player pressing into a wall in mid-air.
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
                // Sprinting writes the smoothed value too, so it skips the easing and runs at full
                // input at once. With forwardSprintOnly the axis is 1 whatever moveY says;
                // SprintStep then cancels the sprint if moveY is zero or less.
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
    if (FPSPlayerComponent && FPSPlayerComponent->Restarting()) speeds.inputX = speeds.inputY = 0.0f;
    const float dt = Time::deltaTime();
    // The factor is capped at 1 so the value cannot overshoot its target. At a step of 0.02 s,
    // kBlockedInputLerp gives 2.56, capped to 1, so forward motion ends within that step;
    // kSwimInputLerp gives 0.06, a slow drift.
    speeds.inputXSmoothed =
        engine::Math::Lerp(speeds.inputXSmoothed, speeds.inputX, std::min(1.0f, dt * speeds.InputXLerpSpeed));
    speeds.inputYSmoothed =
        engine::Math::Lerp(speeds.inputYSmoothed, speeds.inputY, std::min(1.0f, dt * speeds.InputYLerpSpeed));
}

// Decides in three stages whether the player runs: the button's press and release edges set
// sprintActive, a list of conditions cancels it, and canRun follows from what is left. SpeedStep
// and LeanStep read canRun, so this has to run before them. Stamina drains while running and
// refills otherwise.
void FPSRigidBodyWalker::SprintStep() {
    const InputControl& input = *InputComponent;
    const float now = Now();
    const float scale = Time::timeScale();
    HeldWeapon* weapon = WeaponBehaviorComponent.Get();

    if (sprint.allowSprinting) {
        if (speeds.inputY != 0.0f || (!sprint.forwardSprintOnly && speeds.inputX != 0.0f)) {
            if (input.sprintHold) {
                // sprintStartState and sprintEndState turn the held button into edges: the first
                // block acts once per press, the second once per release. Neither is updated while
                // there is no movement input.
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
                // A hold longer than the delay ends the sprint on release, while a shorter tap
                // leaves it as the press set it. With a delay of 0.4 at normal time scale, a 0.2 s
                // tap keeps the sprint on and a 1 s hold ends with the button.
                if (now - sprint.sprintStart > sprint.sprintDelay * scale) sprint.sprintActive = false;
            }
        } else if (!input.sprintHold) {
            sprint.sprintActive = false;
        }
    }

    const bool sideways = speeds.inputX != 0.0f && speeds.inputY == 0.0f;
    // CheckForReload comes last, so the weapon is asked only when a sprinting player has just
    // pressed reload and sprintReload is off. The result also implies a non-null weapon, which the
    // call in the cancel block relies on.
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
    // After a cancel, the flag survives this line only while zoom is held. Holding zoom therefore
    // keeps the player from running until it is released, even if sprintActive comes back.
    if (!sprint.sprintActive && !input.zoomHold) sprint.cancelSprint = false;

    if (sprint.limitedSprint && sprint.staminaForSprintAmt <= 0.0f) {
        // breathFxState lets the sound play once per exhaustion; the refill code below clears it.
        if (sprint.catchBreathSound && !sprint.breathFxState && FPSPlayerComponent) {
            PlayAtCamera(FPSPlayerComponent->sounds.catchBreath, 1.0f);
            sprint.breathFxState = true;
        }
        sprint.staminaDepleted = true;
    }

    const float dt = Time::deltaTime();
    const bool wantsRun = sprint.forwardSprintOnly ? speeds.inputY > 0.0f : airborne.moving;
    if (wantsRun && sprint.sprintActive && !posture.crouched && !posture.prone && !sprint.cancelSprint) {
        sprint.canRun = true;
        if (FPSPlayerComponent) FPSPlayerComponent->CancelZoom();
        sprint.sprintStopState = true;
        // The last subtraction can take stamina slightly below zero, for instance from 0.01 to
        // -0.01 with a step of 0.02. The tests for exhaustion therefore compare with <= 0, and the
        // next step cancels the sprint.
        if (sprint.limitedSprint && sprint.staminaForSprintAmt > 0.0f) sprint.staminaForSprintAmt -= dt;
        return;
    }
    // Stamps the stop time on the first step after running. Stamping it on later steps would keep
    // pushing back the sprintRegenTime wait.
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
            // Refills one second of sprint per second of rest, capped at staminaForSprint.
            sprint.staminaForSprintAmt = std::min(sprint.staminaForSprint, sprint.staminaForSprintAmt + dt);
        }
    } else {
        // Without the wait, even an exhausted player starts refilling at once, and the depleted
        // mark goes as soon as stamina is above zero.
        sprint.staminaForSprintAmt = std::min(sprint.staminaForSprint, sprint.staminaForSprintAmt + dt);
        if (sprint.staminaForSprintAmt > 0.0f) sprint.staminaDepleted = false;
        sprint.breathFxState = false;
    }
}

// Moves the base speed and a set of multipliers towards their targets; MoveStep multiplies them
// together. The multipliers change by 1 per second, so going from 1.0 to 0.5 takes half a second
// and posture changes cause no jolt.
void FPSRigidBodyWalker::SpeedStep() {
    const float dt = Time::deltaTime();
    const float target = sprint.canRun           ? speeds.sprintSpeed
                         : surroundings.swimming ? speeds.swimSpeed
                                                 : speeds.walkSpeed * speeds.moveSpeedMult;
    const float rate = sprint.canRun ? kSprintAcceleration : kWalkAcceleration;
    // Within the dead band the speed is left alone, so it can settle slightly off target. Walking
    // towards 5 from 4.65 with a 0.02 s step adds 0.32 and stays at 4.97.
    if (std::fabs(speeds.speed - target) > kSpeedDeadBand)
        speeds.speed = MoveTowards(speeds.speed, target, rate * dt);

    speeds.zoomSpeedAmt =
        MoveTowards(speeds.zoomSpeedAmt, speeds.zoomSpeed ? speeds.zoomSpeedPercentage : 1.0f, dt);
    // HeightStep runs after this, so midPos is from the previous step. A prone camera height below
    // the standing one also satisfies this test, so a prone player gets the crouch and the prone
    // factor multiplied together.
    speeds.crouchSpeedAmt = MoveTowards(
        speeds.crouchSpeedAmt,
        posture.crouched || posture.midPos < posture.standingCamHeight ? speeds.crouchSpeedPercentage : 1.0f,
        dt);
    speeds.proneSpeedAmt = MoveTowards(
        speeds.proneSpeedAmt,
        posture.prone && posture.midPos < posture.standingCamHeight ? speeds.proneSpeedPercentage : 1.0f, dt);
    speeds.speedAmtY =
        MoveTowards(speeds.speedAmtY, speeds.inputY < 0.0f ? speeds.backwardSpeedPercentage : 1.0f, dt);
    // The strafe factor applies to pure sideways movement; diagonals are handled by
    // limitStrafeSpeed in FixedUpdate.
    speeds.speedAmtX =
        MoveTowards(speeds.speedAmtX,
                    speeds.inputX != 0.0f && speeds.inputY == 0.0f ? speeds.strafeSpeedPercentage : 1.0f, dt);
}

void FPSRigidBodyWalker::HeightStep() {
    if (SceneAge() <= kSettleSeconds || !capsule) return;
    const float dt = Time::deltaTime();
    // Scales the rate of change with the player's size, so a taller player takes a similar time to
    // crouch: a playerHeightMod of 0 gives 1, and 2.24 gives 2.
    const float k = posture.playerHeightMod / kReferenceHeight + 1.0f;
    float height = capsule->height();
    if (posture.prone || (HitPoints() < 1.0f && PlayerDead())) {
        // The dead player lies on the ground.
        posture.midPos = posture.proneCamHeight;
        // Prone sets the capsule height at once instead of easing it, to a little below crouch
        // height.
        height = posture.crouchingCapsuleHeight / 1.15f;
    } else if (posture.crouched) {
        posture.midPos = posture.crouchingCamHeight;
        // Shrinks by 4 units per second times k. The max also handles rising from prone: the
        // capsule is then shorter than crouch height and is lifted straight to it.
        height = std::max(posture.crouchingCapsuleHeight, height - k * 4.0f * dt);
    } else {
        posture.midPos = posture.standingCamHeight;
        // Growing is a tenth slower than shrinking: at k = 1 and a 0.02 s step, 0.072 against
        // 0.08. The min stops it at standing height.
        height = std::min(posture.standingCapsuleheight, height + k * 0.9f * 4.0f * dt);
    }
    if (height != capsule->height()) capsule->SetHeight(height);
}

// Works out a sideways target in leanAmt, eases leanPos towards it and moves the lean collider to
// match. leanAmt starts from zero each step, so a lean lasts only as long as its button is held.
void FPSRigidBodyWalker::LeanStep() {
    if (!posture.allowLeaning || lean.leanDistance <= 0.0f) {
        if (leanCol) leanCol->SetEnabled(false);
        lean.leanAmt = 0.0f;
        return;
    }
    const InputControl& input = *InputComponent;
    const float r = posture.capsuleCheckRadius;
    lean.leanAmt = 0.0f;
    // The inequality accepts exactly one lean button; holding both cancels out to no lean.
    if (SceneAge() > kSettleSeconds && HitPoints() >= 1.0f && !sprint.canRun && !posture.prone &&
        input.leanLeftHold != input.leanRightHold) {
        lean.leanFactorAmt = posture.crouched ? lean.crouchLeanAmt : lean.standLeanAmt;
        const Vector3 position = transform()->position();
        const float height = capsule ? capsule->height() : posture.standingCapsuleheight;
        lean.leanCheckPos = posture.crouched ? position : position + upVec * r;
        lean.leanCheckPos2 = position + upVec * (height * 0.5f - r);
        const float side = input.leanRightHold ? 1.0f : -1.0f;
        // The sweep covers the whole lean, and any hit leaves the target at zero. There is no
        // partial lean up to the obstacle.
        const float reach = lean.leanDistance * lean.leanFactorAmt;
        engine::RaycastHit hit;
        // Only lean where the head has room.
        if (!Physics::CapsuleCast(lean.leanCheckPos, lean.leanCheckPos2, 0.8f * r,
                                  transform()->right() * side, hit, reach, posture.clipMask, kSolidOnly))
            lean.leanAmt = side * reach;
    }
    // The sphere jumps straight to the target offset, while the lean collider below follows the
    // smoothed leanPos.
    if (sphereCol && sphereCol->enabled()) {
        Vector3 centre = sphereCol->center();
        centre.x = lean.leanAmt;
        sphereCol->SetCenter(centre);
    }
    lean.leanPos = engine::Math::SmoothDamp(lean.leanPos, lean.leanAmt, lean.leanVel, kLeanSmoothTime,
                                            Time::deltaTime());
    if (leanCol) {
        // Enabled by the target and not by the smoothed position, so the collider switches off as
        // soon as the lean ends, while leanPos is still easing back.
        leanCol->SetEnabled(std::fabs(lean.leanAmt) > kLeanColliderMin);
        leanCol->SetHeight(posture.crouched ? 0.75f : 1.5f);
        // The collider goes where the head goes, so shots at a peeking player find it.
        if (engine::Transform* lean = leanObj ? leanObj->transform() : nullptr) {
            // In this block lean is the local transform and hides the member of the same name, so
            // the member has to be reached through this->lean.
            Vector3 local = lean->localPosition();
            if (local.x != this->lean.leanPos) {
                local.x = this->lean.leanPos;
                lean->SetLocalPosition(local);
            }
        }
    }
}

// Handles the landing on the first grounded step after a fall, then runs the ground-only steps.
// Sprint, speed, height and lean therefore keep their last values while airborne. SprintStep comes
// first because the others use canRun, and HeightStep precedes LeanStep, which reads the capsule
// height.
void FPSRigidBodyWalker::GroundedStep() {
    airborne.airTimeState = true;
    const float now = Now();
    const float height = transform()->position().y;
    if (airborne.falling) {
        // fallStartLevel is the height at the first airborne step, not the top of a jump. A jump
        // on level ground thus gives a depth near zero, and JumpStep provides its landing feedback
        // instead.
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

// The first airborne step records the time and height of leaving the ground; later ones only
// update the distance. GroundedStep re-arms both records. fallingDistance is negative while the
// body is above its starting level.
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

// Replaces the vertical velocity while climbing or swimming, so the pushes added later in each
// step do not build up. During a jump it stands aside, or the take-off speed would be wiped out.
void FPSRigidBodyWalker::ClimbSwimStep() {
    if (!(surroundings.climbing || surroundings.swimming) || airborne.jumping || !RigidbodyComponent) return;
    Vector3 v = RigidbodyComponent->velocity();
    if (InputComponent->moveY > 0.1f) {
        const float pitch = SmoothMouseLookComponent ? SmoothMouseLookComponent->inputY : 0.0f;
        if (surroundings.climbing) {
            // Looking up climbs faster, and looking level still creeps upward. With climbSpeed 4,
            // a pitch of 48 gives 1.2 and a pitch of 0 gives 0.2; a pitch below about -9.6 turns
            // the motion downward.
            surroundings.verticalSpeedAmt = Clamp(speeds.climbSpeed * 0.25f * pitch / 48.0f + 0.2f,
                                                  -speeds.climbSpeed, speeds.climbSpeed);
        } else if (surroundings.belowWater) {
            engine::RaycastHit floor;
            // Looking down with the floor in reach gives no vertical speed, so the swimmer glides
            // along the bottom instead of pressing into it.
            const bool onFloor =
                pitch < -15.0f &&
                Physics::CapsuleCast(ground.p1, ground.p2, 0.9f * posture.capsuleCheckRadius, -upVec, floor,
                                     posture.capsuleCastHeight, posture.clipMask, kSolidOnly);
            // With swimSpeed 4, a pitch of 24 gives 3 upward and -48 gives 3 downward. The added 1
            // means that swimming level still rises gently.
            surroundings.verticalSpeedAmt = Clamp(onFloor ? 0.0f : pitch * speeds.swimSpeed / 48.0f + 1.0f,
                                                  -speeds.swimSpeed, speeds.swimSpeed);
        } else {
            // At the surface the swimmer stays level until looking down past 55 degrees, which
            // starts a dive: with swimSpeed 4, a pitch of -60 gives 1 - 1.25 * 4 = -4.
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
    if (!FPSPlayerComponent || FPSPlayerComponent->vitals.invulnerable) return;
    const float now = Now();
    if (surroundings.holdingBreath) {
        // drowning switches on after two thirds of the breath, before any damage. With 30 s of
        // breath, surfacing after 20 s brings a gasp, and damage starts after 30 s, repeating
        // every kDrownTickSeconds.
        if (now - surroundings.diveStartTime > surroundings.holdBreathDuration / 1.5f)
            surroundings.drowning = true;
        if (now - surroundings.diveStartTime > surroundings.holdBreathDuration &&
            now > surroundings.drownStartTime + kDrownTickSeconds) {
            FPSPlayerComponent->ApplyDamage(surroundings.drownDamage, nullptr, false);
            surroundings.drownStartTime = now;
        }
    } else if (surroundings.drowning) {
        PlayAtCamera(FPSPlayerComponent->sounds.gasp, kGaspVolume);
        surroundings.drowning = false;
    }
}

// Sets grounded for the rest of this step, for Update and for the choice between GroundedStep and
// AirborneStep in the next step. It also picks the landing sound from the tag of the surface
// below.
void FPSRigidBodyWalker::GroundStep() {
    const float radius = capsule ? capsule->radius() : 0.5f;
    // The sweep reaches past the feet so that small gaps and downhill steps still count as ground.
    // With a capsule height of 2 and a check radius of 0.45, it reaches 0.9 + 0.45 = 1.35 below
    // the body's position.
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
        // Dirt is the fallback for a surface whose tag is not in the table.
        clip = &steps.dirtLand;
        for (const auto& [tag, surfaceClip] : bySurface)
            if (ground->CompareTag(tag)) clip = surfaceClip;
    }
    // A surface without a clip keeps the last one.
    if (clip && !clip->empty()) airborne.landfx = *clip;
}

// Sets rayTooSteep from a ray below the body, and passes the surface tag to the footsteps.
// MoveStep refuses to steer only when this agrees with capsuleTooSteep from the contacts.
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
        // Equal height counts as too steep. With ground at 1.0 below the body, 1.2 ahead blocks
        // the move and 0.8 allows it. Finding no ground ahead allows it too, so the player can
        // walk off an edge.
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
    // Steering works for a short time after leaving the ground; after that the body keeps its
    // momentum and further input has no effect until it lands.
    const bool airborneTooLong = !ground.grounded && now - airborne.airTime > kAirControlSeconds &&
                                 !surroundings.climbing && !surroundings.swimming;
    const bool tooSteep =
        ground.capsuleTooSteep && ground.rayTooSteep && !surroundings.climbing && !surroundings.swimming;
    const bool restartingNow = FPSPlayerComponent && FPSPlayerComponent->Restarting();
    if (airborneTooLong || HitPoints() <= 1.0f || restartingNow || tooSteep || !RigidbodyComponent) return;

    // The wanted velocity in world space: the smoothed input turned to the body's facing, then
    // scaled by the factors from SpeedStep. At speed 4 with a crouch factor of 0.5 and the rest at
    // 1, full forward input asks for 2.
    ground.moveDirection =
        transform()->TransformDirection(Vector3(speeds.inputXSmoothed * speeds.limitStrafeSpeed, 0.0f,
                                                speeds.inputYSmoothed * speeds.limitStrafeSpeed)) *
        speeds.speed * speeds.speedAmtX * speeds.speedAmtY * speeds.crouchSpeedAmt * speeds.proneSpeedAmt *
        speeds.zoomSpeedAmt;
    const float limit = static_cast<float>(speeds.maxVelocityChange);
    // Pushes by the difference between wanted and current velocity, so the same push both
    // accelerates and brakes. Wanting 5 while moving at 1 with a limit of 3 adds 3 this step. The
    // vertical part is zeroed to leave jumps and falls alone.
    ground.velocityChange = ground.moveDirection - ground.velocity;
    ground.velocityChange.x = Clamp(ground.velocityChange.x, -limit, limit);
    ground.velocityChange.z = Clamp(ground.velocityChange.z, -limit, limit);
    ground.velocityChange.y = 0.0f;
    if (surroundings.climbing) {
        if (InputComponent->moveY > 0.1f) {
            // Outside a jump, this comes on top of the vertical velocity that ClimbSwimStep set
            // earlier in the same step.
            ground.velocityChange.y = surroundings.verticalSpeedAmt;
        } else if (InputComponent->jumpHold) {
            // Makes the climb count as forward input for readers such as FrictionStep until the
            // next InputStep overwrites it.
            speeds.inputY = 1.0f;
            ground.velocityChange.y = speeds.climbSpeed * 0.75f;
        } else if (InputComponent->crouchHold) {
            speeds.inputY = -1.0f;
            ground.velocityChange.y = -speeds.climbSpeed * 0.75f;
        }
    }
    RigidbodyComponent->AddForce(ground.velocityChange, engine::ForceMode::VelocityChange);
}

// Chooses what acts vertically: nothing extra on a climb, gravity on land, or a controlled rise
// and sink in water. RigidbodyComponent and InputComponent are used unchecked because FixedUpdate
// has tested them.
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
    // Pushes a player who has just dropped into the water further under, for a moment after entry,
    // unless the floor is within reach.
    if (now < surroundings.swimStartTime + 0.2f && now < airborne.landStartTime + 0.3f &&
        !Physics::CapsuleCast(ground.p1, ground.p2, 0.9f * posture.capsuleCheckRadius, -upVec, floor,
                              posture.capsuleCastHeight, posture.clipMask, kSolidOnly))
        body.AddForce(Vector3(0.0f, -6.0f, 0.0f), engine::ForceMode::VelocityChange);
    if (surroundings.belowWater) {
        float target = -0.2f;  // slow sinking
        if (InputComponent->jumpHold) {
            target = 3.0f;
            // Swimming up with jump held would otherwise launch a jump on reaching the surface.
            // canWaterJump returns only once the player is at the surface with the button
            // released.
            if (surroundings.holdingBreath) surroundings.canWaterJump = false;
        } else if (InputComponent->crouchHold) {
            target = -3.0f;
        }
        // Eases at 4 units per second squared, so going from slow sinking at -0.2 to rising at 3
        // takes 0.8 s.
        surroundings.swimmingVerticalSpeed =
            MoveTowards(surroundings.swimmingVerticalSpeed, target, 4.0f * dt);
    } else {
        surroundings.swimmingVerticalSpeed = 0.0f;
        if (!InputComponent->jumpHold) surroundings.canWaterJump = true;
    }
    body.AddForce(Vector3(0.0f, surroundings.swimmingVerticalSpeed, 0.0f), engine::ForceMode::VelocityChange);
}

// Runs one physics step in a fixed order: probe geometry, input, the grounded or airborne branch,
// climbing and swimming, ground and slope tests, then movement and gravity. Input has to precede
// the branch, which reads it for sprinting and speed, and the probes must be set before the sweeps
// that use them.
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
    // A low body gets a short sweep close to its centre. A standing one looks at least 0.5 ahead
    // when playerHeightMod is not negative, with a taller probe that starts below the centre.
    if (posture.prone || posture.crouched) {
        posture.capsuleCastDist = 0.25f * r;
        ground.sweepBase = position;
        ground.sweepHeight = position + upVec * 0.25f * r;
    } else {
        posture.capsuleCastDist = posture.playerHeightMod * 0.2f + 0.5f;
        ground.sweepBase = position - upVec * 0.3f * r;
        ground.sweepHeight = position + upVec * 0.75f * r;
    }

    // Read before the steps below change it; MoveStep measures its velocity change against this
    // value.
    ground.velocity = RigidbodyComponent->velocity();
    // A downed or dead player keeps its last input, and the movement below applies none.
    if (HitPoints() > 1.0f && !PlayerDead()) InputStep();

    surroundings.hideWeapon = (surroundings.holdingBreath && surroundings.lowerGunForSwim) ||
                              (surroundings.climbing && surroundings.lowerGunForClimb) ||
                              (surroundings.holdingObject && surroundings.lowerGunForHold);
    // grounded is the result of the previous step's GroundStep, so a landing or take-off is
    // handled one step after the sweep notices it.
    if (ground.grounded)
        GroundedStep();
    else
        AirborneStep();
    ClimbSwimStep();
    DrownStep();
    GroundStep();
    SlopeStep();
    // Two full axes together make a vector about 1.41 long, so diagonal movement gets its own
    // factor, diagonalStrafeAmt.
    speeds.limitStrafeSpeed =
        std::fabs(speeds.inputX) > kDiagonalInput && std::fabs(speeds.inputY) > kDiagonalInput
            ? speeds.diagonalStrafeAmt
            : 1.0f;
    MoveStep();
    GravityStep();

    Vector3 v = RigidbodyComponent->velocity();
    // Limits rising speed; falling speed passes through untouched.
    if (v.y > speeds.verticalSpeedLimit) {
        v.y = Clamp(v.y, -500.0f, speeds.verticalSpeedLimit);
        RigidbodyComponent->SetVelocity(v);
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts

void FPSRigidBodyWalker::OnCollisionEnter(const engine::Collision& collision) {
    // parentState stops a second platform contact from attaching the player again while already
    // riding.
    if (surroundings.parentState || !MovingPlatform(collision.gameObject)) return;
    const float feet = CapsuleBottom() + posture.capsuleCheckRadius;
    for (const engine::ContactPoint& contact : collision.contacts) {
        // Attaches only when the player stands on the platform: the contact must lie within a
        // check radius of the capsule's bottom and face mostly upward. A platform that hits the
        // player from the side, with its normal at 90 degrees, is ignored.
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

// Sets capsuleTooSteep from contacts at the feet; when several qualify, the last one decides. If
// none does, the earlier value stays until OnCollisionExit clears it.
void FPSRigidBodyWalker::OnCollisionStay(const engine::Collision& collision) {
    const float bottom = CapsuleBottom();
    const float feet = bottom + posture.capsuleCheckRadius;
    float lowest = std::numeric_limits<float>::infinity();
    for (const engine::ContactPoint& contact : collision.contacts) {
        if (contact.point.y >= feet) continue;
        lowest = std::min(lowest, contact.point.y);
        posture.lowpos = lowest;
        // With feet at 1.0, a steep contact counts only if the lowest point so far is below 0.8.
        ground.capsuleTooSteep =
            engine::Math::Angle(contact.normal, upVec) > static_cast<float>(ground.slopeLimit) &&
            !surroundings.inWater && posture.lowpos < feet - kSteepContactDepth;
    }
}

// Undoes the attachment made by OnCollisionEnter. The body returns under mainObj, or to no parent
// if removeTemplateRoot is set or mainObj is missing; the camera rig and visible body end up
// without a parent.
void FPSRigidBodyWalker::OnCollisionExit(const engine::Collision& collision) {
    if (surroundings.playerParented && MovingPlatform(collision.gameObject)) {
        engine::Transform* home = nullptr;
        if (!(FPSPlayerComponent && FPSPlayerComponent->readouts.removeTemplateRoot) && mainObj)
            home = mainObj->transform();
        transform()->SetParent(home, true);
        if (CameraObj) {
            CameraObj->transform()->SetParent(nullptr, true);
            CameraObj->transform()->SetLocalScale(Vector3(1.0f));
        }
        if (VisibleBody) VisibleBody->transform()->SetParent(nullptr, true);
        surroundings.playerParented = false;
    }
    // These resets follow the end of contact with any collider, not just a platform. While another
    // contact lasts, OnCollisionStay works out capsuleTooSteep again.
    surroundings.parentState = false;
    surroundings.inWater = false;
    ground.capsuleTooSteep = false;
    posture.lowpos = transform()->position().y;
}

}  // namespace game

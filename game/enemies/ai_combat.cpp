// AI: pursuit and combat (see ai.h).
#include "game/enemies/ai_internal.h"

namespace game {

// ---------------------------------------------------------------------------------------------
// Pursuit and combat

void AI::SearchTarget(Vector3) {
    // The destination is the live position of target, never the vector passed in, which is why
    // callers can hand over an aim point or plain zeros. While a shot is in progress no travel is
    // ordered.
    engine::Transform* t = target.Get();
    if (t && TargetIsAttackable()) {
        if (attackFinished) TravelToPoint(t->position());
    } else {
        // Zeroing timeout ends the search window early: unless the target is seen again,
        // AttackTarget's timeout test then fails and the NPC gives up.
        timeout = 0.0f;
        damaged = false;
    }
}

// Runs one decision per kTickSeconds until a branch clears target and returns: target gone or
// dead, target beyond attackRangeAmt, or search window expired. A hunter skips the range and
// timeout exits and is sent at the player on every tick.
engine::Routine AI::AttackTarget() {
    while (true) {
        if (LevelTime() < 1.0f) co_await engine::Seconds(1.0f);
        // A hunter with a dead NPC as target carries on, because target is switched to the player
        // further down. With no target at all even a hunter leaves.
        if (!target || (TargetNpcDead() && !pursuit.huntPlayer)) {
            damaged = false;
            heardPlayer = false;
            heardTarget = false;
            timeout = 0.0f;
            TargetAIComponent = nullptr;
            // The dead NPC stops being the target too: kept with its AI reference gone, the sight
            // check could no longer tell it died, the last sighting would stand, and the next tick
            // would attack the body again until it is put away, instead of following or searching.
            target = nullptr;
            targetVisible = false;
            co_return;
        }
        const float now = Now();
        // The chance is rolled on each tick once tauntDelay has passed, so a low tauntChance
        // spreads the taunts out. Where alert sounds exist, the alert call has to come first.
        if (lastTauntTime + voice.tauntDelay < now && engine::Random::value() < voice.tauntChance &&
            (alertTaunt || voice.alertSnds.empty()) && !voice.tauntSnds.empty()) {
            SayRandom(voice.tauntSnds, voice.tauntVol);
            lastTauntTime = now;
        }
        // The alert is spoken once per engagement; the give-up branch at the end of the loop
        // rearms it. Setting lastTauntTime makes the first taunt wait a full tauntDelay after it.
        if (!alertTaunt && !voice.alertSnds.empty()) {
            SayRandom(voice.alertSnds, voice.alertVol);
            lastTauntTime = now;
            alertTaunt = true;
        }

        const Vector3 pos = myTransform->position();
        const float d = Distance(pos, target->position());
        if (pursuit.huntPlayer) {
            target = playerTransform;
            speedAmt = pursuit.runSpeed;
            if (engine::Transform* player = playerTransform.Get()) TravelToPoint(player->position());
        } else {
            // A target that was heard is approached at a run before it has been seen. This
            // precedes the range test, so a target that proves too far is still dropped in the
            // same tick.
            if ((heardPlayer && (TargetIsPlayer() || TargetIsLean())) || heardTarget) {
                speedAmt = pursuit.runSpeed;
                SearchTarget(Vector3(0.0f));
            }
            if (d > attackRangeAmt) {
                target = nullptr;
                speedAmt = pursuit.walkSpeed;
                Log::Info("Too far");
                co_return;
            }
        }

        // Fetched again because the hunter branch may have just replaced target with the player.
        engine::Transform* t = target.Get();
        engine::Transform* leanT = LeanTransform();
        Vector3 aim = pursueTarget && leanT
                          ? leanT->position()
                          : (t ? t->position() + t->up() * targetEyeHeight : lastVisibleTargetPosition);
        // Stored before the sight test, so it follows the target even while hidden; RotateTowards
        // faces this point when pursueTarget is set. Any target switch CanSeeTarget makes reaches
        // the aim on the next tick.
        lastVisibleTargetPosition = aim;
        CanSeeTarget();

        if (targetVisible && target) {
            // Each sighting renews a six-second memory: last seen at 40, the NPC goes on searching
            // until 46.
            timeout = Now() + 6.0f;
            if (d > combat.shootRange) {
                if (!pursuit.huntPlayer) SearchTarget(aim);
            } else {
                // A running turn is left alone, since starting another would stop it and begin its
                // two seconds afresh.
                if (!turning) StartRotateTowards(aim, 20.0f, 2.0f, true);
                speedAmt = 0.0f;
                SetSpeed(0.0f);
                if (agent) agent->speed = 0.0f;
            }
            // The standstill above has already been applied through SetSpeed and the agent. This
            // stores the speed for the next TravelToPoint, which would otherwise set off at zero.
            speedAmt = pursuit.runSpeed;
            const Vector3 eye = pos + myTransform->up() * perception.eyeHeight;
            Vector3 toAim = aim - eye;
            // Height is dropped from both vectors, so a target on higher or lower ground is judged
            // by horizontal direction alone.
            toAim.y = 0.0f;
            Vector3 forward = myTransform->forward();
            forward.y = 0.0f;
            const float angle = engine::Math::Angle(forward, toAim);
            if (d < combat.shootRange && angle < kShootAngle) {
                // Awaiting the shot holds this loop until recovery is over, so no sight test or
                // chase from here interrupts it.
                if (attackFinished)
                    co_await Shoot();
                else
                    StopMoving();
            }
        } else if (pursuit.huntPlayer || !attackFinished) {
            // A hunter keeps running at the player; an attack under way finishes first.
        } else if (timeout > Now()) {
            speedAmt = pursuit.runSpeed;
            SetSpeed(speedAmt);
            // The chase heads for where the target really is, not for where it was last seen.
            SearchTarget(Vector3(0.0f));
        } else {
            heardPlayer = false;
            heardTarget = false;
            alertTaunt = false;
            StopMoving();
            target = nullptr;
            co_return;
        }
        co_await engine::Seconds(kTickSeconds);
    }
}

// Holds attackFinished false from pose to recovery. Meanwhile TravelToPoint refuses to move the
// NPC and SetSpeed will not select the idle pose.
engine::Routine AI::Shoot() {
    attackFinished = false;
    engine::Transform* pivot = Model().parent();
    if (engine::Animator* animator = AnimatorComponent.Get()) {
        animator->SetBool("Idle", false);
        animator->SetBool("Walk", false);
        animator->SetBool("Run", false);
        animator->SetBool("Attacking", true);
        // The shooting pose turns the model's pivot, never the NPC itself (the agent steers that).
        if (pivot && pivot != myTransform.Get()) {
            const Vector3 e = pivot->localEulerAngles();
            pivot->SetLocalEulerAngles(Vector3(e.x, 30.0f, e.z));
        }
        if (isTopCharacter)
            if (BodyRotateSegmentEnemy* seg = TopSegment()) seg->SetEnabled(true);
    } else if (HasClip(AnimationComponent.Get(), "shoot")) {
        AnimationComponent->CrossFade("shoot", 0.1f);
    }
    // Must follow attackFinished = false: SetSpeed(0) then clears Idle but leaves Attacking set,
    // so the pose survives the stop.
    speedAmt = 0.0f;
    SetSpeed(0.0f);
    if (agent) agent->Stop();
    co_await engine::Seconds(combat.delayShootTime);

    if (NPCAttack* weapon = NPCAttackComponent.Get()) weapon->Fire();
    if (voice.cancelAttackTaunt && vocalFx) vocalFx->Stop();
    // Two seconds during which idle poses are held back and other NPCs targeting this one can hear
    // it fight, see CanSeeTarget.
    attackTime = Now() + 2.0f;

    float recovery;
    if (animated.useAnimator) {
        // The wind-up counts again here, after the shot. With delayShootTime 0.2 and shotDuration
        // 1.0 the recovery lasts between 1.2 and 1.95 seconds.
        recovery =
            combat.delayShootTime + engine::Random::Range(combat.shotDuration, combat.shotDuration + 0.75f);
    } else {
        engine::Animation* anim = AnimationComponent.Get();
        const engine::AnimationState* shoot = anim ? anim->player().Find("shoot") : nullptr;
        // Without an animator the clip length is added too: a 0.5 s clip, 0.2 delay, 1.0
        // shotDuration and 0.4 randShotDelay give 1.7 to 2.1 seconds. A missing clip counts as
        // zero.
        recovery = (shoot ? shoot->length() : 0.0f) + combat.delayShootTime +
                   engine::Random::Range(combat.shotDuration, combat.shotDuration + combat.randShotDelay);
    }
    co_await engine::Seconds(recovery);
    attackFinished = true;
    if (engine::Animator* animator = AnimatorComponent.Get()) animator->SetBool("Attacking", false);
}

void AI::StartRotateTowards(Vector3 position, float rotationSpeed, float duration, bool attacking) {
    StopRoutine(kRotateTowards);
    StartRoutine(kRotateTowards, RotateTowards(position, rotationSpeed, duration, attacking));
}

// Turns the NPC in place until duration runs out or cancelRotate is set. While turning is true,
// AttackTarget and CommandNPC do not start another turn.
engine::Routine AI::RotateTowards(Vector3 position, float rotationSpeed, float duration, bool attacking) {
    const float start = Now();
    SetSpeed(0.0f);
    if (agent) agent->Stop();
    while (Now() - start < duration && !cancelRotate) {
        turning = true;
        Vector3 face;
        engine::Transform* t = target.Get();
        if (pursueTarget) {
            face = lastVisibleTargetPosition;
        } else if (attacking && t && (TargetIsPlayer() || TargetIsLiveNpc())) {
            // The facing point is refreshed every frame here, so the NPC tracks a moving target;
            // the position argument serves when there is no such target.
            lastVisibleTargetPosition = t->position() + t->up() * targetEyeHeight;
            face = lastVisibleTargetPosition;
        } else {
            face = position;
            lastVisibleTargetPosition = position;
        }
        const Vector3 offset = face - myTransform->position();
        if (offset.x == 0.0f || offset.z == 0.0f) break;
        const engine::Quaternion look = engine::Math::LookRotation(Vector3(offset.x, 0.0f, offset.z));
        // The factor is a share of the remaining angle, so the turn eases out: speed 20 at a 0.016
        // s frame covers about a third of what is left.
        const engine::Quaternion turned =
            engine::Math::Slerp(myTransform->rotation(), look, rotationSpeed * engine::Time::deltaTime());
        // Keeps just the yaw, so the NPC stays upright whatever the interpolation yields.
        myTransform->SetRotation(engine::Math::Euler(0.0f, engine::Math::ToEuler(turned).y, 0.0f));
        co_await engine::NextFrame();
    }
    turning = false;
    // The request is used up here, so it does not also cut short the next turn.
    cancelRotate = false;
}

}  // namespace game

// AI: movement and animation, orders and voice (see ai.h).
#include "game/enemies/ai_internal.h"

namespace game {

// ---------------------------------------------------------------------------------------------
// Movement and animation

void AI::TravelToPoint(Vector3 position) {
    // A shot in progress pins the NPC; the request is dropped, not queued, so callers repeat it on
    // a later tick.
    if (!attackFinished) return;
    engine::NavMeshAgent* a = agent.Get();
    if (!a || !a->isActiveAndEnabled()) return;
    // The destination is set before SetSpeed, because SetSpeed checks hasPath and shows idle
    // without one.
    a->SetDestination(position);
    a->Resume();
    a->speed = speedAmt;
    SetSpeed(speedAmt);
}

// Also zeroes the stored speedAmt, so callers must choose a speed again before the next
// TravelToPoint.
void AI::StopMoving() {
    speedAmt = 0.0f;
    if (engine::NavMeshAgent* a = agent.Get(); a && a->isActiveAndEnabled()) a->Stop();
    SetSpeed(0.0f);
}

void AI::StopAndIdle() {
    StopMoving();
    ShowIdlePose(true);
}

// Passing false forces the idle pose. Passing true respects a recent shot: Idle stays off until
// the attack is finished and attackTime has passed.
void AI::ShowIdlePose(bool whenStopping) {
    if (engine::Animator* animator = AnimatorComponent.Get()) {
        animator->SetBool("Idle", !whenStopping || (attackFinished && attackTime < Now()));
        animator->SetBool("Walk", false);
        animator->SetBool("Run", false);
    } else if (HasClip(AnimationComponent.Get(), "idle")) {
        AnimationComponent->CrossFade("idle", 0.3f);
    }
}

// Chooses animation and step rhythm; the agent's own speed is set by callers. With walkSpeed 1.5,
// a speed of 4 runs and exactly 1.5 walks, but without a path either shows idle.
void AI::SetSpeed(float speed) {
    const bool hasPath = agent && agent->isActiveAndEnabled() && agent->hasPath();
    const bool run = speed > pursuit.walkSpeed && hasPath;
    const bool walk = !run && speed > 0.0f && hasPath;
    // The negative value marks standing still: PlayFootSteps stays silent and UpdateModelYaw turns
    // to idleYaw.
    stepInterval = run ? footsteps.runStepTime : walk ? footsteps.walkStepTime : -1.0f;
    if (engine::Animator* animator = AnimatorComponent.Get()) {
        if (run) {
            animator->SetBool("Attacking", false);
            animator->SetBool("Run", true);
            animator->SetBool("Walk", false);
            animator->SetBool("Idle", false);
            // Undoes the pivot turn that Shoot applied, which would otherwise leave the model
            // running sideways.
            ResetRotation();
        } else if (walk) {
            animator->SetBool("Walk", true);
            animator->SetBool("Run", false);
            animator->SetBool("Idle", false);
            animator->SetBool("Attacking", false);
        } else {
            // attackTime lies two seconds past the last shot, so the NPC does not drop into idle
            // as soon as a short recovery ends.
            if (attackFinished && attackTime < Now()) {
                animator->SetBool("Idle", true);
                animator->SetBool("Attacking", false);
            } else {
                animator->SetBool("Idle", false);
            }
            animator->SetBool("Walk", false);
            animator->SetBool("Run", false);
        }
        return;
    }
    engine::Animation* anim = AnimationComponent.Get();
    const char* clip = run ? "run" : walk ? "walk" : "idle";
    // Without an animator, a model lacking the wanted clip keeps playing what it has.
    if (HasClip(anim, clip)) anim->CrossFade(clip);
}

void AI::ResetRotation() {
    engine::Transform* pivot = Model().parent();
    // If the pivot were the NPC's own transform, resetting it would wipe out the NPC's facing. The
    // quaternion is the identity, with w first.
    if (pivot && pivot != myTransform.Get())
        pivot->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (isTopCharacter)
        if (BodyRotateSegmentEnemy* seg = TopSegment()) seg->SetEnabled(false);
}

BodyRotateSegmentEnemy* AI::TopSegment() const {
    return Model().gameObject()->GetComponentInChildren<BodyRotateSegmentEnemy>(true);
}

// The interval is read again after each wait, so a change of pace takes effect from the next step.
engine::Routine AI::PlayFootSteps() {
    while (true) {
        if (!footsteps.footSteps.empty() && stepInterval > 0.0f)
            if (engine::AudioSource* source = footstepsFx.Get()) {
                const engine::AssetPath& clip = RandomClip(footsteps.footSteps);
                source->volume = footsteps.footStepVol;
                source->pitch = 1.0f;
                source->PlayOneShot(clip, 1.0f);
            }
        if (stepInterval > 0.0f)
            co_await engine::Seconds(stepInterval);
        else
            co_await engine::NextFrame();
    }
}

engine::Routine AI::UpdateModelYaw() {
    while (true) {
        const float goal = stepInterval > 0.0f ? animated.movingYaw : animated.idleYaw;
        // Limited to 180 degrees per second, so going from an idle yaw of 0 to a moving yaw of 90
        // takes half a second.
        yawAmt = engine::Math::MoveTowards(yawAmt, goal, 180.0f * engine::Time::deltaTime());
        // Written only when it changes: the rag-doll bodies under the model follow its transform.
        if (yawAmt != lastModelYaw_) {
            Model().SetLocalRotation(engine::Math::Euler(0.0f, yawAmt, 0.0f));
            lastModelYaw_ = yawAmt;
        }
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------------------------------------
// Orders and voice

void AI::GoToPosition(Vector3 position, bool run) {
    // Just records the order; no path is set here. cancelRotate makes a turn in progress end at
    // its next check, so it does not hold the NPC in place.
    startPosition = position;
    orderedMove = run;
    cancelRotate = true;
}

void AI::ChangeFaction(int faction) {
    // The current target was picked under the old faction, so it is dropped rather than carried
    // over.
    target = nullptr;
    combat.factionNum = faction;
}

// All speech shares one source, so a new line replaces the one playing. The slight random pitch
// keeps repeated clips from sounding identical. A missing source or empty clip leaves the current
// line untouched.
void AI::Say(const engine::AssetPath& clip, float volume, float spatialBlend) {
    engine::AudioSource* voice = vocalFx.Get();
    if (!voice || clip.empty()) return;
    voice->clip = clip;
    voice->volume = volume;
    voice->pitch = engine::Random::Range(0.94f, 1.0f);
    voice->spatialBlend = spatialBlend;
    voice->Play();
}

void AI::SayRandom(const std::vector<engine::AssetPath>& clips, float volume) {
    if (clips.empty()) return;
    Say(RandomClip(clips), volume, 1.0f);
}

bool AI::Alive() const {
    // An NPC without a damage component counts as not alive.
    const CharacterDamage* damage = Damage();
    return damage && damage->HitPoints() > 0.0f;
}

bool AI::TakesOrders() const {
    return combat.factionNum == 1 && pursuit.followOnUse && enabled();
}

// One use press does two separate things: it toggles following, at most once every half second,
// and it counts towards the joke. Presses too quick for the toggle still reach the joke counter.
void AI::CommandNPC() {
    const float now = Now();
    if (combat.factionNum == 1 && pursuit.followOnUse && commandedTime + 0.5f < now) {
        commandedTime = now;
        orderedMove = false;
        // A cancel left over from GoToPosition would end the turn below before its first step.
        cancelRotate = false;
        if (attackFinished && !turning)
            if (engine::Transform* player = playerTransform.Get())
                StartRotateTowards(player->position(), 10.0f, 2.0f, false);
        float jokeLength = 0.0f;
        if (!voice.jokeFx.empty())
            if (auto clip = engine::AudioClips::Get(voice.jokeFx)) jokeLength = clip->length();
        // A joke begun at 10 with a 3 second clip suppresses the stay and follow replies until 13,
        // as they would cut it off. Following is toggled all the same.
        const bool joking = !voice.jokeFx.empty() && now < jokePlaying + jokeLength;
        if (pursuit.followPlayer) {
            if ((!voice.stayFx1.empty() || !voice.stayFx2.empty()) && !joking)
                Say(engine::Random::value() > 0.5f ? voice.stayFx1 : voice.stayFx2, voice.vocalVol, 1.0f);
            // The spot where the NPC was told to stay becomes its new start position.
            startPosition = myTransform->position();
            pursuit.followPlayer = false;
        } else {
            if ((!voice.followFx1.empty() || !voice.followFx2.empty()) && !joking)
                Say(engine::Random::value() > 0.5f ? voice.followFx1 : voice.followFx2, voice.vocalVol, 1.0f);
            pursuit.followPlayer = true;
        }
    }
    if (!voice.jokeFx.empty() && combat.factionNum == 1 && pursuit.followOnUse) {
        // Counts presses less than half a second apart; the first of a series counts regardless of
        // timing. A slower press resets the count and is not counted itself. With jokeActivate 3,
        // the fourth quick press triggers the joke.
        if (now - talkedTime < 0.5f || jokeCount == 0) {
            ++jokeCount;
            talkedTime = now;
        } else {
            jokeCount = 0;
        }
        if (jokeCount > voice.jokeActivate) {
            const engine::AssetPath& clip =
                voice.jokeFx2.empty() ? voice.jokeFx
                                      : (engine::Random::value() > 0.5f ? voice.jokeFx : voice.jokeFx2);
            Say(clip, voice.vocalVol, 1.0f);
            jokePlaying = now;
            jokeCount = 0;
        }
    }
}

}  // namespace game

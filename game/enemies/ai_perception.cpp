// AI: perception, what an NPC sees and hears of its target (see ai.h).
#include "game/enemies/ai_internal.h"

namespace game {

namespace {
// A shot carries to an NPC's ears for this long after it is fired...
constexpr float kShotHeardFor = 2.0f;
// ...unless the player landed from a drop within this long (the landing masks it).
constexpr float kLandingMasksShots = 2.5f;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Perception

engine::Transform* AI::LeanTransform() const {
    // Walker details go through these null-tolerant getters, so an NPC without a player view sees
    // no lean point and no capsule.
    const PlayerView* walker = FPSWalker.Get();
    return walker ? walker->LeanTransform() : nullptr;
}

engine::CapsuleCollider* AI::PlayerCapsule() const {
    const PlayerView* walker = FPSWalker.Get();
    return walker ? walker->Capsule() : nullptr;
}

float AI::PlayerCapsuleHeight() const {
    const engine::CapsuleCollider* capsule = PlayerCapsule();
    return capsule ? capsule->height() : 0.0f;
}

bool AI::TargetIsPlayer() const {
    const engine::Transform* t = target.Get();
    return t && t == playerTransform.Get();
}

bool AI::TargetIsLean() const {
    const engine::Transform* t = target.Get();
    return t && t == LeanTransform();
}

// Death is read from the other AI's enabled flag. This is not the opposite of TargetNpcDead: with
// no AI reference both are false.
bool AI::TargetIsLiveNpc() const {
    const AI* other = TargetAIComponent.Get();
    return other && other->enabled() && target;
}

bool AI::TargetIsAttackable() const {
    return TargetIsPlayer() || TargetIsLean() || TargetIsLiveNpc();
}

bool AI::TargetNpcDead() const {
    const AI* other = TargetAIComponent.Get();
    return other && !other->enabled();
}

bool AI::InOwnHierarchy(const engine::Transform* t) const {
    return t && t->IsChildOf(myTransform.Get());
}

// Fills sightHits_ for CanSeeTarget. dir must be unit length, since distances along it are added
// up. A zero radius takes the plain ray, a positive one a chain of sweeps.
void AI::SightCast(const Vector3& eye, const Vector3& dir, float distance, float sphereRadius) {
    constexpr auto kNoTriggers = engine::QueryTriggerInteraction::Ignore;
    if (sphereRadius <= 0.0f) {
        engine::Physics::RaycastAll(eye, dir, sightHits_, distance, searchMask, kNoTriggers);
        return;
    }
    // A sweep reports only the first collider it meets: sweep on past the NPC's own parts.
    sightHits_.clear();
    Vector3 origin = eye;
    float travelled = 0.0f;
    // Eight sweeps at most, so an NPC with many colliders of its own cannot keep the loop going.
    for (int i = 0; i < 8 && travelled < distance; ++i) {
        engine::RaycastHit hit;
        if (!engine::Physics::SphereCast(origin, sphereRadius, dir, hit, distance - travelled, searchMask,
                                         kNoTriggers))
            break;
        // Each sweep measures from its own origin, so the distance is converted back to one from
        // the eye: own part at 0.3, restart at 0.35, next hit 2.0 further on gives 2.35.
        const float reached = travelled + hit.distance;
        hit.distance = reached;
        sightHits_.push_back(hit);
        // The first hit outside the NPC decides the view, so nothing behind it is collected.
        if (!InOwnHierarchy(hit.transform())) break;
        // The extra 0.05 moves the next sweep beyond the surface just hit.
        const float step = reached - travelled + 0.05f;
        origin += dir * step;
        travelled += step;
    }
}

// Works in stages: drop a dead or inactive target, let hearing or leaning change the target, then
// test range, approach from behind and finally the line of sight. Early returns leave the flags
// they do not set as they were.
void AI::CanSeeTarget() {
    const float now = Now();
    if (now < spawnTime + 1.0f) return;

    engine::Transform* t = target.Get();
    if (TargetNpcDead() || (t && !t->gameObject()->activeInHierarchy())) {
        target = nullptr;
        TargetAIComponent = nullptr;
        targetVisible = false;
        heardTarget = false;
        return;
    }

    const Vector3 pos = myTransform->position();
    const Vector3 eye = pos + upVec * perception.eyeHeight;
    const PlayerView* walker = FPSWalker.Get();
    const engine::CapsuleCollider* capsule = PlayerCapsule();
    engine::Transform* player = playerTransform.Get();
    // Faction 1 ignores the player here until playerAttacked is set.
    if ((combat.factionNum != 1 || playerAttacked) && capsule && player) {
        // A quarter of the capsule height: a height of 2.0 aims 0.5 above the player's position.
        const float aimHeight = capsule->height() * 0.25f;
        const float d = Distance(eye, player->position() + upVec * aimHeight);
        if (pursuit.huntPlayer) {
            target = playerTransform;
            targetEyeHeight = aimHeight;
        } else if (!heardPlayer) {
            // A shot at 10.0 can be heard until 12.0, but a landing at 9.0 masks it until 11.5,
            // leaving half a second. An NPC already fighting another NPC does not switch to the
            // player this way.
            if (walker->DropTime() + kLandingMasksShots < now && d < perception.listenRange &&
                (!target || TargetIsPlayer() || TargetIsLean()) && lastShot_.time + kShotHeardFor > now &&
                !lastShot_.silent) {
                if (TargetIsLean()) {
                    targetEyeHeight = 0.0f;
                    pursueTarget = true;
                } else {
                    target = playerTransform;
                    targetEyeHeight = aimHeight;
                }
                timeout = now + 6.0f;
                heardPlayer = true;
                // Ends this call without a sight test. heardPlayer now skips the hearing step, so
                // the next call goes on to look.
                return;
            }
        }
        if (d < attackRangeAmt) {
            const float lean = std::fabs(walker->LeanAmount());
            engine::Transform* leanT = LeanTransform();
            // Beyond 2 units a leaning player is tracked by the lean point, provided the NPC was
            // recently attacked or heard the player. Coming close or straightening up switches
            // back to the body below.
            if (d > 2.0f && lean > 0.1f && TargetIsPlayer() && leanT &&
                (attackedTime + 6.0f > now || heardPlayer)) {
                target = leanT;
                targetEyeHeight = 0.0f;
            }
            if ((d < 2.0f || lean < 0.1f) && TargetIsLean()) {
                target = playerTransform;
                targetEyeHeight = aimHeight;
            }
        }
    }

    // The steps above may have changed target, so the earlier pointer could be stale.
    t = target.Get();
    const bool isPlayer = TargetIsPlayer();
    const bool isLean = TargetIsLean();
    if (!t || !(isPlayer || isLean || TargetIsLiveNpc())) return;

    const Vector3 aim = t->position() + t->up() * targetEyeHeight;
    targetDistance = Distance(eye, aim);
    targetDirection = engine::Math::Normalized(aim - eye);
    if (targetDistance > attackRangeAmt) {
        targetVisible = false;
        return;
    }
    // Sneaking up from behind an NPC that is not alerted.
    if (!pursuit.huntPlayer && timeout < now && attackedTime + 6.0f <= now && isPlayer && !heardPlayer &&
        walker && !walker->Sprinting() && glm::dot(targetDirection, myTransform->forward()) < -0.45f) {
        // The dot product limit of -0.45 puts the player more than about 117 degrees off the NPC's
        // forward direction. Sprinting, a recent attack or an open search window defeats the
        // approach.
        playerIsBehind = true;
        targetVisible = false;
        return;
    }
    playerIsBehind = false;

    const float agentRadius = agent ? agent->radius : 0.5f;
    // Thicker casts need a wider gap to see through. An agent radius of 0.5 gives 0.175 for the
    // player and 0.05 for the lean point; an NPC target gets a plain ray.
    SightCast(eye, targetDirection, targetDistance,
              isPlayer ? agentRadius * 0.35f
              : isLean ? agentRadius * 0.1f
                       : 0.0f);
    const engine::Collider* leanCol = walker ? walker->LeanCollider() : nullptr;
    bool blocked = false;
    for (const engine::RaycastHit& hit : sightHits_) {
        const engine::Transform* ht = hit.transform();
        if (!ht) continue;
        const engine::Collider* c = hit.collider.Get();
        // For a friendly NPC the player's body blocks the view. As shooting needs targetVisible,
        // it holds fire at a target with the player in between.
        if (combat.factionNum == 1 && !playerAttacked && c && (c == capsule || c == leanCol)) {
            blocked = true;
            break;
        }
        // Reaching the target ends the scan as clear. The NPC's own colliders are passed over, and
        // an empty hit list also counts as visible.
        if (ht->IsChildOf(t)) break;
        if (!InOwnHierarchy(ht)) {
            blocked = true;
            break;
        }
    }
    sightBlocked = blocked;
    if (!blocked) {
        targetVisible = true;
        // Makes AttackTarget and RotateTowards aim at the lean point while that is what was seen.
        pursueTarget = isLean;
        return;
    }
    // A hidden NPC gives itself away by firing: its attackTime stays ahead of now for two seconds
    // after a shot. Within listenRange that renews the search window and makes AttackTarget run
    // towards it.
    if (const AI* other = TargetAIComponent.Get(); other && TargetIsLiveNpc() && !pursuit.huntPlayer &&
                                                   other->attackTime > now &&
                                                   Distance(pos, t->position()) < perception.listenRange) {
        timeout = now + 6.0f;
        heardTarget = true;
    }
    targetVisible = false;
}

}  // namespace game

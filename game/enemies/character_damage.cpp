// CharacterDamage: see character_damage.h.
#include "game/enemies/character_damage.h"

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/minimap/minimap.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/common/events.h"
#include "game/enemies/ai.h"
#include "game/enemies/by_name.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/npc_registry.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/remove_body.h"
#include "game/mission/game_manager.h"
#include "game/player/fps_player.h"
#include "game/player/template_copy.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/weapons/arrow_object.h"
#include "game/weapons/player_weapons.h"

namespace game {

namespace Log = engine::Log;
using engine::Vector3;

namespace {

// Copies the pose of `from`'s hierarchy onto the children of `to` with the same names.
void CopyPose(const engine::Transform* from, engine::Transform* to) {
    // Only the children are posed, so the caller must place the root of `to` first. Each matched
    // child is set before its own children, because moving a parent afterwards would carry them
    // along. With duplicate names the first match in `from` is used, and a child without a match
    // keeps its template pose.
    for (engine::Transform* child : to->children()) {
        for (const engine::Transform* source : from->children()) {
            if (source->gameObject()->name() != child->gameObject()->name()) continue;
            child->SetPositionAndRotation(source->position(), source->rotation());
            CopyPose(source, child);
            break;
        }
    }
}

// A dead NPC's behaviour stops: its weapon (with the flash, when `hideFlash`), its routines, its
// agent and its AI.
void SwitchOffNpc(AI* ai, bool hideFlash) {
    // An NPC without an AI has nothing to switch off here, so callers may pass null.
    if (!ai) return;
    if (NPCAttack* weapon = ai->Attack()) {
        if (hideFlash)
            if (engine::MeshRenderer* flash = weapon->muzzleFlash.Get()) flash->SetEnabled(false);
        weapon->SetEnabled(false);
    }
    ai->StopAllRoutines();
    if (engine::NavMeshAgent* agent = ai->Agent()) agent->SetEnabled(false);
    ai->SetEnabled(false);
}

// The legacy animation's "die" clip, played once, when the model has one.
void PlayDieClip(engine::Animation* legacy) {
    // A model without a "die" clip is left as it is, which lets callers pass whatever
    // ModelAnimation gave them, null included.
    if (!legacy || !(*legacy)["die"]) return;
    (*legacy)["die"]->wrapMode = engine::WrapMode::Once;
    legacy->Play("die");
}

// The push of a blast: away from a point 2.5 units below it, by a random factor in [lo, hi].
Vector3 BlastPush(const Vector3& attackerPos, const Vector3& bodyPos, float lo, float hi) {
    // Lowering the origin gives the push an upward part even on level ground: a blast at (0, 0, 0)
    // and a body at (0, 0, 5) give the direction (0, 0.45, 0.89). The factor is drawn anew on each
    // call, so parts pushed in a loop get different strengths.
    return engine::Math::Normalized(bodyPos - (attackerPos - Vector3(0.0f, 2.5f, 0.0f))) *
           engine::Random::Range(lo, hi);
}

}  // namespace

// Shots and blasts both end in ApplyDamage, which stores the last hit in attackerPos2, attackDir2
// and explosionCheck before it picks a death, because BodyPush and PushReplacement read them
// later. A rag-doll death only sets ragdollActive; Update then makes the physical switch and
// records it in ragdollState. HeadShot is a separate way out that skips ApplyDamage.
CS_DEFINE_TYPE(CharacterDamage, engine::Behaviour)
void CharacterDamage::Reflect(engine::TypeBuilder<CharacterDamage>& t) {
    t.Field("hitPoints", &CharacterDamage::hitPoints)
        .Field("attackForce", &CharacterDamage::attackForce)
        .Field("gunItem", &CharacterDamage::gunItem)
        .Field("gunObj", &CharacterDamage::gunObj)
        .Field("gunStayTime", &CharacterDamage::gunStayTime)
        .Field("ragdollActive", &CharacterDamage::ragdollActive)
        .Field("hasDieAnim", &CharacterDamage::hasDieAnim)
        .Field("deadReplacement", &CharacterDamage::deadReplacement)
        .Field("dieSound", &CharacterDamage::dieSound)
        .Field("notParent", &CharacterDamage::notParent)
        .Field("removeBody", &CharacterDamage::removeBody)
        .Field("bodyStayTime", &CharacterDamage::bodyStayTime)
        .Field("sloMoDeathChance", &CharacterDamage::sloMoDeathChance)
        .Field("sloMoDeathTime", &CharacterDamage::sloMoDeathTime)
        .Field("sloMoBackstab", &CharacterDamage::sloMoBackstab)
        .Field("sloMoBackstabTime", &CharacterDamage::sloMoBackstabTime)
        .Field("AIComponent", &CharacterDamage::AIComponent)
        .Method("DisableBody", &CharacterDamage::DisableBody)
        .Method("HeadShot", &CharacterDamage::HeadShot);
}

bool CharacterDamage::Validate(std::string& error) const {
    // Written as a negated comparison so that NaN is refused as well as 0 and negative values.
    if (!(hitPoints > 0.0f)) return error = "hitPoints must be above 0", false;
    if (!IsTemplatePath(gunItem, "gunItem", error)) return false;
    if (!IsTemplatePath(deadReplacement, "deadReplacement", error)) return false;
    if (bodyStayTime < 0.0f) return error = "bodyStayTime must not be negative", false;
    if (sloMoDeathChance < 0.0f || sloMoDeathChance > 1.0f)
        return error = "sloMoDeathChance must lie in [0, 1]", false;
    if (sloMoDeathTime < 0.0f) return error = "sloMoDeathTime must not be negative", false;
    if (sloMoBackstabTime < 0.0f) return error = "sloMoBackstabTime must not be negative", false;
    return true;
}

void CharacterDamage::OnEnable() {
    enemyAIScript = GetComponent<EnemyAi>();
    myTransform = transform();
    RemoveBodyComponent = GetComponent<RemoveBody>();
    // The remover stays off while the NPC lives; SetUpRemoveBody switches it on at death.
    if (removeBody && RemoveBodyComponent) RemoveBodyComponent->SetEnabled(false);
    if (!AIComponent) AIComponent = GetComponent<AI>();
    // Taken again whenever the component is enabled, so the retaliation threshold in ApplyDamage
    // is relative to the hit points held at the last enabling.
    initialHitPoints = hitPoints;
    std::vector<engine::Rigidbody*> found;
    gameObject()->GetComponentsInChildren(found, true);
    // Cleared first, or enabling the component again would list the same bodies twice.
    bodies.clear();
    for (engine::Rigidbody* b : found) bodies.emplace_back(b);
}

void CharacterDamage::Update() {
    // Fewer than two bodies cannot form a rag doll. ApplyDamage picks the rag-doll death by the
    // same count, so change both together.
    if (bodies.size() < 2) return;
    // ragdollState is true while the animated set-up is in force, so equal flags mean that a
    // switch is due. A living NPC starts at false/false, gets ApplyAnimated and rests at
    // false/true; death makes it true/true, ApplyRagdoll runs, and it rests at true/false.
    if (ragdollActive && ragdollState)
        ApplyRagdoll();
    else if (!ragdollActive && !ragdollState)
        ApplyAnimated();
}

AI* CharacterDamage::Ai() const {
    return AIComponent.Get();
}

// The player is looked up through the AI's weapons first, then through the FPSPlayer instance. The
// routine is started on the player, not on this component, so it does not depend on an NPC that is
// about to be switched off or destroyed.
void CharacterDamage::StartBulletTime(float duration) const {
    FPSPlayer* player = nullptr;
    if (const AI* ai = AIComponent.Get())
        if (const PlayerWeapons* weapons = ai->Weapons(); weapons && weapons->Player())
            player = weapons->Player()->GetComponent<FPSPlayer>();
    if (!player) player = FPSPlayer::instance.Get();
    if (player) player->StartRoutine(player->ActivateBulletTime(duration));
}

void CharacterDamage::ApplyDamage(float damage, Vector3 attackDir, Vector3 attackerPos,
                                  engine::Transform* attacker, bool isPlayer, bool isExplosion,
                                  engine::Rigidbody* hitBody, float bodyForce) {
    // The retaliation test below uses the hit points from before this hit. Starting at 100 the
    // threshold is 65, so a first hit of 40 does not provoke the NPC, but the next one does, at
    // 60.
    AI* ai = AIComponent.Get();
    const float now = engine::Time::time();

    // Retaliation: a badly hurt NPC turns on whoever hurt it.
    if (ai && hitPoints < 0.65f * initialHitPoints && attacker && !isExplosion)
        ai->Retaliate(attacker, isPlayer);

    // Lethality is judged on the plain damage, so a hit that kills anyway never reaches the
    // back-stab branch or its bullet time.
    if (hitPoints - damage <= 0.0f) {
        hitPoints = 0.0f;
    } else {
        const PlayerWeapons* weapons = ai ? ai->Weapons() : nullptr;
        const HeldWeapon* weapon = weapons ? weapons->WeaponInHand() : nullptr;
        // Only the player stabs: another NPC's shot is no back-stab because the player holds a knife.
        if (isPlayer && ai && ai->PlayerIsBehind() && weapon &&
            (weapon->MeleeSwingDelay() > 0.0f || weapon->MeleeActive())) {
            // A back-stab that would not kill by plain damage counts 32 times: 5 damage takes an
            // NPC from 100 to -60. The result may be negative, which is why the death test below
            // asks for "above 0" and not for exactly 0.
            hitPoints -= 32.0f * damage;
            if (sloMoBackstab) StartBulletTime(sloMoBackstabTime);
        } else {
            hitPoints -= damage;
        }
    }

    // These must be stored before a death is chosen below: the pushes on the body read them, and
    // BodyPush does so only after a delay.
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    explosionCheck = isExplosion;
    if (ai) ai->NoteAttacked(now);

    if (hitPoints > 0.0f) return;
    // This stands before the deathHandled_ check, so further hits on a corpse publish Fell again
    // and a subscriber may see it more than once for one NPC. The Counted stage is published from
    // RagDollDie, behind that check.
    if (IsEnemy()) Events().killReported.Publish(KillReported{gameObject(), KillReported::Stage::Fell});
    if (ai) ai->StopVoice();
    // The strict comparison makes a chance of 0 switch the effect off, while 0.25 gives it on
    // about one roll in four.
    if (isPlayer && engine::Random::value() < sloMoDeathChance) StartBulletTime(sloMoDeathTime);
    // A corpse still takes hits, but it dies (and is counted) once.
    if (deathHandled_) return;
    // The number of bodies decides first: a jointed model falls by physics even when hasDieAnim is
    // set. With one body or none the die clip is used if there is one, and otherwise Die handles
    // the replacement.
    if (bodies.size() > 1) {
        if (!ragdollActive) RagDollDie(hitBody, bodyForce, false);
    } else if (hasDieAnim) {
        RagDollDie(hitBody, bodyForce, true);
    } else {
        Die();
    }
}

void CharacterDamage::TakeBlast(const Blast& blast) {
    // A blast has no direction and no single hit part. The zero direction is harmless to the
    // pushes because explosionCheck makes them work from the blast's centre instead. It is passed
    // as not from the player, so it causes neither a back-stab nor death bullet time.
    ApplyDamage(blast.amount, engine::Vector3(0.0f), blast.centre, blast.source, false, true, nullptr, 0.0f);
}

bool CharacterDamage::TakeShot(const PlayerShot& shot) {
    // Looks on this object only, unlike the AIComponent reference, which content may point at
    // another object.
    const AI* ai = GetComponent<AI>();
    if (!ai) {
        // The simple stationary enemy has no AI to hurt: a shot on its head ends it, others glance off.
        const EnemyAi* simple = enemyAIScript.Get();
        if (!simple || simple->dead() || !gameObject()->CompareTag("Head")) return false;
        HeadShot();
        return true;
    }
    // SwitchOffNpc disables the AI at death, so from then on shots are refused here, while
    // TakeBlast still gets through.
    if (!ai->enabled()) return false;
    ApplyDamage(shot.amount, shot.direction, shot.from, shot.attacker, true, false, nullptr, 0.0f);
    return true;
}

bool CharacterDamage::IsEnemy() const {
    const AI* ai = AIComponent.Get();
    // An NPC without an AI counts as an enemy; faction 1 is the player's side.
    return !ai || ai->combat.factionNum != 1;
}

// The spawner is told only about NPCs it spawned itself; the registry is told about any NPC with
// an AI.
void CharacterDamage::Unregister() {
    AI* ai = AIComponent.Get();
    if (!ai) return;
    if (NPCRegistry* registry = ai->Registry()) registry->UnregisterNPC(ai);
    if (ai->spawned)
        if (NPCSpawner* spawner = ai->Spawner()) spawner->UnregisterSpawnedNPC(ai);
}

// Keeps the player from bumping into the body. It is used both for the NPC's own colliders and for
// those of a replacement.
void CharacterDamage::IgnorePlayerCapsule(engine::GameObject* root) const {
    const AI* ai = AIComponent.Get();
    engine::CapsuleCollider* capsule = ai ? ai->PlayerCapsule() : nullptr;
    if (!capsule || !root) return;
    std::vector<engine::Collider*> cols;
    root->GetComponentsInChildren(cols, true);
    for (engine::Collider* c : cols) engine::Physics::IgnoreCollision(c, capsule, true);
}

// The remover's own bodyStayTime is overwritten only when removeBody is set; otherwise the remover
// is just kept off and the body stays.
void CharacterDamage::SetUpRemoveBody(RemoveBody* remover) const {
    if (!remover) return;
    if (removeBody) {
        remover->bodyStayTime = bodyStayTime;
        remover->SetEnabled(true);
    } else {
        remover->SetEnabled(false);
    }
}

void CharacterDamage::RagDollDie(engine::Rigidbody* hitBody, float bodyForce, bool anim) {
    (void)bodyForce;  // passed on by the callers, not used
    // Set before anything else, so that a hit arriving during the steps below cannot start a
    // second death.
    deathHandled_ = true;
    Log::Info("RagDollDie");
    // The player's allies die too; only an enemy's death counts towards the mission, and says so.
    if (IsEnemy()) {
        Log::Info("increment count");
        Events().killReported.Publish(KillReported{gameObject(), KillReported::Stage::Counted});
    }
    // Called by name, so the string must match the Method entry in Reflect. The NPC is switched
    // off after 5 seconds whatever removeBody and bodyStayTime say.
    Invoke("DisableBody", 5.0f);

    AI* ai = AIComponent.Get();
    engine::Transform* model = ai ? ai->animated.objectWithAnims.Get() : nullptr;
    if (model)
        if (auto* marker = model->gameObject()->GetComponentInChildren<engine::MinimapMarker>(true))
            marker->isActive = false;
    if (!dieSound.empty())
        PlayAudioAtPos::PlayClipAt(dieSound, transform()->position(), 1.0f, 1.0f, 1.0f, 1.0f, 500.0f);
    Unregister();

    engine::Animation* legacy = ai ? ai->ModelAnimation() : nullptr;
    engine::Animator* animator = ai ? ai->ModelAnimator() : nullptr;
    // The model's animation must stop writing poses, or it would fight the physics; with a death
    // animation it has to stay on.
    if (!hasDieAnim) {
        if (animator)
            animator->SetEnabled(false);
        else if (legacy)
            legacy->SetEnabled(false);
    }
    // The clip and the rag doll exclude each other: ragdollActive stays unset for the clip, so
    // Update leaves the bodies alone.
    if (anim)
        PlayDieClip(legacy);
    else
        ragdollActive = true;

    SwitchOffNpc(ai, true);
    // The routine runs on this component, so the StopAllRoutines that SwitchOffNpc calls on the AI
    // does not end it.
    if (!hasDieAnim) StartRoutine(BodyPush(hitBody));
    SetUpRemoveBody(RemoveBodyComponent.Get());
    IgnorePlayerCapsule(gameObject());
    // The body falls the moment the NPC dies, not a frame later.
    Update();
}

// Takes a Ref and not a pointer because the body may be destroyed during the wait; the Ref is
// resolved only afterwards.
engine::Routine CharacterDamage::BodyPush(engine::Ref<engine::Rigidbody> hitBody) {
    // The wait lets the bodies turn dynamic first, since a kinematic body does not react to
    // forces.
    co_await engine::Seconds(0.02f);
    if (explosionCheck) {
        // All parts share one direction, from below the blast to the NPC's own position, but draw
        // separate strengths between 2.5 and 4.5.
        for (const auto& ref : bodies)
            if (engine::Rigidbody* body = ref.Get())
                body->AddForce(BlastPush(attackerPos2, transform()->position(), 2.5f, 4.5f),
                               engine::ForceMode::Impulse);
    } else if (engine::Rigidbody* body = hitBody.Get()) {
        body->AddForce(attackDir2 * attackForce, engine::ForceMode::Impulse);
    }
}

// Animation goes off before the bodies turn dynamic, so the two never drive the same parts
// together. An Animator takes precedence, and the legacy animation is touched only when there is
// none.
void CharacterDamage::ApplyRagdoll() {
    const AI* ai = AIComponent.Get();
    if (engine::Animator* animator = ai ? ai->ModelAnimator() : nullptr) {
        animator->SetEnabled(false);
    } else if (engine::Animation* legacy = ai ? ai->ModelAnimation() : nullptr) {
        legacy->Stop();
        legacy->SetEnabled(false);
    }
    engine::CapsuleCollider* capsule = ai ? ai->PlayerCapsule() : nullptr;
    const bool playerActive = capsule && capsule->gameObject()->activeInHierarchy();
    if (ai) {
        // Starting j at i + 1 visits each pair once: 4 colliders give 6 pairs. Passing false makes
        // the parts collide with each other again, so the limbs do not sink into one another,
        // while the player's capsule is set to pass through them.
        const auto& cols = ai->Colliders();
        for (size_t i = 0; i < cols.size(); ++i) {
            engine::Collider* a = cols[i].Get();
            if (!a) continue;
            for (size_t j = i + 1; j < cols.size(); ++j)
                if (engine::Collider* b = cols[j].Get()) engine::Physics::IgnoreCollision(a, b, false);
            if (playerActive) engine::Physics::IgnoreCollision(a, capsule, true);
        }
    }
    for (const auto& ref : bodies)
        if (engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(false);

    // The held gun is hidden and a pickup copy takes its place, remembered in gunInst so that
    // ApplyAnimated can remove it again.
    if (engine::Transform* gun = gunObj.Get()) {
        gun->gameObject()->SetActive(false);
        if (engine::GameObject* pickup = CopyTemplate(gunItem)) {
            // Multiplied on the right, so the half turns are about the gun's own axes, not the
            // world's.
            const engine::Quaternion rot = gun->rotation() * engine::Math::Euler(0.0f, 180.0f, 180.0f);
            pickup->transform()->SetPositionAndRotation(gun->position() + transform()->forward() * 0.35f,
                                                        rot);
            gunInst = pickup;
            // The default of -1 leaves the pickup lying; a positive time is handed to the pickup
            // as its DestroyWeapon argument.
            if (gunStayTime > 0.0f)
                if (engine::Component* weaponPickup = byname::Find(pickup, "WeaponPickup")) {
                    Log::Info("############destroyed");
                    byname::Call(weaponPickup, "DestroyWeapon", gunStayTime);
                }
        }
    }
    // Records that the rag doll is in force, so later Updates do not repeat the switch and drop
    // another pickup.
    ragdollState = false;
}

// Also serves as the initial set-up: a living NPC passes through here on its first Update, because
// ragdollState starts false. It undoes ApplyRagdoll, taking the bodies out of the simulation
// before animation poses them again.
void CharacterDamage::ApplyAnimated() {
    for (const auto& ref : bodies)
        if (engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(true);
    const AI* ai = AIComponent.Get();
    if (engine::Animator* animator = ai ? ai->ModelAnimator() : nullptr) {
        animator->SetEnabled(true);
    } else if (engine::Animation* legacy = ai ? ai->ModelAnimation() : nullptr) {
        legacy->SetEnabled(true);
        if (legacy->player().Find("idle")) legacy->Play("idle");
    }
    if (engine::Transform* gun = gunObj.Get()) gun->gameObject()->SetActive(true);
    // The dropped copy goes when the held gun comes back, or the NPC's gun would exist twice.
    if (engine::GameObject* dropped = gunInst.Get()) {
        Log::Info("############destroyed");
        engine::Destroy(dropped);
        gunInst = nullptr;
    }
    ragdollState = true;
}

void CharacterDamage::Die() {
    deathHandled_ = true;
    if (IsEnemy()) Events().killReported.Publish(KillReported{gameObject(), KillReported::Stage::Fell});
    const GameManager* gm = GameManager::instance.Get();
    Log::Info("EnemyKilled", gm ? gm->EnemyDeaths() : 0);
    AI* ai = AIComponent.Get();
    engine::NavMeshAgent* agent = ai ? ai->Agent() : nullptr;
    if (hasDieAnim) {
        SwitchOffNpc(ai, false);
        PlayDieClip(ai ? ai->ModelAnimation() : nullptr);
        Log::Info("Die Anim");
    }
    if (!dieSound.empty())
        PlayAudioAtPos::PlayClipAt(dieSound, transform()->position(), 1.0f, 1.0f, 1.0f, 1.0f, 500.0f);
    Unregister();
    // Without a die clip SwitchOffNpc has not run, so movement and routines are stopped here. The
    // agent is asked to stop only while it is active and enabled.
    if (!hasDieAnim && ai) {
        if (agent && agent->isActiveAndEnabled()) agent->Stop();
        ai->StopAllRoutines();
    }
    // With no replacement the NPC's object stays in the world; what follows ends by destroying it.
    if (deadReplacement.empty()) return;

    // Must come before the Destroy below, which would take along anything still attached to the
    // NPC.
    ArrowObject::ReleaseStuckIn(gameObject());
    engine::GameObject* replacement = CopyTemplate(deadReplacement);
    if (replacement) {
        // The root is placed first because CopyPose sets only the children.
        replacement->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
        dead = replacement;
        CopyPose(transform(), replacement->transform());
        IgnorePlayerCapsule(replacement);
        PushReplacement(replacement);
        SetUpRemoveBody(replacement->GetComponent<RemoveBody>());
    }
    Log::Info("############destroyed");
    engine::Transform* parent = transform()->parent();
    // With notParent set and a parent present, the parent is destroyed and the NPC goes with it;
    // otherwise only the NPC's own object goes. This happens even when the replacement could not
    // be copied.
    engine::Destroy(notParent && parent ? parent->gameObject() : gameObject());
}

void CharacterDamage::PushReplacement(engine::GameObject* replacement) {
    engine::RaycastHit hit;
    // Looks along the last hit for a body part on layer 13 (8192 is 1 << 13) and pushes only that
    // one. A blast has a zero direction, so the x test sends it on to the loop below.
    if (engine::Physics::SphereCast(attackerPos2, 0.2f, attackDir2, hit, 750.0f, raymask) && hit.rigidbody &&
        attackDir2.x != 0.0f) {
        hit.rigidbody->AddForce(attackDir2 * 10.0f, engine::ForceMode::Impulse);
        return;
    }
    std::vector<engine::Rigidbody*> parts;
    replacement->GetComponentsInChildren(parts, true);
    const Vector3 pos = transform()->position();
    for (engine::Rigidbody* body : parts) {
        // A blast pushes all the parts, each with its own strength; any other hit pushes only the
        // part named "Chest", straight away from the attacker.
        if (explosionCheck)
            body->AddForce(BlastPush(attackerPos2, pos, 4.5f, 7.5f), engine::ForceMode::Impulse);
        else if (body->gameObject()->name() == "Chest")
            body->AddForce(engine::Math::Normalized(pos - attackerPos2) * 10.0f, engine::ForceMode::Impulse);
    }
}

void CharacterDamage::HeadShot() {
    hitPoints = 0.0f;
    // The pickup is hidden only when the body is due to be removed.
    if (removeBody && RemoveBodyComponent && RemoveBodyComponent->GunPickup)
        RemoveBodyComponent->GunPickup->SetActive(false);
    if (EnemyAi* simple = enemyAIScript.Get()) simple->Die();
    if (engine::GameObject* replacement = CopyTemplate(deadReplacement)) {
        replacement->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
        dead = replacement;
        // From here on the reference means the replacement's remover, no longer the one on this
        // object.
        if (RemoveBody* remover = replacement->GetComponent<RemoveBody>()) RemoveBodyComponent = remover;
        CopyPose(transform(), replacement->transform());
    }
}

void CharacterDamage::DisableBody() {
    // The AI may sit on another object than this component, and it is that object which has to
    // disappear.
    engine::GameObject* npc = AIComponent ? AIComponent->gameObject() : gameObject();
    npc->SetActive(false);
}

}  // namespace game

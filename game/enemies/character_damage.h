// CharacterDamage: an NPC's hit points and its death — as a rag doll, by its death animation, or
// replaced by a separate dead-body object — and the kill report to the mission manager, the NPC
// registry and the NPC's spawner.
//
// Rag dolls: the NPC's body parts carry rigid bodies (joined by joints) and colliders on layer 13.
// While the NPC lives the bodies are kinematic and the model is animated; the frame after
// `ragdollActive` is set they turn dynamic at once and the hit body part is pushed along the hit.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/common/blast_target.h"
#include "game/common/shot_target.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AI;
class EnemyAi;
class RemoveBody;

class CharacterDamage : public engine::Behaviour, public ShotTarget, public BlastTarget {
    CS_TYPE(CharacterDamage)
public:
    // Layer 13 only: the NPC body parts a replacement body's push looks for.
    static constexpr int kRaymask = 8192;

    // ---- Designer fields.
    float attackForce = 2.75f;
    engine::AssetPath gunItem;  // pickup prefab that replaces the held gun in a rag-doll death
    engine::Ref<engine::Transform> gunObj;
    float gunStayTime = -1.0f;
    bool hasDieAnim = false;
    engine::AssetPath deadReplacement;  // dead-body prefab that replaces the NPC
    engine::AssetPath dieSound;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15.0f;
    float sloMoDeathChance = 0.0f;
    float sloMoDeathTime = 0.9f;
    bool sloMoBackstab = true;
    float sloMoBackstabTime = 0.9f;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void Update() override;

    // `attacker` is the attacker's transform (the player's weapon, an NPC) or null; `hitBody` the
    // body part that was hit, or null; `bodyForce` that part's impulse factor.
    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Transform* attacker, bool isPlayer, bool isExplosion, engine::Rigidbody* hitBody,
                     float bodyForce);
    // A player's shot on the body: taken while its AI is on.
    Stage ShotStage() const override { return Stage::Whole; }
    bool TakeShot(const PlayerShot& shot) override;
    // A blast in reach: taken whatever the AI is doing.
    void TakeBlast(const Blast& blast) override;
    void RagDollDie(engine::Rigidbody* hitBody, float bodyForce, bool anim);
    void Die();
    void HeadShot();
    void DisableBody();

    // Starts the player's bullet time for `duration`, when the player has it.
    void StartBulletTime(float duration) const;

    // The hit points left; at 0 or below the NPC is dead (later hits lower them no further than 0).
    float HitPoints() const { return hitPoints; }
    // Set on a rag-doll death: the body parts fall freely from the next frame.
    bool RagdollActive() const { return ragdollActive; }
    // The NPC's AI (set by content, else the AI on the same object).
    AI* Ai() const;

private:
    // The tests' window on the runtime state.
    friend struct CharacterDamageProbe;

    // Content gives the starting hit points and may start an NPC as a rag doll.
    float hitPoints = 100.0f;
    bool ragdollActive = false;
    engine::Ref<AI> AIComponent;

    float initialHitPoints = 100.0f;
    std::vector<engine::Ref<engine::Rigidbody>> bodies;
    // Which physical set-up was applied last: true animated, false rag doll (or none yet).
    bool ragdollState = false;
    engine::Ref<engine::GameObject> gunInst;
    engine::Ref<engine::GameObject> dead;
    engine::Vector3 attackerPos2{0.0f};
    engine::Vector3 attackDir2{0.0f};
    bool explosionCheck = false;
    int raymask = kRaymask;
    engine::Ref<RemoveBody> RemoveBodyComponent;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<EnemyAi> enemyAIScript;

    engine::Routine BodyPush(engine::Ref<engine::Rigidbody> hitBody);
    void ApplyRagdoll();
    void ApplyAnimated();
    // Not of the player's faction: its death is a kill for the mission.
    bool IsEnemy() const;
    void Unregister();
    void IgnorePlayerCapsule(engine::GameObject* root) const;
    void SetUpRemoveBody(RemoveBody* remover) const;
    void PushReplacement(engine::GameObject* replacement);

    bool deathHandled_ = false;  // the death path (rag doll, animation or replacement) has run
};

}  // namespace game

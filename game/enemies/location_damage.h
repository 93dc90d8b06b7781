// LocationDamage: one body part of an NPC (a collider on layer 13, usually with a rag-doll rigid
// body). It scales the hits it takes by its multiplier, reports the player's hits on a head part as
// headshots, and plays the head-kill sound once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "game/common/blast_target.h"
#include "game/common/shot_target.h"
#include "game/common/use_targets.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class AI;

class LocationDamage : public engine::Behaviour, public ShotTarget, public BlastTarget, public NpcBodyPart {
    CS_TYPE(LocationDamage)
public:
    // Player hits on a head part within this distance of the NPC play the head-kill sound.
    static constexpr float kHeadShotSoundRange = 15.0f;

    engine::Ref<AI> AIComponent;
    float damageMultiplier = 1.0f;
    float damageForce = 2.75f;
    engine::AssetPath headShot;  // setting it marks the part as the head
    float sloMoKillChance = 0.0f;
    float sloMoTime = 0.9f;

    bool headShotState = false;
    engine::Ref<engine::Rigidbody> thisRigidBody;
    engine::Ref<engine::Transform> myTransform;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Transform* attacker, bool isPlayer, bool isExplosion);
    // A player's shot on the part: always taken (the part passes it to its body).
    Stage ShotStage() const override { return Stage::Part; }
    bool TakeShot(const PlayerShot& shot) override;
    // A blast in reach: taken whatever the AI is doing.
    void TakeBlast(const Blast& blast) override;
    // The NPC the part belongs to, for the player's use ray.
    InterfaceRef<NpcUnderRay> PartOwner() const override;
};

}  // namespace game

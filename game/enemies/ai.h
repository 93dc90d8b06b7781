// AI: the behaviour of one NPC. It holds a post or follows the player, patrols a waypoint group,
// senses the player and hostile NPCs by sight and hearing, picks a target, runs towards it, turns to
// face it and fires through the NPC's weapon (NPCAttack). Everything runs in routines the component
// starts itself: one mode routine (StandWatch or Patrol, each running AttackTarget as a nested step
// whenever a target is seen or heard) that ticks every 0.3 s, and the per-frame turning and model
// yaw routines with the footstep loop. Movement goes through the NavMeshAgent; the NPC moves its own
// transform only to turn.
//
// The NPC object carries this AI, a NavMeshAgent, CharacterDamage, NPCAttack and colliders, with the
// animated model on the child `objectWithAnims` (named clips "idle", "walk", "run", "shoot", "die",
// or an Animator with the bool parameters "Idle", "Walk", "Run", "Attacking"). It registers with the
// NPCRegistry on the scene object named "NPC Manager" when it is created.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "game/common/interface_ref.h"
#include "game/common/layers.h"
#include "game/common/player_view.h"
#include "game/common/use_targets.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
class NavMeshAgent;
}  // namespace engine

namespace game {

class BodyRotateSegmentEnemy;
class CharacterDamage;
class NPCAttack;
class NPCRegistry;
class NPCSpawner;
class PlayerWeapons;
class WaypointGroup;

class AI : public engine::Behaviour, public NpcUnderRay {
    CS_TYPE(AI)
public:
    // Layers that block or receive sight and shots: 0 world, 10, 11 the player's body, 13 NPC body
    // parts, 20 the player's lean collider.
    static constexpr int kSearchMask = Layers::Bit(Layers::kWorld) | Layers::Bit(Layers::kGround) |
                                       Layers::Bit(Layers::kPlayer) | Layers::Bit(Layers::kNpcPart) |
                                       Layers::Bit(Layers::kPlayerLean);
    static_assert(kSearchMask == 1059841, "the search mask is fixed");
    static constexpr float kShootAngle = 3.0f;
    static constexpr float kTickSeconds = 0.3f;
    static constexpr float kFaceTurnSpeed = 10.0f;
    static constexpr float kFaceTurnSeconds = 2.0f;

    // ---- Designer fields, grouped by concern; content writes each under its own flat key.
    bool isTopCharacter = false;
    float randomSpawnChance = 1.0f;

    // The animated model and how its clips play.
    struct Animated {
        engine::Ref<engine::Transform> objectWithAnims;
        bool useAnimator = false;
        float walkAnimSpeed = 1.0f;
        float runAnimSpeed = 1.0f;
        float shootAnimSpeed = 1.0f;
        float idleYaw = 0.0f;
        float movingYaw = 0.0f;
    } animated;

    // Where the NPC goes: its post, its patrol, following or hunting the player.
    struct Pursuit {
        float runSpeed = 6.0f;
        float walkSpeed = 1.0f;
        bool huntPlayer = false;
        bool standWatch = false;
        engine::Ref<WaypointGroup> waypointGroup;
        int firstWaypoint = 1;  // one-based
        bool patrolOnce = false;
        bool walkOnPatrol = true;
        bool followPlayer = false;
        bool followOnUse = false;
        bool leadPlayer = false;
        float pickNextDestDist = 2.5f;
    } pursuit;

    // How far the NPC sees and hears.
    struct Perception {
        float eyeHeight = 0.4f;
        float attackRange = 30.0f;
        float listenRange = 30.0f;
        float sneakRangeMod = 0.4f;
    } perception;

    // Whom the NPC fights and how it fires.
    struct Combat {
        // 1 allies of the player; 2 and 3 hostile to the player, to faction 1 and to each other.
        int factionNum = 1;
        bool ignoreFriendlyFire = false;
        float shootRange = 15.0f;
        float delayShootTime = 0.35f;
        float shotDuration = 0.0f;
        float randShotDelay = 0.75f;
    } combat;

    // Taunts, alerts and the lines an ally says when commanded.
    struct Voice {
        float vocalVol = 0.7f;
        float tauntVol = 0.7f;
        float alertVol = 0.7f;
        std::vector<engine::AssetPath> tauntSnds;
        std::vector<engine::AssetPath> alertSnds;
        float tauntDelay = 2.0f;
        float tauntChance = 0.5f;
        bool cancelAttackTaunt = false;
        engine::AssetPath stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2, jokeFx, jokeFx2;
        int jokeActivate = 33;
    } voice;

    struct Footsteps {
        std::vector<engine::AssetPath> footSteps;
        float footStepVol = 0.5f;
        float walkStepTime = 1.0f;
        float runStepTime = 1.0f;
    } footsteps;

    // Created by a spawner (which sets it through AssignSpawner before calling SpawnNPC).
    // Templates for spawners carry it set, so that they wait for the spawner.
    bool spawned = false;

    // ---- What the NPC's other components, the registry and the spawner ask and tell.
    engine::Transform* Target() const { return target.Get(); }
    // The target's AI when the target is an NPC, null for the player.
    AI* TargetNpc() const { return TargetAIComponent.Get(); }
    float TargetEyeHeight() const { return targetEyeHeight; }
    engine::Vector3 LastVisibleTargetPosition() const { return lastVisibleTargetPosition; }
    void SetLastVisibleTargetPosition(engine::Vector3 position) { lastVisibleTargetPosition = position; }
    // The world moved by `shift`: the post it returns to and the place it last saw its target move too.
    void OriginShifted(const engine::Vector3& shift) {
        startPosition += shift;
        lastVisibleTargetPosition += shift;
    }
    // Takes `t` as the target (an NPC when `npc` is set, else the player) with eyes `eyeHeight` up.
    void SetTarget(engine::Transform* t, AI* npc, float eyeHeight);
    bool HeardPlayer() const { return heardPlayer; }
    bool OrderedMove() const { return orderedMove; }
    bool PlayerIsBehind() const override { return playerIsBehind; }
    // The player's use ray: alive, and an ally that takes follow and hold orders.
    bool Alive() const override;
    bool TakesOrders() const override;
    int SearchMask() const { return searchMask; }
    // A badly hurt NPC turns once on whoever hurt it: the player (unless it ignores friendly fire)
    // or an NPC of another faction.
    void Retaliate(engine::Transform* attacker, bool byPlayer);
    // Every hit widens the sight for a while.
    void NoteAttacked(float now) { attackedTime = now; }
    bool Retaliated() const { return damaged; }
    void StopVoice();
    // Led along a chain of move triggers: while led, the next trigger of the chain waits.
    bool Followed() const { return followed; }
    void SetFollowed(bool led) { followed = led; }
    // Faces `position` at the end of a move (the move itself cancels turning).
    void FaceAfterMove(engine::Vector3 position) {
        cancelRotate = false;
        StartRotateTowards(position, kFaceTurnSpeed, kFaceTurnSeconds, false);
    }
    // The spawner that made this NPC; it sets itself and `spawned` before SpawnNPC.
    void AssignSpawner(NPCSpawner* spawner);
    NPCSpawner* Spawner() const;
    // The NPC's own parts and the scene's, resolved at enable.
    NPCAttack* Attack() const;
    CharacterDamage* Damage() const;
    engine::NavMeshAgent* Agent() const;
    engine::Animation* ModelAnimation() const;
    engine::Animator* ModelAnimator() const;
    const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return colliders; }
    PlayerWeapons* Weapons() const;
    // The registry found at enable, else the scene's.
    NPCRegistry* Registry() const;

    bool Validate(std::string& error) const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;

    // ---- Operations.
    void SpawnNPC();
    void CanSeeTarget();
    void SearchTarget(engine::Vector3 position);
    void TravelToPoint(engine::Vector3 position);
    void SetSpeed(float speed);
    void ResetRotation();
    engine::Ref<engine::Transform> PickNextWaypoint(engine::Transform* current, int index);
    void GoToPosition(engine::Vector3 position, bool run);
    void ChangeFaction(int faction);
    void CommandNPC() override;
    engine::Routine RotateTowards(engine::Vector3 position, float rotationSpeed, float duration,
                                  bool attacking);
    // Stops any turn and starts RotateTowards as the one turning routine.
    void StartRotateTowards(engine::Vector3 position, float rotationSpeed, float duration, bool attacking);

    // ---- Routines (started by the component itself).
    engine::Routine StandWatch();
    engine::Routine Patrol();
    engine::Routine AttackTarget();
    engine::Routine Shoot();
    engine::Routine PlayFootSteps();
    engine::Routine UpdateModelYaw();

    // ---- Questions about the current target.
    bool TargetIsPlayer() const;
    bool TargetIsLean() const;
    bool TargetIsLiveNpc() const;
    // The target is one an attack goes on against: the player, the player's lean or a live NPC.
    bool TargetIsAttackable() const;
    // The target was an NPC and that NPC died (its AI is disabled) or is gone.
    bool TargetNpcDead() const;
    engine::Transform* LeanTransform() const;
    // The player's body capsule, null without a player.
    engine::CapsuleCollider* PlayerCapsule() const;
    // The player capsule's height, 0 without a player.
    float PlayerCapsuleHeight() const;

    // Plays a random line of `clips` on the voice source at `volume` with a slight random pitch.
    void SayRandom(const std::vector<engine::AssetPath>& clips, float volume);
    void Say(const engine::AssetPath& clip, float volume, float spatialBlend);

private:
    // The tests' window on the runtime state.
    friend struct AIProbe;

    engine::Ref<NPCSpawner> NPCSpawnerComponent;

    // ---- Runtime state.
    engine::Ref<engine::Transform> target;
    engine::Ref<AI> TargetAIComponent;
    float targetEyeHeight = 0.0f;
    bool targetVisible = false;
    engine::Vector3 lastVisibleTargetPosition{0.0f};
    bool heardPlayer = false;
    bool heardTarget = false;
    float timeout = 0.0f;
    float attackedTime = -16.0f;
    bool playerAttacked = false;
    bool damaged = false;
    bool playerIsBehind = false;
    float attackTime = -16.0f;
    bool attackFinished = true;
    bool turning = false;
    bool cancelRotate = false;
    bool followed = false;
    bool pursueTarget = false;
    float attackRangeAmt = 30.0f;
    bool orderedMove = false;
    engine::Vector3 startPosition{0.0f};
    engine::Ref<engine::Transform> curWayPoint;
    bool countBackwards = false;
    float speedAmt = 0.0f;
    float stepInterval = -1.0f;
    float lastRunTime = 0.0f;
    float spawnTime = 0.0f;
    float lastTauntTime = 0.0f;
    bool alertTaunt = false;
    bool collisionState = false;
    float yawAmt = 0.0f;
    float commandedTime = 0.0f;
    float talkedTime = 0.0f;
    int jokeCount = 0;
    float jokePlaying = 0.0f;
    bool sightBlocked = false;
    float targetDistance = 0.0f;
    engine::Vector3 targetDirection{0.0f};
    engine::Vector3 upVec{0.0f, 1.0f, 0.0f};
    engine::Ref<engine::Transform> myTransform;
    int searchMask = kSearchMask;

    // References resolved at enable.
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::Transform> playerTransform;
    InterfaceRef<PlayerView> FPSWalker;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<NPCAttack> NPCAttackComponent;
    engine::Ref<CharacterDamage> CharacterDamageComponent;
    engine::Ref<engine::NavMeshAgent> agent;
    std::vector<engine::Ref<engine::Collider>> colliders;
    engine::Ref<engine::Animation> AnimationComponent;
    engine::Ref<engine::Animator> AnimatorComponent;
    engine::Ref<engine::GameObject> NPCMgrObj;
    engine::Ref<NPCRegistry> NPCRegistryComponent;
    engine::Ref<engine::AudioSource> vocalFx;
    engine::Ref<engine::AudioSource> footstepsFx;

    bool ResolveScene(std::string* missing);
    // The registry on the scene object named "NPC Manager".
    void FindRegistry();
    void SetUpModel();
    void ShowIdlePose(bool whenStopping);
    void StopMoving();
    // Stop (speed 0, agent held) and show the idle pose.
    void StopAndIdle();
    // Follows the player as far as `pickNextDestDist` (StandWatch and Patrol).
    void FollowStep();
    // The first part of every StandWatch and Patrol tick; sets attackedThisTick_ when it ran an attack.
    engine::Routine CommonTick();
    // Runs the cast for the sight check into sightHits_; nearest first.
    void SightCast(const engine::Vector3& eye, const engine::Vector3& dir, float distance,
                   float sphereRadius);
    bool InOwnHierarchy(const engine::Transform* t) const;
    float Now() const;
    float LevelTime() const;
    engine::Routine DeferredSpawn();
    BodyRotateSegmentEnemy* TopSegment() const;
    // The animated model child. Validate refuses an AI without one, so a missing model here is a
    // programming error (an AI made in code, or the model destroyed on its own).
    engine::Transform& Model() const;

    std::vector<engine::RaycastHit> sightHits_;
    // The last shot the player's weapon made while this NPC was listening: only the latest counts,
    // so a silenced shot after a loud one leaves nothing to hear.
    struct HeardShot {
        float time = -16.0f;
        bool silent = true;
    } lastShot_;
    bool attackedThisTick_ = false;
    float lastModelYaw_ = -1.0e9f;  // the yaw last written to the model
};

}  // namespace game

// AI: see ai.h.
#include "game/enemies/ai.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "game/enemies/by_name.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/npc_registry.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/waypoint_group.h"
#include "game/player/camera_control.h"
#include "game/weapons/player_weapons.h"

namespace game {

namespace Log = engine::Log;
using engine::Vector3;
using engine::Math::Distance;

namespace {

constexpr const char* kOffMeshMessage =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
    "to navmesh.";

// Routine names: one mode routine at a time, and the background ones.
constexpr const char* kStandWatch = "StandWatch";
constexpr const char* kPatrol = "Patrol";
constexpr const char* kAttackTarget = "AttackTarget";
constexpr const char* kRotateTowards = "RotateTowards";
constexpr const char* kFootSteps = "PlayFootSteps";
constexpr const char* kModelYaw = "UpdateModelYaw";

void ConfigureVoice(engine::AudioSource* s, float volume) {
    s->playOnAwake = false;
    s->spatialBlend = 1.0f;
    s->pitch = 1.0f;
    s->dopplerLevel = 0.0f;
    s->maxDistance = 10.0f;
    s->volume = volume;
}

const engine::AssetPath& RandomClip(const std::vector<engine::AssetPath>& clips) {
    return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

bool HasClip(engine::Animation* anim, const char* name) {
    return anim && anim->player().Find(name);
}

}  // namespace

CS_DEFINE_TYPE(AI, engine::Behaviour)
void AI::Reflect(engine::TypeBuilder<AI>& t) {
    t.Field("objectWithAnims", &AI::objectWithAnims)
        .Field("useAnimator", &AI::useAnimator)
        .Field("isTopCharacter", &AI::isTopCharacter)
        .Field("randomSpawnChance", &AI::randomSpawnChance)
        .Field("runSpeed", &AI::runSpeed)
        .Field("walkSpeed", &AI::walkSpeed)
        .Field("walkAnimSpeed", &AI::walkAnimSpeed)
        .Field("runAnimSpeed", &AI::runAnimSpeed)
        .Field("shootAnimSpeed", &AI::shootAnimSpeed)
        .Field("idleYaw", &AI::idleYaw)
        .Field("movingYaw", &AI::movingYaw)
        .Field("factionNum", &AI::factionNum)
        .Field("ignoreFriendlyFire", &AI::ignoreFriendlyFire)
        .Field("huntPlayer", &AI::huntPlayer)
        .Field("standWatch", &AI::standWatch)
        .Field("waypointGroup", &AI::waypointGroup)
        .Field("firstWaypoint", &AI::firstWaypoint)
        .Field("patrolOnce", &AI::patrolOnce)
        .Field("walkOnPatrol", &AI::walkOnPatrol)
        .Field("followPlayer", &AI::followPlayer)
        .Field("followOnUse", &AI::followOnUse)
        .Field("leadPlayer", &AI::leadPlayer)
        .Field("pickNextDestDist", &AI::pickNextDestDist)
        .Field("eyeHeight", &AI::eyeHeight)
        .Field("attackRange", &AI::attackRange)
        .Field("shootRange", &AI::shootRange)
        .Field("listenRange", &AI::listenRange)
        .Field("sneakRangeMod", &AI::sneakRangeMod)
        .Field("delayShootTime", &AI::delayShootTime)
        .Field("shotDuration", &AI::shotDuration)
        .Field("randShotDelay", &AI::randShotDelay)
        .Field("vocalVol", &AI::vocalVol)
        .Field("tauntVol", &AI::tauntVol)
        .Field("alertVol", &AI::alertVol)
        .Field("tauntSnds", &AI::tauntSnds)
        .Field("alertSnds", &AI::alertSnds)
        .Field("tauntDelay", &AI::tauntDelay)
        .Field("tauntChance", &AI::tauntChance)
        .Field("cancelAttackTaunt", &AI::cancelAttackTaunt)
        .Field("footSteps", &AI::footSteps)
        .Field("footStepVol", &AI::footStepVol)
        .Field("walkStepTime", &AI::walkStepTime)
        .Field("runStepTime", &AI::runStepTime)
        .Field("stayFx1", &AI::stayFx1)
        .Field("stayFx2", &AI::stayFx2)
        .Field("followFx1", &AI::followFx1)
        .Field("followFx2", &AI::followFx2)
        .Field("moveToFx1", &AI::moveToFx1)
        .Field("moveToFx2", &AI::moveToFx2)
        .Field("jokeFx", &AI::jokeFx)
        .Field("jokeFx2", &AI::jokeFx2)
        .Field("jokeActivate", &AI::jokeActivate)
        .Field("spawned", &AI::spawned)
        .Method("SpawnNPC", &AI::SpawnNPC)
        .Method("CommandNPC", &AI::CommandNPC)
        .Method("ChangeFaction", &AI::ChangeFaction);
}

bool AI::Validate(std::string& error) const {
    if (!objectWithAnims)
        return error = "objectWithAnims must name the child that holds the animated model", false;
    if (randomSpawnChance < 0.0f || randomSpawnChance > 1.0f)
        return error = "randomSpawnChance must lie in [0, 1]", false;
    struct NonNegative {
        const char* name;
        float value;
    };
    const NonNegative fields[] = {{"runSpeed", runSpeed},
                                  {"walkSpeed", walkSpeed},
                                  {"pickNextDestDist", pickNextDestDist},
                                  {"attackRange", attackRange},
                                  {"shootRange", shootRange},
                                  {"listenRange", listenRange},
                                  {"sneakRangeMod", sneakRangeMod},
                                  {"delayShootTime", delayShootTime},
                                  {"shotDuration", shotDuration},
                                  {"randShotDelay", randShotDelay},
                                  {"tauntDelay", tauntDelay}};
    for (const NonNegative& f : fields)
        if (!(f.value >= 0.0f)) return error = std::string(f.name) + " must not be negative", false;
    if (!(walkStepTime > 0.0f)) return error = "walkStepTime must be above 0", false;
    if (!(runStepTime > 0.0f)) return error = "runStepTime must be above 0", false;
    if (tauntChance < 0.0f || tauntChance > 1.0f) return error = "tauntChance must lie in [0, 1]", false;
    return true;
}

float AI::Now() const {
    return engine::Time::time();
}

float AI::LevelTime() const {
    const NPCRegistry* registry = NPCRegistryComponent.Get();
    return Now() - (registry ? registry->levelLoadTime : 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Enabling and creation

void AI::OnEnable() {
    myTransform = transform();
    upVec = Vector3(0.0f, 1.0f, 0.0f);
    startPosition = myTransform->position();
    if (objectWithAnims) objectWithAnims->SetLocalPosition(Vector3(0.0f));
    timeout = 0.0f;
    attackedTime = -16.0f;
    if (!jokeFx.empty())
        if (auto clip = engine::AudioClips::Get(jokeFx)) jokePlaying = -2.0f * clip->length();
    collisionState = false;

    if (!footstepsFx) footstepsFx = gameObject()->AddComponent<engine::AudioSource>();
    if (!vocalFx) vocalFx = gameObject()->AddComponent<engine::AudioSource>();
    ConfigureVoice(footstepsFx.Get(), footStepVol);
    ConfigureVoice(vocalFx.Get(), vocalVol);
    searchMask = kSearchMask;

    SetUpModel();
    std::string missing;
    const bool resolved = ResolveScene(&missing);
    attackRangeAmt = attackRange;
    ShowIdlePose(false);
    if (spawned) return;
    StopAllRoutines();
    // Within one load the agent, the player or the "NPC Manager" may be enabled after this NPC:
    // then the start waits for the next frame, when the whole scene is live.
    if (resolved && agent->isActiveAndEnabled())
        SpawnNPC();
    else
        StartRoutine("DeferredSpawn", DeferredSpawn());
}

engine::Routine AI::DeferredSpawn() {
    co_await engine::NextFrame();
    std::string missing;
    if (!ResolveScene(&missing)) {
        Log::Warning("AI on \"", gameObject()->Path(), "\": no ", missing, "; the NPC does not start");
        co_return;
    }
    SpawnNPC();
}

void AI::SetUpModel() {
    AnimationComponent = nullptr;
    AnimatorComponent = nullptr;
    engine::Transform* model = objectWithAnims.Get();
    if (!model) return;
    // The model's child is enabled after this NPC in a load; its clips load on first use, so they
    // are loaded here to be set up.
    if (useAnimator) {
        if (auto* animator = model->gameObject()->GetComponent<engine::Animator>()) {
            animator->Awake();
            AnimatorComponent = animator;
        }
        return;
    }
    auto* anim = model->gameObject()->GetComponent<engine::Animation>();
    if (!anim) return;
    anim->Awake();
    AnimationComponent = anim;
    for (engine::AnimationState& s : anim->player().states()) s.wrapMode = engine::WrapMode::Loop;
    if (auto* s = anim->player().Find("shoot")) {
        s->wrapMode = engine::WrapMode::Once;
        s->speed = shootAnimSpeed;
    }
    if (auto* s = anim->player().Find("walk")) s->speed = walkAnimSpeed;
    if (auto* s = anim->player().Find("run")) s->speed = runAnimSpeed;
    anim->Stop();
}

bool AI::ResolveScene(std::string* missing) {
    agent = GetComponent<engine::NavMeshAgent>();
    NPCAttackComponent = GetComponent<NPCAttack>();
    CharacterDamageComponent = GetComponent<CharacterDamage>();
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->speed = runSpeed;
        a->acceleration = 60.0f;
    }
    std::vector<engine::Collider*> found;
    gameObject()->GetComponentsInChildren(found, true);
    colliders.clear();
    for (engine::Collider* c : found) colliders.emplace_back(c);

    if (CameraControl* cc = CameraControl::Find(*this); cc && cc->playerObj) {
        playerObj = cc->playerObj;
        playerTransform = playerObj->transform();
        FPSWalker = FindInterfaceRef<PlayerView>(playerObj.Get());
        PlayerWeapons* weapons =
            cc->weaponObj ? cc->weaponObj->GetComponentInChildren<PlayerWeapons>(true) : nullptr;
        PlayerWeaponsComponent = weapons ? weapons : PlayerWeapons::instance.Get();
    }
    FindRegistry();

    if (!objectWithAnims)
        *missing = "objectWithAnims";
    else if (!agent)
        *missing = "NavMeshAgent";
    else if (!playerObj)
        *missing = "main camera with a CameraControl naming the player";
    else if (!NPCRegistryComponent)
        *missing = "object named \"NPC Manager\" with an NPCRegistry";
    else
        return true;
    return false;
}

void AI::FindRegistry() {
    NPCMgrObj = engine::GameObject::Find("NPC Manager");
    NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->GetComponent<NPCRegistry>() : nullptr;
}

void AI::Start() {
    if (!NPCRegistryComponent) FindRegistry();
    if (NPCRegistry* registry = NPCRegistryComponent.Get()) {
        registry->Npcs.emplace_back(this);
        registry->RegisterIndicator();
    }
    if (engine::Random::value() > randomSpawnChance) {
        Log::Info("############destroyed");
        engine::Destroy(gameObject());
    }
}

// ---------------------------------------------------------------------------------------------
// Starting the behaviour

void AI::SpawnNPC() {
    engine::NavMeshAgent* a = agent.Get();
    if (!a || !a->isOnNavMesh()) {
        Log::Warning(kOffMeshMessage);
        return;
    }
    spawnTime = Now();
    // Started by name, so that a second SpawnNPC (a spawner's, or a hunter's restart) does not run
    // two footstep loops or yaw routines.
    StopRoutine(kFootSteps);
    StartRoutine(kFootSteps, PlayFootSteps());
    if (objectWithAnims.Get() != myTransform.Get()) {
        StopRoutine(kModelYaw);
        StartRoutine(kModelYaw, UpdateModelYaw());
    }

    WaypointGroup* group = waypointGroup.Get();
    const std::vector<engine::Ref<engine::Transform>>* points = group ? &group->WayPoints() : nullptr;
    if (huntPlayer) {
        std::string missing;
        ResolveScene(&missing);
        factionNum = 2;
        target = playerTransform;
        targetEyeHeight = 0.5f;
        if (engine::Transform* player = playerTransform.Get())
            lastVisibleTargetPosition = player->position() + player->up() * 0.5f;
        attackRange = 2048.0f;
        StartRoutine(kAttackTarget, AttackTarget());
        speedAmt = runSpeed;
        if (engine::Transform* player = playerTransform.Get()) TravelToPoint(player->position());
    } else if (!standWatch && points && firstWaypoint >= 1 &&
               firstWaypoint <= static_cast<int>(points->size()) &&
               (*points)[static_cast<size_t>(firstWaypoint - 1)]) {
        curWayPoint = (*points)[static_cast<size_t>(firstWaypoint - 1)];
        speedAmt = runSpeed;
        startPosition = curWayPoint->position();
        TravelToPoint(startPosition);
        StartRoutine(kPatrol, Patrol());
    } else {
        TravelToPoint(startPosition);
        StartRoutine(kStandWatch, StandWatch());
    }
}

// ---------------------------------------------------------------------------------------------
// Mode routines

engine::Routine AI::CommonTick() {
    attackedThisTick_ = false;
    attackRangeAmt = attackedTime + 6.0f > Now() ? attackRange * 6.0f : attackRange;
    if (!collisionState && playerObj && playerObj->activeInHierarchy()) {
        if (engine::CapsuleCollider* capsule = PlayerCapsule()) {
            for (const auto& ref : colliders)
                if (engine::Collider* c = ref.Get()) engine::Physics::IgnoreCollision(c, capsule, true);
            collisionState = true;
        }
    }
    CanSeeTarget();
    if ((target && targetVisible) || heardPlayer || heardTarget) {
        attackedThisTick_ = true;
        co_await AttackTarget();
    } else if (NPCRegistry* registry = NPCRegistryComponent.Get()) {
        registry->FindClosestTarget(gameObject(), this, myTransform->position(), attackRangeAmt, factionNum);
    }
}

void AI::FollowStep() {
    engine::Transform* player = playerTransform.Get();
    if (!player) return;
    const float d = Distance(myTransform->position(), player->position());
    if (d > pickNextDestDist) {
        if (d > 2.0f * pickNextDestDist) {
            speedAmt = runSpeed;
            lastRunTime = Now();
        } else if (lastRunTime + 2.0f < Now()) {
            speedAmt = walkSpeed;
        }
        TravelToPoint(player->position());
    } else {
        StopAndIdle();
    }
}

engine::Routine AI::StandWatch() {
    while (true) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        co_await CommonTick();
        if (attackTime < Now()) {
            if (followPlayer && !orderedMove) {
                FollowStep();
            } else if (Distance(myTransform->position(), startPosition) > pickNextDestDist) {
                speedAmt = orderedMove ? runSpeed : walkSpeed;
                TravelToPoint(startPosition);
            } else {
                StopAndIdle();
            }
        }
        co_await engine::Seconds(kTickSeconds);
    }
}

engine::Routine AI::Patrol() {
    while (true) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        WaypointGroup* group = waypointGroup.Get();
        engine::Transform* wp = curWayPoint.Get();
        if (!group || !wp) {
            StartRoutine(kStandWatch, StandWatch());
            co_return;
        }
        const auto& points = group->WayPoints();
        const Vector3 p = wp->position();
        const float d = Distance(myTransform->position(), p);
        int index = 0;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].Get() == wp) index = static_cast<int>(i);
        const bool last = index == static_cast<int>(points.size()) - 1;

        if (((patrolOnce && last) || points.size() == 1) && d < pickNextDestDist) {
            speedAmt = 0.0f;
            startPosition = p;
            StartRoutine(kStandWatch, StandWatch());
            co_return;
        }
        if (d < pickNextDestDist) {
            curWayPoint = PickNextWaypoint(wp, index);
            if (spawned && Distance(myTransform->position(), p) < pickNextDestDist) walkOnPatrol = true;
        }

        co_await CommonTick();
        if (attackedThisTick_ || attackTime >= Now()) {
            co_await engine::Seconds(kTickSeconds);
            continue;
        }
        if (orderedMove && !followPlayer) {
            if (Distance(myTransform->position(), startPosition) > pickNextDestDist) {
                speedAmt = runSpeed;
                TravelToPoint(startPosition);
            } else {
                StopAndIdle();
                StartRoutine(kStandWatch, StandWatch());
                co_return;
            }
        } else if (followPlayer && !orderedMove) {
            FollowStep();
        } else {
            speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
            TravelToPoint(p);
        }
        co_await engine::Seconds(kTickSeconds);
    }
}

engine::Ref<engine::Transform> AI::PickNextWaypoint(engine::Transform* current, int index) {
    WaypointGroup* group = waypointGroup.Get();
    if (!group) return current;
    const auto& points = group->WayPoints();
    const int n = static_cast<int>(points.size());
    if (n <= 1) return current;
    int next;
    if (!countBackwards) {
        if (index < n - 1) {
            next = index + 1;
        } else {
            next = index - 1;
            countBackwards = true;
        }
    } else if (index > 0) {
        next = index - 1;
    } else {
        next = 1;
        countBackwards = false;
    }
    return points[static_cast<size_t>(next)];
}

// ---------------------------------------------------------------------------------------------
// Perception

engine::Transform* AI::LeanTransform() const {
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
    for (int i = 0; i < 8 && travelled < distance; ++i) {
        engine::RaycastHit hit;
        if (!engine::Physics::SphereCast(origin, sphereRadius, dir, hit, distance - travelled, searchMask,
                                         kNoTriggers))
            break;
        const float reached = travelled + hit.distance;
        hit.distance = reached;
        sightHits_.push_back(hit);
        if (!InOwnHierarchy(hit.transform())) break;
        const float step = reached - travelled + 0.05f;
        origin += dir * step;
        travelled += step;
    }
}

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
    const Vector3 eye = pos + upVec * eyeHeight;
    const PlayerView* walker = FPSWalker.Get();
    const engine::CapsuleCollider* capsule = PlayerCapsule();
    engine::Transform* player = playerTransform.Get();
    if ((factionNum != 1 || playerAttacked) && capsule && player) {
        const float aimHeight = capsule->height() * 0.25f;
        const float d = Distance(eye, player->position() + upVec * aimHeight);
        if (huntPlayer) {
            target = playerTransform;
            targetEyeHeight = aimHeight;
        } else if (!heardPlayer) {
            const PlayerWeapons* weapons = PlayerWeaponsComponent.Get();
            const HeldWeapon* weapon = weapons ? weapons->WeaponInHand() : nullptr;
            if (walker->DropTime() + 2.5f < now && d < listenRange &&
                (!target || TargetIsPlayer() || TargetIsLean()) && weapon &&
                weapon->ShootStartTime() + 2.0f > now && !weapon->SilentShots()) {
                if (TargetIsLean()) {
                    targetEyeHeight = 0.0f;
                    pursueTarget = true;
                } else {
                    target = playerTransform;
                    targetEyeHeight = aimHeight;
                }
                timeout = now + 6.0f;
                heardPlayer = true;
                return;
            }
        }
        if (d < attackRangeAmt) {
            const float lean = std::fabs(walker->LeanAmount());
            engine::Transform* leanT = LeanTransform();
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
    if (!huntPlayer && timeout < now && attackedTime + 6.0f <= now && isPlayer && !heardPlayer && walker &&
        !walker->Sprinting() && glm::dot(targetDirection, myTransform->forward()) < -0.45f) {
        playerIsBehind = true;
        targetVisible = false;
        return;
    }
    playerIsBehind = false;

    const float agentRadius = agent ? agent->radius : 0.5f;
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
        if (factionNum == 1 && !playerAttacked && c && (c == capsule || c == leanCol)) {
            blocked = true;
            break;
        }
        if (ht->IsChildOf(t)) break;
        if (!InOwnHierarchy(ht)) {
            blocked = true;
            break;
        }
    }
    sightBlocked = blocked;
    if (!blocked) {
        targetVisible = true;
        pursueTarget = isLean;
        return;
    }
    if (const AI* other = TargetAIComponent.Get(); other && TargetIsLiveNpc() && !huntPlayer &&
                                                   other->attackTime > now &&
                                                   Distance(pos, t->position()) < listenRange) {
        timeout = now + 6.0f;
        heardTarget = true;
    }
    targetVisible = false;
}

// ---------------------------------------------------------------------------------------------
// Pursuit and combat

void AI::SearchTarget(Vector3) {
    engine::Transform* t = target.Get();
    if (t && TargetIsAttackable()) {
        if (attackFinished) TravelToPoint(t->position());
    } else {
        timeout = 0.0f;
        damaged = false;
    }
}

engine::Routine AI::AttackTarget() {
    while (true) {
        if (LevelTime() < 1.0f) co_await engine::Seconds(1.0f);
        if (!target || (TargetNpcDead() && !huntPlayer)) {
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
        if (lastTauntTime + tauntDelay < now && engine::Random::value() < tauntChance &&
            (alertTaunt || alertSnds.empty()) && !tauntSnds.empty()) {
            SayRandom(tauntSnds, tauntVol);
            lastTauntTime = now;
        }
        if (!alertTaunt && !alertSnds.empty()) {
            SayRandom(alertSnds, alertVol);
            lastTauntTime = now;
            alertTaunt = true;
        }

        const Vector3 pos = myTransform->position();
        const float d = Distance(pos, target->position());
        if (huntPlayer) {
            target = playerTransform;
            speedAmt = runSpeed;
            if (engine::Transform* player = playerTransform.Get()) TravelToPoint(player->position());
        } else {
            if ((heardPlayer && (TargetIsPlayer() || TargetIsLean())) || heardTarget) {
                speedAmt = runSpeed;
                SearchTarget(Vector3(0.0f));
            }
            if (d > attackRangeAmt) {
                target = nullptr;
                speedAmt = walkSpeed;
                Log::Info("Too far");
                co_return;
            }
        }

        engine::Transform* t = target.Get();
        engine::Transform* leanT = LeanTransform();
        Vector3 aim = pursueTarget && leanT
                          ? leanT->position()
                          : (t ? t->position() + t->up() * targetEyeHeight : lastVisibleTargetPosition);
        lastVisibleTargetPosition = aim;
        CanSeeTarget();

        if (targetVisible && target) {
            timeout = Now() + 6.0f;
            if (d > shootRange) {
                if (!huntPlayer) SearchTarget(aim);
            } else {
                if (!turning) StartRotateTowards(aim, 20.0f, 2.0f, true);
                speedAmt = 0.0f;
                SetSpeed(0.0f);
                if (agent) agent->speed = 0.0f;
            }
            speedAmt = runSpeed;
            const Vector3 eye = pos + myTransform->up() * eyeHeight;
            Vector3 toAim = aim - eye;
            toAim.y = 0.0f;
            Vector3 forward = myTransform->forward();
            forward.y = 0.0f;
            const float angle = engine::Math::Angle(forward, toAim);
            if (d < shootRange && angle < kShootAngle) {
                if (attackFinished)
                    co_await Shoot();
                else
                    StopMoving();
            }
        } else if (huntPlayer || !attackFinished) {
            // A hunter keeps running at the player; an attack under way finishes first.
        } else if (timeout > Now()) {
            speedAmt = runSpeed;
            SetSpeed(speedAmt);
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

engine::Routine AI::Shoot() {
    attackFinished = false;
    engine::Transform* model = objectWithAnims.Get();
    engine::Transform* pivot = model ? model->parent() : nullptr;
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
            if (engine::Behaviour* seg = TopSegment()) seg->SetEnabled(true);
    } else if (HasClip(AnimationComponent.Get(), "shoot")) {
        AnimationComponent->CrossFade("shoot", 0.1f);
    }
    speedAmt = 0.0f;
    SetSpeed(0.0f);
    if (agent) agent->Stop();
    co_await engine::Seconds(delayShootTime);

    if (NPCAttack* weapon = NPCAttackComponent.Get()) weapon->Fire();
    if (cancelAttackTaunt && vocalFx) vocalFx->Stop();
    attackTime = Now() + 2.0f;

    float recovery;
    if (useAnimator) {
        recovery = delayShootTime + engine::Random::Range(shotDuration, shotDuration + 0.75f);
    } else {
        engine::Animation* anim = AnimationComponent.Get();
        const engine::AnimationState* shoot = anim ? anim->player().Find("shoot") : nullptr;
        recovery = (shoot ? shoot->length() : 0.0f) + delayShootTime +
                   engine::Random::Range(shotDuration, shotDuration + randShotDelay);
    }
    co_await engine::Seconds(recovery);
    attackFinished = true;
    if (engine::Animator* animator = AnimatorComponent.Get()) animator->SetBool("Attacking", false);
}

void AI::StartRotateTowards(Vector3 position, float rotationSpeed, float duration, bool attacking) {
    StopRoutine(kRotateTowards);
    StartRoutine(kRotateTowards, RotateTowards(position, rotationSpeed, duration, attacking));
}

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
            lastVisibleTargetPosition = t->position() + t->up() * targetEyeHeight;
            face = lastVisibleTargetPosition;
        } else {
            face = position;
            lastVisibleTargetPosition = position;
        }
        const Vector3 offset = face - myTransform->position();
        if (offset.x == 0.0f || offset.z == 0.0f) break;
        const engine::Quaternion look = engine::Math::LookRotation(Vector3(offset.x, 0.0f, offset.z));
        const engine::Quaternion turned =
            engine::Math::Slerp(myTransform->rotation(), look, rotationSpeed * engine::Time::deltaTime());
        myTransform->SetRotation(engine::Math::Euler(0.0f, engine::Math::ToEuler(turned).y, 0.0f));
        co_await engine::NextFrame();
    }
    turning = false;
    cancelRotate = false;
}

// ---------------------------------------------------------------------------------------------
// Movement and animation

void AI::TravelToPoint(Vector3 position) {
    if (!attackFinished) return;
    engine::NavMeshAgent* a = agent.Get();
    if (!a || !a->isActiveAndEnabled()) return;
    a->SetDestination(position);
    a->Resume();
    a->speed = speedAmt;
    SetSpeed(speedAmt);
}

void AI::StopMoving() {
    speedAmt = 0.0f;
    if (engine::NavMeshAgent* a = agent.Get(); a && a->isActiveAndEnabled()) a->Stop();
    SetSpeed(0.0f);
}

void AI::StopAndIdle() {
    StopMoving();
    ShowIdlePose(true);
}

void AI::ShowIdlePose(bool whenStopping) {
    if (engine::Animator* animator = AnimatorComponent.Get()) {
        animator->SetBool("Idle", !whenStopping || (attackFinished && attackTime < Now()));
        animator->SetBool("Walk", false);
        animator->SetBool("Run", false);
    } else if (HasClip(AnimationComponent.Get(), "idle")) {
        AnimationComponent->CrossFade("idle", 0.3f);
    }
}

void AI::SetSpeed(float speed) {
    const bool hasPath = agent && agent->isActiveAndEnabled() && agent->hasPath();
    const bool run = speed > walkSpeed && hasPath;
    const bool walk = !run && speed > 0.0f && hasPath;
    stepInterval = run ? runStepTime : walk ? walkStepTime : -1.0f;
    if (engine::Animator* animator = AnimatorComponent.Get()) {
        if (run) {
            animator->SetBool("Attacking", false);
            animator->SetBool("Run", true);
            animator->SetBool("Walk", false);
            animator->SetBool("Idle", false);
            ResetRotation();
        } else if (walk) {
            animator->SetBool("Walk", true);
            animator->SetBool("Run", false);
            animator->SetBool("Idle", false);
            animator->SetBool("Attacking", false);
        } else {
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
    if (HasClip(anim, clip)) anim->CrossFade(clip);
}

void AI::ResetRotation() {
    engine::Transform* model = objectWithAnims.Get();
    engine::Transform* pivot = model ? model->parent() : nullptr;
    if (pivot && pivot != myTransform.Get())
        pivot->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (isTopCharacter)
        if (engine::Behaviour* seg = TopSegment()) seg->SetEnabled(false);
}

engine::Behaviour* AI::TopSegment() const {
    const engine::TypeInfo* type = byname::Type("BodyRotateSegmentEnemy");
    const engine::Transform* model = objectWithAnims.Get();
    if (!type || !model) return nullptr;
    return dynamic_cast<engine::Behaviour*>(model->gameObject()->GetComponentInChildren(*type, true));
}

engine::Routine AI::PlayFootSteps() {
    while (true) {
        if (!footSteps.empty() && stepInterval > 0.0f)
            if (engine::AudioSource* source = footstepsFx.Get()) {
                const engine::AssetPath& clip = RandomClip(footSteps);
                source->volume = footStepVol;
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
        const float goal = stepInterval > 0.0f ? movingYaw : idleYaw;
        yawAmt = engine::Math::MoveTowards(yawAmt, goal, 180.0f * engine::Time::deltaTime());
        // Written only when it changes: the rag-doll bodies under the model follow its transform.
        if (yawAmt != lastModelYaw_)
            if (engine::Transform* model = objectWithAnims.Get()) {
                model->SetLocalRotation(engine::Math::Euler(0.0f, yawAmt, 0.0f));
                lastModelYaw_ = yawAmt;
            }
        co_await engine::NextFrame();
    }
}

// ---------------------------------------------------------------------------------------------
// Orders and voice

void AI::GoToPosition(Vector3 position, bool run) {
    startPosition = position;
    orderedMove = run;
    cancelRotate = true;
}

void AI::ChangeFaction(int faction) {
    target = nullptr;
    factionNum = faction;
}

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

void AI::CommandNPC() {
    const float now = Now();
    if (factionNum == 1 && followOnUse && commandedTime + 0.5f < now) {
        commandedTime = now;
        orderedMove = false;
        cancelRotate = false;
        if (attackFinished && !turning)
            if (engine::Transform* player = playerTransform.Get())
                StartRotateTowards(player->position(), 10.0f, 2.0f, false);
        float jokeLength = 0.0f;
        if (!jokeFx.empty())
            if (auto clip = engine::AudioClips::Get(jokeFx)) jokeLength = clip->length();
        const bool joking = !jokeFx.empty() && now < jokePlaying + jokeLength;
        if (followPlayer) {
            if ((!stayFx1.empty() || !stayFx2.empty()) && !joking)
                Say(engine::Random::value() > 0.5f ? stayFx1 : stayFx2, vocalVol, 1.0f);
            startPosition = myTransform->position();
            followPlayer = false;
        } else {
            if ((!followFx1.empty() || !followFx2.empty()) && !joking)
                Say(engine::Random::value() > 0.5f ? followFx1 : followFx2, vocalVol, 1.0f);
            followPlayer = true;
        }
    }
    if (!jokeFx.empty() && factionNum == 1 && followOnUse) {
        if (now - talkedTime < 0.5f || jokeCount == 0) {
            ++jokeCount;
            talkedTime = now;
        } else {
            jokeCount = 0;
        }
        if (jokeCount > jokeActivate) {
            const engine::AssetPath& clip =
                jokeFx2.empty() ? jokeFx : (engine::Random::value() > 0.5f ? jokeFx : jokeFx2);
            Say(clip, vocalVol, 1.0f);
            jokePlaying = now;
            jokeCount = 0;
        }
    }
}

}  // namespace game

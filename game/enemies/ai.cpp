// AI: the NPCs' behaviour (see ai.h): its fields, creation, start and the mode routines.
#include "game/enemies/ai_internal.h"

#include <cassert>

namespace game {

// Turns one NPC from loaded fields into running routines, and picks where it walks on each tick.
// OnEnable resets the runtime state, prepares the model's clips and resolves the agent, the player
// and the registry; unless a spawner owns the start, it goes on to SpawnNPC at once, or a frame
// later through DeferredSpawn. SpawnNPC chooses between hunting, patrolling and standing watch.
// The latter two loops run CommonTick before any walking, so a fight takes precedence over
// movement. They share startPosition as the post to return to, speedAmt as the wanted pace, and
// attackTime, which holds movement back until it has passed.
CS_DEFINE_TYPE(AI, engine::Behaviour)
void AI::Reflect(engine::TypeBuilder<AI>& t) {
    t.Field("objectWithAnims", &AI::animated, &AI::Animated::objectWithAnims)
        .Field("useAnimator", &AI::animated, &AI::Animated::useAnimator)
        .Field("isTopCharacter", &AI::isTopCharacter)
        .Field("randomSpawnChance", &AI::randomSpawnChance)
        .Field("runSpeed", &AI::pursuit, &AI::Pursuit::runSpeed)
        .Field("walkSpeed", &AI::pursuit, &AI::Pursuit::walkSpeed)
        .Field("walkAnimSpeed", &AI::animated, &AI::Animated::walkAnimSpeed)
        .Field("runAnimSpeed", &AI::animated, &AI::Animated::runAnimSpeed)
        .Field("shootAnimSpeed", &AI::animated, &AI::Animated::shootAnimSpeed)
        .Field("idleYaw", &AI::animated, &AI::Animated::idleYaw)
        .Field("movingYaw", &AI::animated, &AI::Animated::movingYaw)
        .Field("factionNum", &AI::combat, &AI::Combat::factionNum)
        .Field("ignoreFriendlyFire", &AI::combat, &AI::Combat::ignoreFriendlyFire)
        .Field("huntPlayer", &AI::pursuit, &AI::Pursuit::huntPlayer)
        .Field("standWatch", &AI::pursuit, &AI::Pursuit::standWatch)
        .Field("waypointGroup", &AI::pursuit, &AI::Pursuit::waypointGroup)
        .Field("firstWaypoint", &AI::pursuit, &AI::Pursuit::firstWaypoint)
        .Field("patrolOnce", &AI::pursuit, &AI::Pursuit::patrolOnce)
        .Field("walkOnPatrol", &AI::pursuit, &AI::Pursuit::walkOnPatrol)
        .Field("followPlayer", &AI::pursuit, &AI::Pursuit::followPlayer)
        .Field("followOnUse", &AI::pursuit, &AI::Pursuit::followOnUse)
        .Field("leadPlayer", &AI::pursuit, &AI::Pursuit::leadPlayer)
        .Field("pickNextDestDist", &AI::pursuit, &AI::Pursuit::pickNextDestDist)
        .Field("eyeHeight", &AI::perception, &AI::Perception::eyeHeight)
        .Field("attackRange", &AI::perception, &AI::Perception::attackRange)
        .Field("shootRange", &AI::combat, &AI::Combat::shootRange)
        .Field("listenRange", &AI::perception, &AI::Perception::listenRange)
        .Field("sneakRangeMod", &AI::perception, &AI::Perception::sneakRangeMod)
        .Field("delayShootTime", &AI::combat, &AI::Combat::delayShootTime)
        .Field("shotDuration", &AI::combat, &AI::Combat::shotDuration)
        .Field("randShotDelay", &AI::combat, &AI::Combat::randShotDelay)
        .Field("vocalVol", &AI::voice, &AI::Voice::vocalVol)
        .Field("tauntVol", &AI::voice, &AI::Voice::tauntVol)
        .Field("alertVol", &AI::voice, &AI::Voice::alertVol)
        .Field("tauntSnds", &AI::voice, &AI::Voice::tauntSnds)
        .Field("alertSnds", &AI::voice, &AI::Voice::alertSnds)
        .Field("tauntDelay", &AI::voice, &AI::Voice::tauntDelay)
        .Field("tauntChance", &AI::voice, &AI::Voice::tauntChance)
        .Field("cancelAttackTaunt", &AI::voice, &AI::Voice::cancelAttackTaunt)
        .Field("footSteps", &AI::footsteps, &AI::Footsteps::footSteps)
        .Field("footStepVol", &AI::footsteps, &AI::Footsteps::footStepVol)
        .Field("walkStepTime", &AI::footsteps, &AI::Footsteps::walkStepTime)
        .Field("runStepTime", &AI::footsteps, &AI::Footsteps::runStepTime)
        .Field("stayFx1", &AI::voice, &AI::Voice::stayFx1)
        .Field("stayFx2", &AI::voice, &AI::Voice::stayFx2)
        .Field("followFx1", &AI::voice, &AI::Voice::followFx1)
        .Field("followFx2", &AI::voice, &AI::Voice::followFx2)
        .Field("moveToFx1", &AI::voice, &AI::Voice::moveToFx1)
        .Field("moveToFx2", &AI::voice, &AI::Voice::moveToFx2)
        .Field("jokeFx", &AI::voice, &AI::Voice::jokeFx)
        .Field("jokeFx2", &AI::voice, &AI::Voice::jokeFx2)
        .Field("jokeActivate", &AI::voice, &AI::Voice::jokeActivate)
        .Field("spawned", &AI::spawned)
        .Method("SpawnNPC", &AI::SpawnNPC)
        .Method("CommandNPC", &AI::CommandNPC)
        .Method("ChangeFaction", &AI::ChangeFaction);
}

// Stops at the first bad field: each return uses the comma operator to fill `error` and then yield
// false, so `error` names one problem at a time and is left alone on success.
bool AI::Validate(std::string& error) const {
    if (!animated.objectWithAnims)
        return error = "objectWithAnims must name the child that holds the animated model", false;
    if (randomSpawnChance < 0.0f || randomSpawnChance > 1.0f)
        return error = "randomSpawnChance must lie in [0, 1]", false;
    struct NonNegative {
        const char* name;
        float value;
    };
    const NonNegative fields[] = {{"runSpeed", pursuit.runSpeed},
                                  {"walkSpeed", pursuit.walkSpeed},
                                  {"pickNextDestDist", pursuit.pickNextDestDist},
                                  {"attackRange", perception.attackRange},
                                  {"shootRange", combat.shootRange},
                                  {"listenRange", perception.listenRange},
                                  {"sneakRangeMod", perception.sneakRangeMod},
                                  {"delayShootTime", combat.delayShootTime},
                                  {"shotDuration", combat.shotDuration},
                                  {"randShotDelay", combat.randShotDelay},
                                  {"tauntDelay", voice.tauntDelay}};
    // Written as a negated `>=` so that NaN is refused too: each comparison with NaN is false,
    // which `value < 0` would let through.
    for (const NonNegative& f : fields)
        if (!(f.value >= 0.0f)) return error = std::string(f.name) + " must not be negative", false;
    // Zero is refused here, unlike in the list above, where it is a legal value.
    if (!(footsteps.walkStepTime > 0.0f)) return error = "walkStepTime must be above 0", false;
    if (!(footsteps.runStepTime > 0.0f)) return error = "runStepTime must be above 0", false;
    if (voice.tauntChance < 0.0f || voice.tauntChance > 1.0f)
        return error = "tauntChance must lie in [0, 1]", false;
    return true;
}

float AI::Now() const {
    return engine::Time::time();
}

// Seconds since the registry's levelLoadTime: at time 50 with a level loaded at 42 it gives 8.
// Without a registry it falls back to the plain clock.
float AI::LevelTime() const {
    const NPCRegistry* registry = NPCRegistryComponent.Get();
    return Now() - (registry ? registry->levelLoadTime : 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Enabling and creation

void AI::OnEnable() {
    // The handler just stores the shot, overwriting the one before. The subscription is keyed by
    // `this`, which is how OnDisable and OnDestroy take it back.
    Events().shotFired.Subscribe(this, [](AI& ai, const ShotFired& shot) {
        ai.lastShot_ = HeardShot{shot.time, shot.silent};
    });
    myTransform = transform();
    upVec = Vector3(0.0f, 1.0f, 0.0f);
    // The post is taken anew at each enable, so an NPC enabled again somewhere else guards the new
    // place. SpawnNPC and Patrol may later move it to a waypoint.
    startPosition = myTransform->position();
    Model().SetLocalPosition(Vector3(0.0f));
    timeout = 0.0f;
    // Far enough back that CommonTick sees no recent hit even at time 0: -16 + 6 = -10, which is
    // not above 0, so the sight range starts unwidened.
    attackedTime = -16.0f;
    // Puts jokePlaying two clip lengths below zero, for example -6 for a 3 s clip. Without a clip
    // name, or when the clip is not found, the old value stays.
    if (!voice.jokeFx.empty())
        if (auto clip = engine::AudioClips::Get(voice.jokeFx)) jokePlaying = -2.0f * clip->length();
    // Makes the next CommonTick pair the NPC's colliders with the player's capsule again, since
    // ResolveScene below rebuilds the collider list.
    collisionState = false;

    // The two sources are added on the first enable and reused on later ones, so enabling again
    // does not pile up audio components.
    if (!footstepsFx) footstepsFx = gameObject()->AddComponent<engine::AudioSource>();
    if (!vocalFx) vocalFx = gameObject()->AddComponent<engine::AudioSource>();
    ConfigureVoice(footstepsFx.Get(), footsteps.footStepVol);
    ConfigureVoice(vocalFx.Get(), voice.vocalVol);
    searchMask = kSearchMask;

    SetUpModel();
    std::string missing;
    // A failure is not reported here: DeferredSpawn resolves once more a frame later and logs what
    // is still absent.
    const bool resolved = ResolveScene(&missing);
    attackRangeAmt = perception.attackRange;
    ShowIdlePose(false);
    // A spawned NPC is set up but stays idle until its spawner calls SpawnNPC; starting here as
    // well would start its mode routine twice.
    if (spawned) return;
    // Clears routines left from an earlier enable, so that an old mode loop does not run beside
    // the new one.
    StopAllRoutines();
    // Within one load the agent, the player or the "NPC Manager" may be enabled after this NPC:
    // then the start waits for the next frame, when the whole scene is live.
    if (resolved && agent->isActiveAndEnabled())
        SpawnNPC();
    else
        StartRoutine("DeferredSpawn", DeferredSpawn());
}

void AI::OnDisable() {
    Events().shotFired.Unsubscribe(this);
}

void AI::OnDestroy() {
    Events().shotFired.Unsubscribe(this);
}

// Gives the scene one more frame. If something is still missing after that, the NPC logs it and
// stays without a mode routine; there is no further retry.
engine::Routine AI::DeferredSpawn() {
    co_await engine::NextFrame();
    std::string missing;
    if (!ResolveScene(&missing)) {
        Log::Warning("AI on \"", gameObject()->Path(), "\": no ", missing, "; the NPC does not start");
        co_return;
    }
    SpawnNPC();
}

engine::Transform& AI::Model() const {
    engine::Transform* model = animated.objectWithAnims.Get();
    assert(model && "AI: objectWithAnims is checked at load and lives as long as the NPC");
    return *model;
}

// Fills in at most one of AnimationComponent and AnimatorComponent, depending on useAnimator. Both
// are cleared first, so a second enable cannot keep a stale one; both stay null when the model has
// no matching component.
void AI::SetUpModel() {
    AnimationComponent = nullptr;
    AnimatorComponent = nullptr;
    engine::Transform* model = &Model();
    // The model's child is enabled after this NPC in a load; its clips load on first use, so they
    // are loaded here to be set up.
    if (animated.useAnimator) {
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
    // Every clip loops by default, and the shoot clip is switched to Once afterwards. The order
    // matters: looping all of them last would make the shot repeat.
    for (engine::AnimationState& s : anim->player().states()) s.wrapMode = engine::WrapMode::Loop;
    if (auto* s = anim->player().Find("shoot")) {
        s->wrapMode = engine::WrapMode::Once;
        s->speed = animated.shootAnimSpeed;
    }
    if (auto* s = anim->player().Find("walk")) s->speed = animated.walkAnimSpeed;
    if (auto* s = anim->player().Find("run")) s->speed = animated.runAnimSpeed;
    anim->Stop();
}

// Looks up everything again on each call, so it can be repeated: OnEnable, DeferredSpawn and a
// hunter's SpawnNPC all use it. Returns false with the first absent piece named in `missing`,
// which must not be null; on success `missing` is left untouched. Missing weapons, attack or
// damage components do not count as failure.
bool AI::ResolveScene(std::string* missing) {
    agent = GetComponent<engine::NavMeshAgent>();
    NPCAttackComponent = GetComponent<NPCAttack>();
    CharacterDamageComponent = GetComponent<CharacterDamage>();
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->speed = pursuit.runSpeed;
        a->acceleration = 60.0f;
    }
    std::vector<engine::Collider*> found;
    gameObject()->GetComponentsInChildren(found, true);
    // Emptied first, because repeated calls would otherwise list each collider several times.
    colliders.clear();
    for (engine::Collider* c : found) colliders.emplace_back(c);

    // When no camera names a player, the player references from an earlier call are kept as they
    // were.
    if (CameraControl* cc = CameraControl::Find(*this); cc && cc->playerObj) {
        playerObj = cc->playerObj;
        playerTransform = playerObj->transform();
        FPSWalker = FindInterfaceRef<PlayerView>(playerObj.Get());
        PlayerWeapons* weapons =
            cc->weaponObj ? cc->weaponObj->GetComponentInChildren<PlayerWeapons>(true) : nullptr;
        // Weapons under the camera's weapon object win; the shared instance is the fallback.
        PlayerWeaponsComponent = weapons ? weapons : PlayerWeapons::instance.Get();
    }
    FindRegistry();

    if (!agent)
        *missing = "NavMeshAgent";
    else if (!playerObj)
        *missing = "main camera with a CameraControl naming the player";
    else if (!NPCRegistryComponent)
        *missing = "object named \"NPC Manager\" with an NPCRegistry";
    else
        return true;
    return false;
}

// Also clears the stored registry when the object is gone, so a failed search does not leave an
// old one behind.
void AI::FindRegistry() {
    NPCMgrObj = engine::GameObject::Find("NPC Manager");
    NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->GetComponent<NPCRegistry>() : nullptr;
}

NPCSpawner* AI::Spawner() const {
    return NPCSpawnerComponent.Get();
}
NPCAttack* AI::Attack() const {
    return NPCAttackComponent.Get();
}
CharacterDamage* AI::Damage() const {
    return CharacterDamageComponent.Get();
}
engine::NavMeshAgent* AI::Agent() const {
    return agent.Get();
}
engine::Animation* AI::ModelAnimation() const {
    return AnimationComponent.Get();
}
engine::Animator* AI::ModelAnimator() const {
    return AnimatorComponent.Get();
}
PlayerWeapons* AI::Weapons() const {
    return PlayerWeaponsComponent.Get();
}

NPCRegistry* AI::Registry() const {
    return NPCRegistryComponent ? NPCRegistryComponent.Get() : NPCRegistry::instance.Get();
}

// The three values describe one target and are set together; a null `npc` marks the target as the
// player, which also clears the AI of an earlier NPC target.
void AI::SetTarget(engine::Transform* t, AI* npc, float eyeHeight) {
    target = t;
    TargetAIComponent = npc;
    targetEyeHeight = eyeHeight;
}

// `damaged` works as a latch: once a retaliation is accepted, later calls return at once. A
// refused call (friendly fire ignored, same faction, attacker without an AI) leaves it unset, so a
// later hit can still provoke the NPC. Hunters are left out because they already have the player
// as their target.
void AI::Retaliate(engine::Transform* attacker, bool byPlayer) {
    if (damaged || pursuit.huntPlayer || !attacker) return;
    if (byPlayer) {
        if (combat.ignoreFriendlyFire) return;
        // A quarter of the capsule's height: 2.0 gives an eye height of 0.5, and no player gives
        // 0.
        SetTarget(playerTransform.Get(), nullptr, PlayerCapsuleHeight() * 0.25f);
        playerAttacked = true;
        damaged = true;
    } else if (AI* other = attacker->gameObject()->GetComponent<AI>();
               other && other->combat.factionNum != combat.factionNum) {
        SetTarget(attacker, other, other->perception.eyeHeight);
        damaged = true;
    }
}

void AI::StopVoice() {
    if (vocalFx) vocalFx->Stop();
}

// Setting `spawned` is what makes a following OnEnable stop before it starts the behaviour on its
// own.
void AI::AssignSpawner(NPCSpawner* spawner) {
    NPCSpawnerComponent = spawner;
    spawned = true;
}

void AI::Start() {
    // The registry may not have been found at enable, so it is searched for again before the NPC
    // signs in.
    if (!NPCRegistryComponent) FindRegistry();
    if (NPCRegistry* registry = NPCRegistryComponent.Get()) {
        registry->Npcs.emplace_back(this);
        registry->RegisterIndicator();
    }
    // A roll above the chance removes the NPC: with a chance of 0.25, a roll of 0.2 keeps it and
    // 0.3 destroys it.
    if (engine::Random::value() > randomSpawnChance) {
        Log::Info("############destroyed");
        engine::Destroy(gameObject());
    }
}

// ---------------------------------------------------------------------------------------------
// Starting the behaviour

void AI::SpawnNPC() {
    engine::NavMeshAgent* a = agent.Get();
    // Without an agent on the navigation mesh nothing is started, and no retry is scheduled here;
    // the caller has to call again.
    if (!a || !a->isOnNavMesh()) {
        Log::Warning(kOffMeshMessage);
        return;
    }
    spawnTime = Now();
    // Started by name, so that a second SpawnNPC (a spawner's, or a hunter's restart) does not run
    // two footstep loops or yaw routines.
    StopRoutine(kFootSteps);
    StartRoutine(kFootSteps, PlayFootSteps());
    // When the model is the NPC's own transform, a yaw written to the model would turn the whole
    // NPC, so the yaw routine is left out.
    if (animated.objectWithAnims.Get() != myTransform.Get()) {
        StopRoutine(kModelYaw);
        StartRoutine(kModelYaw, UpdateModelYaw());
    }

    WaypointGroup* group = pursuit.waypointGroup.Get();
    const std::vector<engine::Ref<engine::Transform>>* points = group ? &group->WayPoints() : nullptr;
    // Hunting is tested first and so wins over standWatch and a waypoint group. It replaces the
    // content's faction and attack range, and starts AttackTarget directly instead of a mode loop.
    if (pursuit.huntPlayer) {
        std::string missing;
        // Refreshes playerTransform before it is taken as the target below; the name of a missing
        // piece is not used.
        ResolveScene(&missing);
        combat.factionNum = 2;
        target = playerTransform;
        targetEyeHeight = 0.5f;
        if (engine::Transform* player = playerTransform.Get())
            lastVisibleTargetPosition = player->position() + player->up() * 0.5f;
        // CommonTick and the attack code read this field, so the hunter's range replaces the
        // designer's value from here on.
        perception.attackRange = 2048.0f;
        StartRoutine(kAttackTarget, AttackTarget());
        speedAmt = pursuit.runSpeed;
        if (engine::Transform* player = playerTransform.Get()) TravelToPoint(player->position());
    } else if (!pursuit.standWatch && points && pursuit.firstWaypoint >= 1 &&
               pursuit.firstWaypoint <= static_cast<int>(points->size()) &&
               (*points)[static_cast<size_t>(pursuit.firstWaypoint - 1)]) {
        // firstWaypoint counts from 1, so 1 picks element 0 and 3 picks element 2. A number
        // outside the list, or an empty entry, has already sent the NPC to the stand-watch branch.
        curWayPoint = (*points)[static_cast<size_t>(pursuit.firstWaypoint - 1)];
        speedAmt = pursuit.runSpeed;
        // The first waypoint becomes the post, replacing the place where the NPC was enabled.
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
    // Reset on each tick, because Patrol reads it right after this routine to tell whether an
    // attack took place.
    attackedThisTick_ = false;
    // For six seconds after a hit the range is six times as long: 30 becomes 180, then drops back
    // to 30.
    attackRangeAmt = attackedTime + 6.0f > Now() ? perception.attackRange * 6.0f : perception.attackRange;
    // Waits for an active player with a capsule, then runs once per enable. The flag is set after
    // the whole list is paired, so a tick without a capsule tries again later.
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
        // Awaiting the attack holds the calling mode loop at this point until the attack ends, so
        // the loop issues no walking orders meanwhile.
        co_await AttackTarget();
    } else if (NPCRegistry* registry = NPCRegistryComponent.Get()) {
        // A new target is searched for just when nothing is seen or heard, so an ongoing fight is
        // not redirected by this search.
        registry->FindClosestTarget(gameObject(), this, myTransform->position(), attackRangeAmt,
                                    combat.factionNum);
    }
}

// Picks the pace by distance. With pickNextDestDist at 2.5, the NPC runs beyond 5, walks between
// 2.5 and 5, and stops at 2.5 or nearer.
void AI::FollowStep() {
    engine::Transform* player = playerTransform.Get();
    if (!player) return;
    const float d = Distance(myTransform->position(), player->position());
    if (d > pursuit.pickNextDestDist) {
        if (d > 2.0f * pursuit.pickNextDestDist) {
            speedAmt = pursuit.runSpeed;
            // The time of the last running tick delays the change to walking by two seconds, so an
            // NPC near the 2x limit does not flicker between the two paces. Until then speedAmt
            // keeps its value.
            lastRunTime = Now();
        } else if (lastRunTime + 2.0f < Now()) {
            speedAmt = pursuit.walkSpeed;
        }
        TravelToPoint(player->position());
    } else {
        StopAndIdle();
    }
}

engine::Routine AI::StandWatch() {
    while (true) {
        // SpawnNPC starts the hunt as a separate routine, so this loop has to end, or both would
        // steer the NPC.
        if (pursuit.huntPlayer) {
            SpawnNPC();
            co_return;
        }
        co_await CommonTick();
        // No walking order is given until attackTime has passed.
        if (attackTime < Now()) {
            if (pursuit.followPlayer && !orderedMove) {
                // An ordered move suspends following; the NPC then falls through to the next
                // branch and runs to startPosition, whereas an ordinary return to the post is
                // walked.
                FollowStep();
            } else if (Distance(myTransform->position(), startPosition) > pursuit.pickNextDestDist) {
                speedAmt = orderedMove ? pursuit.runSpeed : pursuit.walkSpeed;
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
        if (pursuit.huntPlayer) {
            SpawnNPC();
            co_return;
        }
        // The group and the waypoint are fetched again on each pass, since either may vanish while
        // the routine is suspended. After the awaits below only the copied position `p` is used,
        // not `wp` or `points`.
        WaypointGroup* group = pursuit.waypointGroup.Get();
        engine::Transform* wp = curWayPoint.Get();
        // With no route left, the NPC goes over to standing watch at startPosition.
        if (!group || !wp) {
            StartRoutine(kStandWatch, StandWatch());
            co_return;
        }
        const auto& points = group->WayPoints();
        const Vector3 p = wp->position();
        const float d = Distance(myTransform->position(), p);
        // Stays 0 when the waypoint is not in the group; if it is listed twice, the later place
        // counts.
        int index = 0;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].Get() == wp) index = static_cast<int>(i);
        const bool last = index == static_cast<int>(points.size()) - 1;

        // A single-point route ends like a patrolOnce route, because there is no other point to go
        // to. The reached point becomes the post that StandWatch holds.
        if (((pursuit.patrolOnce && last) || points.size() == 1) && d < pursuit.pickNextDestDist) {
            speedAmt = 0.0f;
            startPosition = p;
            StartRoutine(kStandWatch, StandWatch());
            co_return;
        }
        if (d < pursuit.pickNextDestDist) {
            // Just the stored waypoint changes; `p` still holds the reached point for the rest of
            // this pass, and the new one is read on the next.
            curWayPoint = PickNextWaypoint(wp, index);
            // A spawned NPC may run to its first waypoint, but walks the route from its first
            // arrival on.
            if (spawned && Distance(myTransform->position(), p) < pursuit.pickNextDestDist)
                pursuit.walkOnPatrol = true;
        }

        co_await CommonTick();
        if (attackedThisTick_ || attackTime >= Now()) {
            // This path skips the wait at the bottom of the loop, so it needs its own; without it
            // the loop could spin without giving up the frame.
            co_await engine::Seconds(kTickSeconds);
            continue;
        }
        // The ordered point is held in startPosition. On arrival the patrol ends for good and
        // StandWatch keeps the NPC there.
        if (orderedMove && !pursuit.followPlayer) {
            if (Distance(myTransform->position(), startPosition) > pursuit.pickNextDestDist) {
                speedAmt = pursuit.runSpeed;
                TravelToPoint(startPosition);
            } else {
                StopAndIdle();
                StartRoutine(kStandWatch, StandWatch());
                co_return;
            }
        } else if (pursuit.followPlayer && !orderedMove) {
            FollowStep();
        } else {
            speedAmt = pursuit.walkOnPatrol ? pursuit.walkSpeed : pursuit.runSpeed;
            TravelToPoint(p);
        }
        co_await engine::Seconds(kTickSeconds);
    }
}

// Walks the list back and forth instead of wrapping round. With three points the indices go 0, 1,
// 2, 1, 0, 1; countBackwards carries the direction from one call to the next. Returns `current`
// when there is no group or no second point.
engine::Ref<engine::Transform> AI::PickNextWaypoint(engine::Transform* current, int index) {
    WaypointGroup* group = pursuit.waypointGroup.Get();
    if (!group) return current;
    const auto& points = group->WayPoints();
    const int n = static_cast<int>(points.size());
    if (n <= 1) return current;
    int next;
    if (!countBackwards) {
        if (index < n - 1) {
            next = index + 1;
        } else {
            // At the far end the direction flips and the point before it is chosen: index 2 of 3
            // gives 1. The n <= 1 test above keeps this from reaching -1.
            next = index - 1;
            countBackwards = true;
        }
    } else if (index > 0) {
        next = index - 1;
    } else {
        // Back at the first point, the route turns forwards again; index 1 exists because n is at
        // least 2 here.
        next = 1;
        countBackwards = false;
    }
    return points[static_cast<size_t>(next)];
}

}  // namespace game

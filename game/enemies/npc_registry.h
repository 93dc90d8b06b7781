// NPCRegistry: the live NPCs of a mission scene, on the scene object named "NPC Manager". Beside
// each NPC it keeps one on-screen enemy indicator on the mission HUD canvas, turned every frame to
// point from the player's facing towards the NPC while it is within 25 units. It hosts the NPCs'
// target search, removes dead NPCs, hides all NPCs on request and passes the player's group move
// order to following allies.
//
// `Npcs` and `indicators` always have the same length and order. An NPC that removed itself at
// creation (the spawn chance) stays in the lists as a null entry until it is unregistered; every pass
// skips such entries.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/common/interface_ref.h"
#include "game/common/player_view.h"
#include "game/common/use_targets.h"

namespace game {

class AI;

class NPCRegistry : public engine::Behaviour, public FollowerOrders {
    CS_TYPE(NPCRegistry)
public:
    static constexpr float kIndicatorRange = 25.0f;
    static inline engine::Ref<NPCRegistry> instance;

    std::vector<engine::Ref<AI>> Npcs;
    std::vector<engine::Ref<engine::GameObject>> indicators;
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::Transform> playerTransform;
    InterfaceRef<PlayerView> FPSWalker;
    float nearestNpcDist = 0.0f;
    float NpcDist = 0.0f;
    float playerDist = 0.0f;
    float playerDistMod = 0.0f;
    // Game time when the registry's scene was loaded; NPCs hold their first attack a second after it.
    float levelLoadTime = 0.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void RegisterIndicator();
    // The target search of `npc` at `position` with range `range` and faction `faction`.
    void FindClosestTarget(engine::GameObject* npcObj, AI* npc, engine::Vector3 position, float range,
                           int faction);
    void UnregisterNPC(AI* npc);
    void HideAllEnemeis();
    void MoveFolowingNpcs(engine::Vector3 position) override;
    static float LookAtAngle(engine::Vector3 fromPosition, engine::Vector3 fromForward,
                             engine::Vector3 toPosition);

    // Finds the player through the main camera's camera control; false when there is none.
    bool FindPlayer();
    // Faction `a` takes faction `b` as a target.
    static bool Hostile(int a, int b);
};

}  // namespace game

// The enemies' test mission: the player's test mission (the build's Player prefab, mission HUD and
// mission manager) with navigation running, a 60 by 60 floor baked into a navigation mesh, the
// "NPC Manager" registry, and NPCs built from primitives: a model child with a body and a head part
// on layer 13 (kinematic rigid bodies joined by a joint for a rag doll, or bare colliders).
//
//   test::NpcRun run;
//   ASSERT_TRUE(run.Load({test::Npc({.name = "Alien", .position = {0, 0, 10}})}));
//   run.h().Simulate(2.0f);
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/nav/nav.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/location_damage.h"
#include "game/enemies/npc_attack.h"
#include "game/enemies/npc_registry.h"
#include "tests/game/player/player_fixture.h"

namespace game {
// The tests' window on an NPC's runtime state, which its AI keeps to itself.
struct AIProbe {
    static bool& playerAttacked(AI& ai) { return ai.playerAttacked; }
    static bool& damaged(AI& ai) { return ai.damaged; }
    static float& attackedTime(AI& ai) { return ai.attackedTime; }
    static bool& playerIsBehind(AI& ai) { return ai.playerIsBehind; }
    static engine::Vector3& startPosition(AI& ai) { return ai.startPosition; }
    static bool& heardPlayer(AI& ai) { return ai.heardPlayer; }
    static engine::Ref<engine::Transform>& target(AI& ai) { return ai.target; }
    static float& targetEyeHeight(AI& ai) { return ai.targetEyeHeight; }
    static engine::Ref<AI>& TargetAIComponent(AI& ai) { return ai.TargetAIComponent; }
    static bool& targetVisible(AI& ai) { return ai.targetVisible; }
    static float& timeout(AI& ai) { return ai.timeout; }
    static float& attackRangeAmt(AI& ai) { return ai.attackRangeAmt; }
    static engine::Ref<engine::Transform>& curWayPoint(AI& ai) { return ai.curWayPoint; }
};

// The same window on an NPC's hit points and weapon.
struct CharacterDamageProbe {
    static float& hitPoints(CharacterDamage& d) { return d.hitPoints; }
    static std::vector<engine::Ref<engine::Rigidbody>>& bodies(CharacterDamage& d) { return d.bodies; }
    static engine::Ref<engine::GameObject>& gunInst(CharacterDamage& d) { return d.gunInst; }
};
struct NPCAttackProbe {
    static float& shootStartTime(NPCAttack& a) { return a.shootStartTime; }
    static bool& doneShooting(NPCAttack& a) { return a.doneShooting; }
    static int& shotsFired(NPCAttack& a) { return a.shotsFired; }
    static engine::Ref<engine::GameObject>& hitObject(NPCAttack& a) { return a.hitObject; }
    static engine::Ref<engine::AudioSource>& aSource(NPCAttack& a) { return a.aSource; }
};
}  // namespace game

namespace test {

struct NpcDesc {
    std::string name = "NPC";
    engine::Vector3 position{0.0f, 0.0f, 10.0f};
    float yaw = 180.0f;  // facing -Z: towards a player at the origin from +Z
    int faction = 2;
    bool ragdoll = true;  // body parts with rigid bodies and a joint
    bool withAgent = true;
    // Field overrides of the NPC's components.
    nlohmann::json ai = nlohmann::json::object();
    nlohmann::json damage = nlohmann::json::object();
    nlohmann::json attack = nlohmann::json::object();
    nlohmann::json agent = nlohmann::json::object();  // the NavMeshAgent's
    nlohmann::json head = nlohmann::json::object();   // the head part's LocationDamage
};

// An NPC object as content describes it: NAME with AI, NavMeshAgent, CharacterDamage, NPCAttack and
// an audio source; NAME/Model (objectWithAnims) with NAME/Model/Body (capsule) and NAME/Model/Head
// (sphere, tag "Head", LocationDamage with multiplier 3).
nlohmann::json Npc(const NpcDesc& desc);

struct NpcScene {
    std::vector<nlohmann::json> npcs;
    nlohmann::json extra = nlohmann::json::array();  // walls and other objects
    engine::Vector3 playerStart{0.0f, 1.0f, 0.0f};
    float playerYaw = 0.0f;
    bool withRegistry = true;
    uint64_t seed = 1;
};

class NpcRun {
public:
    NpcRun();
    ~NpcRun();
    NpcRun(const NpcRun&) = delete;
    NpcRun& operator=(const NpcRun&) = delete;

    bool Load(const NpcScene& scene);

    Harness& h() { return run_->h(); }
    PlayerRun& player() { return *run_; }
    game::FPSPlayer& vitals() { return run_->player(); }
    game::GameManager& gm() { return run_->gm(); }
    game::NPCRegistry& registry() { return *game::NPCRegistry::instance; }
    engine::GameObject* Find(const std::string& path);
    game::AI& Ai(const std::string& npc);
    game::CharacterDamage& Damage(const std::string& npc);
    game::LocationDamage& Part(const std::string& npc, const std::string& part);
    game::NPCAttack& Attack(const std::string& npc);
    engine::Rigidbody& Body(const std::string& npc, const std::string& part);
    int Count(const std::string& message) { return h().log().Count(message); }
    // Places the player's body (its centre) at `p`, facing `yaw`.
    void PlacePlayer(engine::Vector3 p, float yaw = 0.0f);

private:
    std::unique_ptr<PlayerRun> run_;
    std::unique_ptr<engine::NavModule> nav_;
};

}  // namespace test

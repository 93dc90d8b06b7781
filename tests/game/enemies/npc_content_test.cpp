// The build's NPC prefabs in the enemies' test mission: each stands on the mesh and starts its
// behaviour, and the soldier dies as a rag doll to a headshot with its kill reported.
#include <gtest/gtest.h>

#include "engine/anim/anim.h"
#include "engine/core/world.h"
#include "game/mission/game_manager.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;
using test::NpcRun;

// Loads three NPC prefabs into the test mission through `NpcRun`, simulates half a second and
// checks that each one started. The names given here become root paths, so `Ai`, `Damage` and
// `Find` use them to look the NPCs up again. The second half of the test kills the soldier in the
// same running world, so its registry count of 2 builds on the 3 checked earlier.
nlohmann::json Prefab(const std::string& prefab, const std::string& name, Vector3 at) {
    return {{"prefab", prefab},
            {"name", name},
            {"transform", {{"position", {at.x, at.y, at.z}}, {"rotation", {0, 180, 0}}}}};
}

TEST(NpcContent, TheBuildsNpcPrefabsStartOnTheMeshWithTheirModels) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Prefab("npc/NPCAlienSoldier", "Soldier", {-10, 0, 25}),
                                   Prefab("npc/NPCAlienBrute", "Brute", {10, 0, 25}),
                                   Prefab("npc/NPCAllyCommando", "Ally", {0, 0, -20})}}));
    run.h().Simulate(0.5f);
    EXPECT_EQ(run.h().log().CountContaining("NPC can't find Navmesh"), 0);
    EXPECT_EQ(run.h().log().CountContaining("the NPC does not start"), 0);
    EXPECT_EQ(run.registry().Npcs.size(), 3u);
    for (const char* name : {"Soldier", "Brute", "Ally"}) {
        game::AI& ai = run.Ai(name);
        EXPECT_TRUE(ai.Agent() && ai.Agent()->isOnNavMesh()) << name;
        EXPECT_TRUE(ai.ModelAnimation() || ai.ModelAnimator()) << name;
        EXPECT_TRUE(ai.IsRoutineRunning("StandWatch") || ai.IsRoutineRunning("Patrol")) << name;
        EXPECT_GE(game::CharacterDamageProbe::bodies(run.Damage(name)).size(), 2u)
            << name << " is a rag doll";
    }

    // One kill must stay short of the target, or the mission would move towards completion during
    // the remaining checks.
    run.gm().levelTarget = 5;
    engine::GameObject* head = run.Find("Soldier")->transform()->Find("Model/Hips/Chest/Head")->gameObject();
    ASSERT_NE(head, nullptr);
    // The hit point lies 10 units in front of the soldier, at z = 15 against 25, and the direction
    // runs along +Z into it. The fifth argument marks the hit as the player's, which the headshot
    // count needs.
    head->GetComponent<game::LocationDamage>()->ApplyDamage(50.0f, Vector3(0, 0, 1), Vector3(-10, 1, 15),
                                                            nullptr, true, false);
    EXPECT_EQ(run.gm().HeadShots(), 1);
    EXPECT_EQ(run.gm().Kills(), 1);
    EXPECT_FALSE(head->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(run.registry().Npcs.size(), 2u);
}

}  // namespace

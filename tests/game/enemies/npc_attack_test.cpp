// NPC weapon fire: bursts that hurt the player through its damage operation, the continue offer when
// the player drops below 1 hit point, shots stopped by walls (still heard), a silent source, and a
// burst that ends when its target dies.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "game/mission/game_manager.h"
#include "game/world/breakable_object.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;
using test::Npc;
using test::NpcRun;

// With "burstShots" at 2 the weapon fires three times, the first shot and two more. Each must cost
// between the configured damage of 10 and twice that, 20. The NPC is left to notice the player and
// fire by itself.
TEST(NpcAttack, ABurstAtCloseRangeHitsThePlayerThreeTimesForDamageToTwiceDamageEach) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Gunner",
                                .position = {0, 0, 1.6f},
                                .yaw = 180.0f,
                                .faction = 2,
                                .attack = {{"burstShots", 2}, {"damage", 10}, {"inaccuracy", 0.5}}})}}));
    game::FPSPlayer& player = run.vitals();
    std::vector<float> hits;
    float last = game::FPSPlayerProbe::hitPoints(player);
    float firstHitTime = -1.0f;
    ASSERT_TRUE(run.h().StepUntil(
        [&] {
            // Hits are read from the drop in hit points between steps, so two shots landing in the
            // same step would be recorded as one larger hit.
            if (game::FPSPlayerProbe::hitPoints(player) < last) {
                hits.push_back(last - game::FPSPlayerProbe::hitPoints(player));
                if (firstHitTime < 0.0f) firstHitTime = engine::Time::time();
            }
            last = game::FPSPlayerProbe::hitPoints(player);
            // Recording goes on for half a second after the first hit to let the rest of the burst
            // land, and also to show that no fourth shot follows in that time.
            return firstHitTime >= 0.0f && engine::Time::time() > firstHitTime + 0.5f;
        },
        60 * 6))
        << "the NPC notices the player, turns and fires";
    ASSERT_EQ(hits.size(), 3u) << "one shot and two more of the burst, none missing from this close";
    for (float h : hits) {
        EXPECT_GE(h, 10.0f);
        EXPECT_LE(h, 20.0f);
    }
    EXPECT_TRUE(game::NPCAttackProbe::doneShooting(run.Attack("Gunner")));
}

TEST(NpcAttack, APlayerShotBelowOneHitPointIsOfferedTheContinue) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Gunner", .position = {0, 0, 2.2f}, .yaw = 180.0f, .faction = 2})}}));
    // The probe returns a reference, so this sets the value directly without going through damage.
    // A shot costs 10 to 20 in the neighbouring tests, so from 5 a single hit takes the player
    // below 1.
    game::FPSPlayerProbe::hitPoints(run.vitals()) = 5.0f;
    ASSERT_TRUE(
        run.h().StepUntil([&] { return game::FPSPlayerProbe::hitPoints(run.vitals()) < 1.0f; }, 60 * 6));
    EXPECT_TRUE(run.gm().continueOffered());
    EXPECT_TRUE(run.gm().SavePopUp->activeSelf());
}

// The wall spans z 2.8 to 3.2 and reaches from the floor to a height of 3, between the gunner at z
// 6 and the player. Faction 1 keeps the NPC from attacking the player by itself, so the shots are
// those of the explicit Fire calls.
TEST(NpcAttack, AShotIntoAWallHurtsNobodyButIsHeardUnlessTheSourceIsSilent) {
    NpcRun run;
    nlohmann::json wall = test::Box("Wall", {0, 1.5f, 3}, {4, 3, 0.4f});
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Gunner", .position = {0, 0, 6}, .yaw = 180.0f, .faction = 1})},
                  .extra = {wall}}));
    game::NPCAttack& gun = run.Attack("Gunner");
    gun.firesnd = test::PlayerRun::Clip("npc_shot", 0.3f);
    game::AI& ai = run.Ai("Gunner");
    // Fire needs a point to aim at, and behind the wall the NPC would not gain one by sight, so
    // the test supplies the player's position.
    ai.SetLastVisibleTargetPosition(run.vitals().transform()->position());
    const float before = game::FPSPlayerProbe::hitPoints(run.vitals());

    gun.Fire();
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.vitals()), before);
    ASSERT_TRUE(game::NPCAttackProbe::hitObject(gun));
    EXPECT_EQ(game::NPCAttackProbe::hitObject(gun)->name(), "Wall");
    // Checked before any time passes, while the 0.3 s clip must still be sounding.
    EXPECT_TRUE(game::NPCAttackProbe::aSource(gun)->isPlaying());

    // A damageable world object in the way takes the hit.
    auto* crate = run.Find("Wall")->AddComponent<game::BreakableObject>();
    // Read before the shot because the allowed range is relative to it: one shot removes 10 to 20.
    const float full = crate->hitPoints;
    run.h().Simulate(0.2f);
    gun.Fire();
    EXPECT_GE(crate->hitPoints, full - 20.0f);
    EXPECT_LE(crate->hitPoints, full - 10.0f);

    // The second shot's 0.3 s clip could still be running after the 0.2 s wait. Stopping it first
    // means that a playing source after the next Fire could come from that shot alone.
    game::NPCAttackProbe::aSource(gun)->Stop();
    game::NPCAttackProbe::aSource(gun)->volume = 0.0f;
    run.h().Simulate(0.2f);
    gun.Fire();
    EXPECT_FALSE(game::NPCAttackProbe::aSource(gun)->isPlaying()) << "a source at volume 0 plays no shot";
}

// Both NPCs are of faction 1, so neither picks the other as an enemy and the burst under test is
// the one started by hand.
TEST(NpcAttack, ABurstStopsAtOnceWhenItsTargetDies) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "A",
                                .position = {10, 0, 20},
                                .yaw = 0.0f,
                                .faction = 1,
                                .attack = {{"burstShots", 5}, {"fireRate", 0.2}}}),
                           Npc({.name = "B", .position = {10, 0, 26}, .yaw = 180.0f, .faction = 1})}}));
    game::AI& a = run.Ai("A");
    game::AI& b = run.Ai("B");
    // The target is held in two fields, its transform and its AI. Both are filled in, as the burst
    // has to notice the state of the AI and not just the position.
    game::AIProbe::target(a) = b.transform();
    game::AIProbe::TargetAIComponent(a) = &b;
    a.SetLastVisibleTargetPosition(b.transform()->position() + Vector3(0, 1.6f, 0));
    game::NPCAttack& gun = run.Attack("A");
    gun.Fire();
    // At a "fireRate" of 0.2 the shots fall at 0 and 0.2 s, with the third due at 0.4 s. After
    // 0.25 s exactly two have been fired and the burst of 5 is unfinished.
    run.h().Simulate(0.25f);
    EXPECT_EQ(game::NPCAttackProbe::shotsFired(gun), 2) << "the burst goes on while the target lives";
    // Disabling the AI stands for death here. A single step later the third shot is not yet due,
    // so the burst must end through the check on its target; the shot counter is back at 0 for the
    // next burst.
    b.SetEnabled(false);
    run.h().Step(1);
    EXPECT_TRUE(game::NPCAttackProbe::doneShooting(gun));
    EXPECT_EQ(game::NPCAttackProbe::shotsFired(gun), 0);
}

TEST(NpcAttack, TheMuzzleFlashShowsForAThirdOfTheFireIntervalAfterEachShot) {
    NpcRun run;
    nlohmann::json npc = Npc({.name = "Gunner",
                              .position = {0, 0, 20},
                              .yaw = 0.0f,
                              .faction = 1,
                              .attack = {{"muzzleFlash", "Gunner/Model/Flash"}, {"fireRate", 0.3}}});
    // Added below the fixture's first child, the model, so that the path "Gunner/Model/Flash"
    // given to the weapon resolves at load.
    npc["children"][0]["children"].push_back(
        {{"name", "Flash"}, {"components", {{{"type", "MeshRenderer"}}}}});
    ASSERT_TRUE(run.Load({.npcs = {npc}}));
    game::NPCAttack& gun = run.Attack("Gunner");
    engine::MeshRenderer& flash = *gun.muzzleFlash;
    run.h().Step(1);
    EXPECT_FALSE(flash.enabled()) << "dark between shots";
    // There is no target in this scene; a point 10 units ahead of the NPC is enough for Fire to
    // aim at.
    run.Ai("Gunner").SetLastVisibleTargetPosition(Vector3(0, 1.5f, 30));
    gun.Fire();
    run.h().Step(1);
    EXPECT_TRUE(flash.enabled());
    // The flash lasts 0.3 x 0.33 = 0.099 s. One step plus 0.1 s is just beyond that, and still
    // well before another shot could be due at 0.3 s.
    run.h().Simulate(0.1f);
    EXPECT_FALSE(flash.enabled()) << "0.3 x 0.33 s after the shot";
}

}  // namespace

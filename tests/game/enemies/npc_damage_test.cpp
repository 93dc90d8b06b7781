// NPC damage and death: body-part multipliers and the player's headshots, retaliation, back-stabs,
// bullet time on kills, the rag-doll death with its kill report (mission target, registry, minimap
// marker, the body falling with the hit), the blast push, and corpses that keep taking hits.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/minimap/minimap.h"
#include "engine/ui/ui.h"
#include "game/common/mission_table.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/remove_body.h"
#include "game/mission/game_manager.h"
#include "game/register_types.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/enemies/npc_fixture.h"
#include "tests/game/weapons/inventory_probe.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::Vector3;
using test::Npc;
using test::NpcRun;

// An alien far enough from the player (at the origin) not to take notice of it during a test.
nlohmann::json Bystander(const std::string& name, Vector3 at, int faction = 2) {
    // Everything not set here keeps the fixture's defaults: yaw 180, rag-doll parts and a
    // `NavMeshAgent`. Faction 2 makes the death count as a kill, while faction 1 does not.
    return Npc({.name = name, .position = at, .faction = faction});
}

// A player's shot on a body part from `from`.
void Shoot(NpcRun& run, const std::string& npc, const std::string& part, float damage,
           Vector3 from = Vector3(0, 1, 0)) {
    // The hit is handed straight to the part and no ray is cast, so nothing standing between
    // `from` and the part can stop it.
    game::LocationDamage& p = run.Part(npc, part);
    const Vector3 dir = engine::Math::Normalized(p.transform()->position() - from);
    p.ApplyDamage(damage, dir, from, run.vitals().transform(), true, false);
}

TEST(NpcDamage, AHeadPartTriplesThePlayersShotAndReportsTheHeadshot) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Bystander("Alien", {0, 0, 10}), Bystander("Far", {20, 0, 20})}}));
    // Both heads share one clip, so a single `PlayedAt` count covers both kills and shows whether
    // the second one added a sound.
    const engine::AssetPath headSound = test::PlayerRun::Clip("headshot", 0.5f);
    run.Part("Alien", "Head").headShot = headSound;
    run.Part("Far", "Head").headShot = headSound;

    Shoot(run, "Alien", "Body", 40.0f);
    EXPECT_FLOAT_EQ(run.Damage("Alien").HitPoints(), 60.0f) << "the body part takes the shot as it is";
    EXPECT_EQ(run.gm().HeadShots(), 0);

    // The body shot left 60 points and this one takes 120. The hit points must read 0 afterwards,
    // not -60.
    Shoot(run, "Alien", "Head", 40.0f);
    EXPECT_FLOAT_EQ(run.Damage("Alien").HitPoints(), 0.0f) << "40 x 3 kills a 100-hit-point NPC";
    EXPECT_EQ(run.gm().HeadShots(), 1);
    EXPECT_TRUE(run.gm().headShotAnimObj->activeSelf()) << "the headshot banner shows";
    EXPECT_EQ(run.player().PlayedAt(headSound), 1) << "the head-kill sound plays within 15 units";
    EXPECT_EQ(run.Count("only headshot detected"), 1);

    // From farther than 15 units the kill still counts as a headshot, but without the sound.
    Shoot(run, "Far", "Head", 40.0f, Vector3(0, 1, 0));
    // "Far" stands about 28.3 units from the player (20 along x and 20 along z). Its 120 points of
    // damage kill it from full health, so the headshot count rises to 2 while the sound count
    // stays at 1.
    EXPECT_EQ(run.gm().HeadShots(), 2);
    EXPECT_EQ(run.player().PlayedAt(headSound), 1);
}

TEST(NpcDamage, AnNpcHurtBelowTwoThirdsTurnsOnThePlayerUnlessItIgnoresFriendlyFire) {
    struct Case {
        const char* name;
        float hitPointsBefore;
        bool ignoreFriendlyFire;
        bool turns;
    };
    // Each NPC takes a 5-point hit, so the cases end at 55, 65 and 55 of 100 points. Only the
    // first turns: the second is not hurt enough, and the third has the same hit points as the
    // first but ignores friendly fire.
    const Case cases[] = {{"At60", 60, false, true}, {"At70", 70, false, false}, {"Loyal", 60, true, false}};
    std::vector<nlohmann::json> npcs;
    float x = -20.0f;
    for (const Case& c : cases) {
        npcs.push_back(Npc({.name = c.name,
                            .position = {x, 0, 25},
                            .faction = 1,
                            .ai = {{"ignoreFriendlyFire", c.ignoreFriendlyFire}}}));
        x += 10.0f;
    }
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = npcs}));
    for (const Case& c : cases) {
        // Writing the hit points through the probe skips the damage path, so the shot that follows
        // is the first hit the NPC reacts to.
        game::CharacterDamageProbe::hitPoints(run.Damage(c.name)) = c.hitPointsBefore;
        Shoot(run, c.name, "Body", 5.0f);
        game::AI& ai = run.Ai(c.name);
        EXPECT_EQ(game::AIProbe::playerAttacked(ai), c.turns) << c.name;
        EXPECT_EQ(game::AIProbe::damaged(ai), c.turns) << c.name;
        EXPECT_EQ(ai.TargetIsPlayer(), c.turns) << c.name;
        // Exact equality holds because no step runs between the shot and this check, so the clock
        // still shows the time of the hit. It is expected in all three cases, including those that
        // do not turn.
        EXPECT_EQ(game::AIProbe::attackedTime(ai), engine::Time::time())
            << c.name << ": every hit widens the sight for 6 s";
    }
}

TEST(NpcDamage, AMeleeHitFromBehindTakesThirtyTwoTimesTheDamageAndStartsBulletTime) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Bystander("Guard", {0, 0, 10}, 2)}}));
    game::WeaponBehavior* weapon =
        game::InventoryProbe::CurrentWeaponBehaviorComponent(game::PlayerWeapons::instance).Get();
    ASSERT_NE(weapon, nullptr);
    // `Shoot` passes no weapon along, so the hit can count as melee only through the weapon the
    // player currently holds. That is why the swing delay is set on that weapon and not on the
    // shot.
    game::WeaponProbe::swing(weapon).meleeSwingDelay = 0.4f;
    game::AI& ai = run.Ai("Guard");
    // The flag is set by hand and no step is simulated before the hits, so the AI gets no chance
    // to work it out again from the real positions.
    game::AIProbe::playerIsBehind(ai) = true;
    // With the usual 100 points the back-stab would kill the guard. At 1000 it survives the 10 x
    // 32 = 320 points and can take the two ordinary hits that follow: 680, then 670, then 660.
    game::CharacterDamageProbe::hitPoints(run.Damage("Guard")) = 1000.0f;
    Shoot(run, "Guard", "Body", 10.0f);
    EXPECT_FLOAT_EQ(run.Damage("Guard").HitPoints(), 1000.0f - 320.0f);
    EXPECT_TRUE(game::FPSPlayerProbe::bulletTimeActive(run.vitals()));

    // Another NPC's shot is no back-stab, whatever the player holds.
    run.Damage("Guard").ApplyDamage(10.0f, Vector3(0.0f), Vector3(5, 0, 5), nullptr, false, false, nullptr,
                                    0.0f);
    // The guard is still flagged as having the player behind it and the melee weapon is still
    // held, so only the shooter differs from the first hit.
    EXPECT_FLOAT_EQ(run.Damage("Guard").HitPoints(), 680.0f - 10.0f);

    // Facing the player it is an ordinary hit.
    game::AIProbe::playerIsBehind(ai) = false;
    Shoot(run, "Guard", "Body", 10.0f);
    EXPECT_FLOAT_EQ(run.Damage("Guard").HitPoints(), 660.0f);
}

TEST(NpcDamage, TheDeathChanceOfBulletTimeIsAllOrNothingAtItsBounds) {
    for (float chance : {0.0f, 1.0f}) {
        // Each chance gets a mission of its own, because the value is part of the NPCs' scene data
        // and both NPCs are dead by the end of a round.
        NpcRun fresh;
        ASSERT_TRUE(fresh.Load({.npcs = {Npc({.name = "A",
                                              .position = {0, 0, 12},
                                              .faction = 1,
                                              .damage = {{"sloMoDeathChance", chance}}}),
                                         Npc({.name = "B",
                                              .position = {8, 0, 12},
                                              .faction = 1,
                                              .damage = {{"sloMoDeathChance", chance}}})}}));
        for (const char* npc : {"A", "B"}) {
            // The flag must be cleared before each kill. At chance 1 the death of "A" leaves it
            // set, and "B" would then pass without having started bullet time itself.
            game::FPSPlayerProbe::bulletTimeActive(fresh.vitals()) = false;
            fresh.Part(npc, "Body")
                .ApplyDamage(500.0f, Vector3(0, 0, 1), Vector3(0, 1, 0), nullptr, true, false);
            EXPECT_EQ(game::FPSPlayerProbe::bulletTimeActive(fresh.vitals()), chance == 1.0f)
                << npc << " chance " << chance;
        }
    }
}

TEST(NpcDamage, ARagDollDeathReportsTheKillAndTheBodyFallsWithTheHit) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Bystander("Alien", {0, 0, 10}), Bystander("Other", {15, 0, 15})}}));
    ASSERT_EQ(run.registry().Npcs.size(), 2u);
    run.gm().levelTarget = 5;  // the mission goes on after this kill
    ASSERT_TRUE(run.Body("Alien", "Body").isKinematic()) << "the living NPC's parts follow the animation";
    // The reference is taken while the NPC lives, since the registry drops its entry afterwards.
    // It turns empty once the object is destroyed, which is how the later check sees that the
    // indicator is gone. Index 0 belongs to "Alien", the first NPC in the scene.
    engine::Ref<engine::GameObject> indicator = run.registry().indicators[0];
    ASSERT_NE(indicator, nullptr);
    const Vector3 before = run.Body("Alien", "Body").position();

    // 150 points on a part with no multiplier exceed the 100 hit points. The checks up to the next
    // `Simulate` run without a step, so they cover what the death does within the call itself.
    Shoot(run, "Alien", "Body", 150.0f);
    EXPECT_EQ(run.Count("RagDollDie"), 1);
    EXPECT_EQ(run.gm().Kills(), 1);
    EXPECT_EQ(run.gm().EnemyDeaths(), 1);
    EXPECT_EQ(run.gm().targetText->text, "1/5");
    EXPECT_FALSE(run.Body("Alien", "Body").isKinematic()) << "the rag doll goes limp at once";
    EXPECT_FALSE(run.Body("Alien", "Head").isKinematic());
    EXPECT_FALSE(run.Ai("Alien").enabled());
    EXPECT_FALSE(run.Attack("Alien").enabled());
    EXPECT_FALSE(run.Find("Alien/Model")->GetComponent<engine::MinimapMarker>()->isActive);
    ASSERT_EQ(run.registry().Npcs.size(), 1u);
    EXPECT_EQ(run.registry().Npcs[0].Get(), &run.Ai("Other")) << "the other NPC keeps its entry";

    // Destroying the indicator and the fall of the body both need simulated time, so they are
    // checked only after this half second.
    run.h().Simulate(0.5f);
    EXPECT_FALSE(indicator) << "the dead NPC's indicator is gone";
    EXPECT_EQ(run.registry().indicators.size(), 1u);
    const Vector3 after = run.Body("Alien", "Body").position();
    EXPECT_LT(after.y, before.y - 0.1f) << "the body falls";
    EXPECT_GT(after.z, before.z + 0.05f) << "pushed along the shot (away from the player)";

    // Hits on the corpse count for the log but not again for the mission.
    Shoot(run, "Alien", "Body", 50.0f);
    EXPECT_EQ(run.gm().Kills(), 1);
    EXPECT_EQ(run.gm().EnemyDeaths(), 2);

    // Together with the earlier 0.5 s this makes 5.5 s since the death, just past the 5 s limit.
    // The object is only deactivated, so `Find` still returns it.
    run.h().Simulate(5.0f);
    EXPECT_FALSE(run.Find("Alien")->activeSelf()) << "the body is switched off 5 s after the death";
}

TEST(NpcDamage, ARagDollDropsItsGunAsAPickupInFrontOfIt) {
    NpcRun run;
    // Yaw 0 overrides the fixture's 180, so the NPC's forward axis is +Z and the expected drop
    // offset can be written as (0, 0, 0.35). Another yaw would need a rotated offset.
    nlohmann::json npc =
        Npc({.name = "Armed",
             .position = {0, 0, 10},
             .yaw = 0.0f,
             .faction = 1,
             .damage = {{"gunObj", "Armed/Model/Gun"}, {"gunItem", "prefabs/pool/PoolShell.json"}}});
    // `children[0]` is the "Model" object that `Npc` builds. The gun has to go under it because
    // `gunObj` refers to it by the path "Armed/Model/Gun".
    npc["children"][0]["children"].push_back(
        {{"name", "Gun"}, {"transform", {{"position", {0.3, 1.2, 0.2}}}}});
    ASSERT_TRUE(run.Load({.npcs = {npc}}));
    run.gm().levelTarget = 5;
    engine::GameObject* gun = run.Find("Armed/Model/Gun");
    // The position is read before the kill, so the drop is measured from where the gun was while
    // the NPC still held it.
    const Vector3 gunAt = gun->transform()->position();
    EXPECT_TRUE(gun->activeSelf());
    run.Part("Armed", "Body").ApplyDamage(500.0f, Vector3(0, 0, 1), Vector3(0, 1, 0), nullptr, true, false);
    EXPECT_FALSE(gun->activeSelf()) << "the held gun is hidden";
    engine::GameObject* dropped = game::CharacterDamageProbe::gunInst(run.Damage("Armed")).Get();
    ASSERT_NE(dropped, nullptr);
    EXPECT_LT(engine::Math::Distance(dropped->transform()->position(), gunAt + Vector3(0, 0, 0.35f)), 0.01f)
        << "0.35 units along the NPC's forward axis";
    // A roll of 180 degrees turns the up axis to (0, -1, 0), and the yaw of 180 leaves a vertical
    // axis as it is. That is why `up.y` should be close to -1.
    const Vector3 up = dropped->transform()->up();
    EXPECT_LT(up.y, -0.99f) << "turned over by (0, 180, 180)";
}

TEST(NpcDamage, ARagDollKilledByABlastIsThrownAwayFromAPointBelowIt) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Bystander("Blasted", {0, 0, 10}), Bystander("Shot", {6, 0, 10})}}));
    run.gm().levelTarget = 5;
    // The same death, once by a blast 2 units short of the NPC and once by a hit with no push.
    run.Damage("Blasted").ApplyDamage(300.0f, Vector3(0, 0, 1), Vector3(0, 0.5f, 8), nullptr, true, true,
                                      nullptr, 0.0f);
    // This NPC is the baseline. Its hit has a zero direction, so its parts move under gravity and
    // the joint alone, and comparing against it takes the fall out of the upward push.
    run.Damage("Shot").ApplyDamage(300.0f, Vector3(0.0f), Vector3(6, 0.5f, 8), nullptr, true, false, nullptr,
                                   0.0f);
    // The velocities are read after a few steps, while both bodies have been falling for the same
    // time.
    run.h().Step(3);
    for (const char* part : {"Body", "Head"}) {
        const Vector3 blasted = run.Body("Blasted", part).velocity();
        const Vector3 shot = run.Body("Shot", part).velocity();
        // The blast point is at height 0.5 and z = 8, while the parts start at heights 0.8 and
        // 1.72 and z = 10. A push away from it therefore points along +Z and upwards for both.
        EXPECT_GT(blasted.z, 0.3f) << part << ": away from the blast";
        EXPECT_GT(blasted.y, shot.y + 0.3f) << part << ": and upwards, from below it";
    }
}

TEST(NpcDamage, KillsReachingTheTargetCompleteTheMission) {
    NpcRun run;
    std::vector<nlohmann::json> npcs;
    const int target = game::Missions::TargetFor(1);
    // The row starts at x = -20 and grows by 6, so nine NPCs fit on the floor: the last stands at
    // 28 and the floor ends at 30. A mission target above nine would need closer spacing.
    for (int i = 0; i < target; ++i)
        npcs.push_back(Bystander("N" + std::to_string(i), {-20.0f + 6.0f * static_cast<float>(i), 0, 20}));
    ASSERT_TRUE(run.Load({.npcs = npcs}));
    for (int i = 0; i < target; ++i) {
        // Checked before each shot, the last one included, so the banner may not show while even
        // one kill is still owed.
        EXPECT_FALSE(run.gm().MissionCompleteObj->activeSelf());
        Shoot(run, "N" + std::to_string(i), "Body", 500.0f);
    }
    EXPECT_EQ(run.gm().Kills(), target);
    run.h().Simulate(1.6f);
    EXPECT_TRUE(run.gm().MissionCompleteObj->activeSelf()) << "the banner 1.5 s after the last kill";
}

TEST(NpcDamage, AnAllysDeathIsNoKillForTheMission) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Bystander("Ally", {0, 0, 10}, 1)}}));
    // With a target of 1, a single wrongly counted kill would complete the mission, and the banner
    // check at the end would catch it.
    run.gm().levelTarget = 1;
    Shoot(run, "Ally", "Body", 500.0f);
    EXPECT_EQ(run.Count("RagDollDie"), 1) << "the ally dies as a rag doll all the same";
    EXPECT_EQ(run.Count("increment count"), 0) << "no count is raised, so none is announced";
    EXPECT_EQ(run.gm().Kills(), 0);
    EXPECT_EQ(run.gm().EnemyDeaths(), 0);
    // The banner comes 1.5 s after the last counted kill, so the wait must be longer than that for
    // its absence to mean anything.
    run.h().Simulate(1.6f);
    EXPECT_FALSE(run.gm().MissionCompleteObj->activeSelf());
}

TEST(NpcDamage, ABodyPartWithoutItsAiTakesNoDamageAndSaysWhy) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Bystander("Alien", {0, 0, 10})}}));
    game::LocationDamage& head = run.Part("Alien", "Head");
    // Only the head loses its reference. With it, the shot would deal 500 x 3 points and kill;
    // without it, all 100 hit points must remain.
    head.AIComponent = nullptr;
    Shoot(run, "Alien", "Head", 500.0f);
    EXPECT_FLOAT_EQ(run.Damage("Alien").HitPoints(), 100.0f);
    EXPECT_EQ(
        run.Count("<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI "
                  "script component, please set reference in inspector."),
        1);
}

// Yields every frame and never finishes by itself, so a routine running it can end only by being
// stopped from outside.
engine::Routine Forever() {
    while (true) co_await engine::NextFrame();
}

TEST(NpcDamage, WithoutRagDollOrDeathAnimationTheDeathIsLoggedButNotCountedForTheMission) {
    NpcRun run;
    // Without `ragdoll` the parts are bare colliders with no `Rigidbody` or joint, so there is
    // nothing to go limp and the death takes the other branch.
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Stiff", .position = {0, 0, 10}, .faction = 2, .ragdoll = false})}}));
    run.Part("Stiff", "Body").ApplyDamage(500.0f, Vector3(0, 0, 1), Vector3(0, 1, 0), nullptr, true, false);
    // The general counter rises for the lethal hit and again for this kind of death.
    EXPECT_EQ(run.gm().EnemyDeaths(), 2);
    EXPECT_TRUE(run.h().log().Contains("EnemyKilled2"));
    EXPECT_EQ(run.gm().Kills(), 0);
    EXPECT_TRUE(run.registry().Npcs.empty());
    EXPECT_FALSE(run.Ai("Stiff").IsRoutineRunning("StandWatch"));
}

TEST(NpcDamage, ARemovedBodyGoesAfterItsStayTime) {
    NpcRun run;
    nlohmann::json npc = Npc({.name = "Corpse",
                              .position = {0, 0, 10},
                              .faction = 1,
                              .damage = {{"removeBody", true}, {"bodyStayTime", 2}}});
    // `Npc` does not add this component, so a test that wants the body removed must append it as
    // well as set `removeBody`.
    npc["components"].push_back({{"type", "RemoveBody"}});
    ASSERT_TRUE(run.Load({.npcs = {npc}}));
    run.gm().levelTarget = 5;
    EXPECT_FALSE(run.Find("Corpse")->GetComponent<game::RemoveBody>()->enabled())
        << "off while the NPC lives";
    run.Part("Corpse", "Body").ApplyDamage(500.0f, Vector3(0, 0, 1), Vector3(0, 1, 0), nullptr, true, false);
    // The stay time is 2 s: the body must still exist after 1.5 s and be gone after 2.5 s. Unlike
    // a body that is only switched off, a destroyed one is no longer found.
    run.h().Simulate(1.5f);
    EXPECT_NE(run.Find("Corpse"), nullptr);
    run.h().Simulate(1.0f);
    EXPECT_EQ(run.Find("Corpse"), nullptr);
    EXPECT_EQ(run.Count("############destroyed"), 1);
}

TEST(NpcDamage, AHeadShotOnTheSimpleEnemyStopsItsAttackTimer) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.extra = {{{"name", "Turret"},
                             {"components", {{{"type", "EnemyAi"}}, {{"type", "CharacterDamage"}}}}}}}));
    auto* enemy = run.Find("Turret")->GetComponent<game::EnemyAi>();
    // The endless routine stands in for the attack timer. A routine that could finish by itself
    // would make the last check pass without the headshot having stopped anything.
    enemy->StartRoutine(game::EnemyAi::kTimerRoutine, Forever());
    run.Find("Turret")->GetComponent<game::CharacterDamage>()->HeadShot();
    EXPECT_FLOAT_EQ(run.Find("Turret")->GetComponent<game::CharacterDamage>()->HitPoints(), 0.0f);
    EXPECT_TRUE(run.h().log().Contains("Dead"));
    EXPECT_FALSE(enemy->IsRoutineRunning(game::EnemyAi::kTimerRoutine));
}

TEST(NpcDamage, BadDesignerValuesAreRefusedAtLoadNamingTheField) {
    // A bare harness is enough because every load here must fail. Each case spoils one field, and
    // looking for that field's name in the error tells the intended refusal from a load that
    // failed for another reason.
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    const struct {
        nlohmann::json npc;
        const char* field;
    } cases[] = {{Npc({.name = "A", .damage = {{"sloMoDeathChance", 2}}}), "sloMoDeathChance"},
                 {Npc({.name = "B", .ai = {{"objectWithAnims", nullptr}}}), "objectWithAnims"},
                 {Npc({.name = "C", .ai = {{"randomSpawnChance", -0.5}}}), "randomSpawnChance"},
                 {Npc({.name = "D", .attack = {{"fireRate", 0}}}), "fireRate"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(h.LoadSceneText(nlohmann::json{{"objects", {c.npc}}}.dump())) << c.field;
        EXPECT_NE(h.lastError().find(c.field), std::string::npos) << h.lastError();
    }
}

}  // namespace

// NPC behaviour: the spawn chance, an NPC off the navigation mesh, the player's detection ranges
// while crouching and prone, sneaking up from behind, hearing gunfire, the widened sight after a
// hit, patrol routes, factions 2 and 3 fighting while allies leave the player alone, and an ally
// that turns back to following once its target is dead.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/common/events.h"
#include "game/enemies/waypoint_group.h"
#include "game/player/fps_rigid_body_walker.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using engine::Vector3;
using test::Npc;
using test::NpcRun;

// The 48 NPCs stand in rows of eight, 6 units apart in x and 3 in z: number 10 is at x -12, z 7. A
// chance of 0.25 to stay removes 36 on average with a standard deviation of 3, so the limits 28 to
// 44 are wide, and the fixed seed makes the run repeatable.
TEST(NpcBehaviour, ASpawnChanceOfAQuarterRemovesAboutThreeNpcsInFour) {
    NpcRun run;
    constexpr int kNpcs = 48;
    std::vector<nlohmann::json> npcs;
    for (int i = 0; i < kNpcs; ++i)
        npcs.push_back(Npc({.name = "N" + std::to_string(i),
                            .position = {-24.0f + 6.0f * static_cast<float>(i % 8), 0,
                                         4.0f + 3.0f * static_cast<float>(i / 8)},
                            .faction = 1,
                            .ragdoll = false,
                            .ai = {{"randomSpawnChance", 0.25}}}));
    ASSERT_TRUE(run.Load({.npcs = npcs, .seed = 7}));
    // Gives the removals time to take effect before the objects are looked up by name.
    run.h().Step(2);
    const int removed = run.Count("############destroyed");
    int left = 0;
    for (int i = 0; i < kNpcs; ++i) left += run.Find("N" + std::to_string(i)) != nullptr;
    // Ties the log to the scene: each NPC is either still found or reported as destroyed, never
    // both or neither.
    EXPECT_EQ(left + removed, kNpcs);
    EXPECT_GE(removed, 28);
    EXPECT_LE(removed, 44);
    // The registry keeps the removed NPCs' entries (read as gone) beside their indicators and passes
    // over them.
    EXPECT_EQ(run.registry().Npcs.size(), static_cast<size_t>(kNpcs));
    EXPECT_EQ(run.registry().indicators.size(), static_cast<size_t>(kNpcs));
    // Keeps the game running with the stale entries in the registry, so that its searches have to
    // pass over them.
    run.h().Simulate(1.0f);
}

TEST(NpcBehaviour, AnNpcOffTheMeshSaysSoOnceAndStaysInert) {
    NpcRun run;
    // Five units above the floor: too far from the mesh for its agent.
    ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Floater", .position = {0, 5, 4}, .faction = 2})}}));
    // Compared exactly later on, without a tolerance, because an inert NPC must not move at all,
    // not even by falling.
    const Vector3 at = run.Find("Floater")->transform()->position();
    const float hp = game::FPSPlayerProbe::hitPoints(run.vitals());
    run.h().Simulate(4.0f);
    // A count of exactly 1 after four seconds shows that the message is not repeated while the NPC
    // stays off the mesh.
    EXPECT_EQ(run.Count("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                        "reposition NPC closer to navmesh."),
              1);
    EXPECT_EQ(run.Find("Floater")->transform()->position(), at);
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.vitals()), hp);
    EXPECT_FALSE(run.Ai("Floater").Target());
    EXPECT_FALSE(run.Ai("Floater").IsRoutineRunning("StandWatch"));
}

TEST(NpcBehaviour, TheTargetSearchSeesACrouchingOrProneOrNoisyPlayerWithinItsOwnRange) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Seeker", .position = {20, 0, 20}, .faction = 2})}}));
    game::AI& ai = run.Ai("Seeker");
    game::FPSRigidBodyWalker& walker = run.player().walker();
    const Vector3 player = run.vitals().transform()->position();
    struct Case {
        const char* pose;
        bool crouched, prone, heard;
        float distance;
        bool found;
    };
    const Case cases[] = {
        {"standing", false, false, false, 29.5f, true}, {"crouched", true, false, false, 11.5f, true},
        {"crouched", true, false, false, 12.5f, false}, {"prone", false, true, false, 8.5f, true},
        {"prone", true, true, false, 9.5f, false},      {"heard crouched", true, false, true, 29.5f, true},
    };
    for (const Case& c : cases) {
        walker.posture.crouched = c.crouched;
        walker.posture.prone = c.prone;
        game::AIProbe::heardPlayer(ai) = c.heard;
        // Cleared for each case, otherwise a player found in one case would still be the target in
        // the next and hide a failed search.
        game::AIProbe::target(ai) = nullptr;
        // The search gets its origin as an argument, so the distance is set by a point beside the
        // player and the NPC itself never has to move. No step runs between the call and the
        // check.
        run.registry().FindClosestTarget(ai.gameObject(), &ai, player + Vector3(0, 0, c.distance), 30.0f, 2);
        EXPECT_EQ(ai.TargetIsPlayer(), c.found) << c.pose << " at " << c.distance;
    }
    walker.posture.crouched = walker.posture.prone = false;
}

// The use action is accepted at most once in half a second. The first command turns following on,
// a second one at the same moment is ignored, and a later one turns it off.
TEST(NpcBehaviour, AnAllyFollowsThePlayerAndTheUseActionTogglesItsFollowing) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Buddy",
                                        .position = {0, 0, 15},
                                        .faction = 1,
                                        .ai = {{"followOnUse", true}, {"walkSpeed", 2}}})}}));
    game::AI& ai = run.Ai("Buddy");
    // Longer than the half-second limit between commands, so the first command cannot be refused
    // for coming too early.
    run.h().Simulate(0.6f);
    ai.CommandNPC();
    EXPECT_TRUE(ai.pursuit.followPlayer);
    ai.CommandNPC();  // within half a second: not taken
    EXPECT_TRUE(ai.pursuit.followPlayer);
    ASSERT_TRUE(run.h().StepUntil(
        [&] {
            return engine::Math::Distance(ai.transform()->position(), run.vitals().transform()->position()) <
                   3.0f;
        },
        60 * 10))
        << "it comes up to the player";
    run.h().Simulate(0.6f);
    ai.CommandNPC();
    EXPECT_FALSE(ai.pursuit.followPlayer);
    // Ending the following makes the current place the NPC's post: `startPosition` moves from
    // where it was loaded to where it stands now.
    EXPECT_LT(engine::Math::Distance(game::AIProbe::startPosition(ai), ai.transform()->position()), 0.01f)
        << "it holds where it stands";
}

// Leaves the registry out of the scene. The NPC must report this once, by its own name, and must
// not start its watch routine, rather than fail when it first searches for a target.
TEST(NpcBehaviour, WithoutTheNpcManagerAnNpcSaysWhatIsMissingAndDoesNotStart) {
    NpcRun run;
    ASSERT_TRUE(run.Load(
        {.npcs = {Npc({.name = "Lost", .position = {0, 0, 8}, .faction = 2})}, .withRegistry = false}));
    run.h().Simulate(1.0f);
    EXPECT_EQ(
        run.Count(
            "AI on \"Lost\": no object named \"NPC Manager\" with an NPCRegistry; the NPC does not start"),
        1);
    EXPECT_FALSE(run.Ai("Lost").IsRoutineRunning("StandWatch"));
}

// The NPC is loaded as faction 1, yet "huntPlayer" overrides this: it becomes an enemy of faction
// 2 with an attack range of 2048, and the player is its target before the test has stepped the
// game.
TEST(NpcBehaviour, AHunterRunsAtThePlayerFromAnywhereAsAnEnemy) {
    NpcRun run;
    ASSERT_TRUE(run.Load(
        {.npcs = {
             Npc({.name = "Hunter", .position = {0, 0, 26}, .faction = 1, .ai = {{"huntPlayer", true}}})}}));
    game::AI& ai = run.Ai("Hunter");
    EXPECT_EQ(ai.combat.factionNum, 2);
    EXPECT_FLOAT_EQ(ai.perception.attackRange, 2048.0f);
    EXPECT_TRUE(ai.TargetIsPlayer());
    const float hp = game::FPSPlayerProbe::hitPoints(run.vitals());
    ASSERT_TRUE(
        run.h().StepUntil([&] { return game::FPSPlayerProbe::hitPoints(run.vitals()) < hp; }, 60 * 15))
        << "it comes and shoots";
    // It started at z 26, so being below 16 when the first hit lands shows that it ran in first
    // and did not fire across the whole map on the strength of its attack range.
    EXPECT_LT(ai.transform()->position().z, 16.0f) << "from within its shooting range";
}

TEST(NpcBehaviour, APlayerBehindAnUnalertedNpcIsSeenOnlyWhenSprinting) {
    NpcRun run;
    // The NPC stands 5 units ahead of the player and looks away from it.
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Sentry", .position = {0, 0, 5}, .yaw = 0.0f, .faction = 2})}}));
    run.h().Simulate(1.1f);
    game::AI& ai = run.Ai("Sentry");
    // The target is assigned by hand and CanSeeTarget is called directly. No step runs between the
    // two calls, so the sprint flag is what changes the answer.
    game::AIProbe::target(ai) = run.vitals().transform();
    game::AIProbe::targetEyeHeight(ai) = 0.5f;
    ai.CanSeeTarget();
    // Not visible and marked as behind belong together here; once the player sprints, both turn
    // round in the same call.
    EXPECT_FALSE(game::AIProbe::targetVisible(ai));
    EXPECT_TRUE(game::AIProbe::playerIsBehind(ai));
    run.player().walker().sprint.sprintActive = true;
    ai.CanSeeTarget();
    EXPECT_TRUE(game::AIProbe::targetVisible(ai));
    EXPECT_FALSE(game::AIProbe::playerIsBehind(ai));
    run.player().walker().sprint.sprintActive = false;
}

// Plays the same scene twice, each time with a fresh NpcRun, so that nothing heard in the silenced
// pass can carry over into the loud one.
TEST(NpcBehaviour, UnsilencedGunfireIsHeardAndTheNpcComesLooking) {
    for (bool silenced : {true, false}) {
        NpcRun run;
        ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Listener",
                                            .position = {0, 0, 20},
                                            .yaw = 0.0f,
                                            .faction = 2,
                                            .ai = {{"walkSpeed", 1}}})}}));
        run.player().walker().posture.crouched = true;         // out of its search range: it can only hear
        run.player().walker().surroundings.dropTime = -10.0f;  // nothing dropped lately
        run.h().Simulate(1.2f);
        // The player's weapon goes off, as the weapon reports it.
        game::Events().shotFired.Publish(
            game::ShotFired{run.vitals().transform()->position(), engine::Time::time(), silenced, false});
        // Allows the NPC a moment to react, as the flag is checked after stepping and not straight
        // after the event.
        run.h().Simulate(0.35f);
        game::AI& ai = run.Ai("Listener");
        EXPECT_EQ(game::AIProbe::heardPlayer(ai), !silenced) << "silenced " << silenced;
        if (silenced) continue;
        EXPECT_TRUE(ai.TargetIsPlayer());
        // `timeout` is a point in game time, not a remaining duration, so it is compared with the
        // current time plus 6; the tolerance covers the 0.35 s already simulated.
        EXPECT_NEAR(game::AIProbe::timeout(ai), engine::Time::time() + 6.0f, 0.5f) << "it searches for 6 s";
        const float before = run.Find("Listener")->transform()->position().z;
        run.h().Simulate(1.5f);
        // The shot came from the player, who is at a lower z than the NPC, so coming closer means
        // that z falls.
        EXPECT_LT(run.Find("Listener")->transform()->position().z, before - 1.0f)
            << "it runs towards the shot";
        run.player().walker().posture.crouched = false;
    }
}

// The range is 30 before the hit, 6 x 30 = 180 after it, and 30 again once the six seconds are
// over.
TEST(NpcBehaviour, AfterAHitTheSightRangeIsSixTimesTheAttackRangeForSixSeconds) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.npcs = {Npc({.name = "Ally", .position = {20, 0, 25}, .faction = 1})}}));
    game::AI& ai = run.Ai("Ally");
    run.h().Simulate(0.4f);
    EXPECT_FLOAT_EQ(game::AIProbe::attackRangeAmt(ai), 30.0f);
    // Stamps the time of a hit without applying damage; the widened range is derived from how long
    // ago this was.
    game::AIProbe::attackedTime(ai) = engine::Time::time();
    run.h().Simulate(0.4f);
    EXPECT_FLOAT_EQ(game::AIProbe::attackRangeAmt(ai), 180.0f);
    // Together with the 0.4 s before, 6.4 s have passed since the stamp, just beyond the six
    // seconds.
    run.h().Simulate(6.0f);
    EXPECT_FLOAT_EQ(game::AIProbe::attackRangeAmt(ai), 30.0f);
}

// Builds a waypoint group whose children W0, W1 and so on stand in the order of `points`. The
// group has no transform of its own, so the positions can be written as scene coordinates.
nlohmann::json Route(const std::string& name, std::vector<Vector3> points) {
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 0; i < points.size(); ++i)
        children.push_back({{"name", "W" + std::to_string(i)},
                            {"transform", {{"position", {points[i].x, points[i].y, points[i].z}}}}});
    return {{"name", name}, {"components", {{{"type", "WaypointGroup"}}}}, {"children", children}};
}

// One run serves both patrols. The test steps until the Walker has changed waypoint often enough
// to show its turn at both ends, and by then the one-way patrol, a single leg of 6 units, must
// already be over.
TEST(NpcBehaviour, APatrolRunsThereAndBackAndAOneWayPatrolStandsWatchAtTheEnd) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Walker",
                                .position = {-16, 0, 20},
                                .faction = 1,
                                .ai = {{"waypointGroup", "Route"}, {"walkSpeed", 5}}}),
                           Npc({.name = "Once",
                                .position = {-10, 0, -20},
                                .faction = 1,
                                .ai = {{"waypointGroup", "Short"}, {"patrolOnce", true}, {"walkSpeed", 5}}})},
                  .extra = {Route("Route", {{-10, 0, 20}, {-4, 0, 20}, {2, 0, 20}}),
                            Route("Short", {{-10, 0, -20}, {-4, 0, -20}})}}));
    game::AI& ai = run.Ai("Walker");
    auto& points = run.Find("Route")->GetComponent<game::WaypointGroup>()->WayPoints();
    // Turns a waypoint into its place on the route; -1 means that it is not on this route, which
    // would show up in the recorded list.
    auto indexOf = [&](const engine::Transform* t) {
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].Get() == t) return static_cast<int>(i);
        return -1;
    };
    std::vector<int> visited{indexOf(game::AIProbe::curWayPoint(ai).Get())};
    ASSERT_TRUE(run.h().StepUntil(
        [&] {
            const int now = indexOf(game::AIProbe::curWayPoint(ai).Get());
            // Only changes are recorded, since the same waypoint stays current for many steps. The
            // expected 0, 1, 2, 1, 0, 1 turns round at each end without naming the end point
            // twice.
            if (now != visited.back()) visited.push_back(now);
            return visited.size() >= 6;
        },
        60 * 30));
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 1, 0, 1}));

    game::AI& once = run.Ai("Once");
    EXPECT_TRUE(once.IsRoutineRunning("StandWatch"));
    EXPECT_FALSE(once.IsRoutineRunning("Patrol"));
    EXPECT_LT(engine::Math::Distance(game::AIProbe::startPosition(once), Vector3(-4, 0, -20)), 0.01f)
        << "its post is the last waypoint";
    // The tolerance is larger than for the post itself because an NPC counts as arrived some way
    // short of the waypoint.
    EXPECT_LT(engine::Math::Distance(once.transform()->position(), Vector3(-4, 0, -20)), 2.5f);
}

// The two enemies face each other 8 units apart, while the ally stands about 4 units from the
// player, close enough to attack if it took the player for an enemy.
TEST(NpcBehaviour, FactionsTwoAndThreeFightEachOtherAndAlliesLeaveThePlayerAlone) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Red", .position = {18, 0, 18}, .yaw = 0.0f, .faction = 2}),
                           Npc({.name = "Blue", .position = {18, 0, 26}, .yaw = 180.0f, .faction = 3}),
                           Npc({.name = "Friend", .position = {-3, 0, 3}, .faction = 1})}}));
    const float playerHp = game::FPSPlayerProbe::hitPoints(run.vitals());
    bool redOnBlue = false, blueOnRed = false;
    run.h().StepUntil(
        [&] {
            // Latched with |= because a target may change or be lost later; having aimed at each
            // other at some step is enough.
            redOnBlue |= run.Ai("Red").TargetNpc() == &run.Ai("Blue");
            blueOnRed |= run.Ai("Blue").TargetNpc() == &run.Ai("Red");
            // Checked on each step, so even a brief choice of the player as target fails the test.
            EXPECT_FALSE(run.Ai("Friend").TargetIsPlayer());
            return run.Damage("Red").HitPoints() < 100.0f && run.Damage("Blue").HitPoints() < 100.0f;
        },
        60 * 12);
    EXPECT_TRUE(redOnBlue);
    EXPECT_TRUE(blueOnRed);
    EXPECT_LT(run.Damage("Red").HitPoints(), 100.0f);
    EXPECT_LT(run.Damage("Blue").HitPoints(), 100.0f);
    // Compared exactly: the player must not have been touched, neither by the ally nor by a stray
    // shot from the fight.
    EXPECT_EQ(game::FPSPlayerProbe::hitPoints(run.vitals()), playerHp);
}

TEST(NpcBehaviour, AnAllyWhoseTargetDiesLeavesTheBodyAndFollowsThePlayerAgain) {
    NpcRun run;
    // The enemy takes the ally's shots without dying of them and does not fight back.
    ASSERT_TRUE(
        run.Load({.npcs = {Npc({.name = "Buddy",
                                .position = {2, 0, 1},
                                .yaw = 0.0f,
                                .faction = 1,
                                .ai = {{"followPlayer", true}, {"pickNextDestDist", 3.0}, {"runSpeed", 5.0}},
                                .agent = {{"stoppingDistance", 2.0}, {"speed", 5.0}}}),
                           Npc({.name = "Alien",
                                .position = {0, 0, 12},
                                .faction = 2,
                                .ai = {{"attackRange", 0}, {"listenRange", 0}},
                                .damage = {{"hitPoints", 100000}},
                                .attack = {{"damage", 0}}})}}));
    run.gm().levelTarget = 5;  // one kill does not end the mission
    game::AI& ally = run.Ai("Buddy");
    game::NPCAttack& gun = run.Attack("Buddy");
    // A start time above zero marks the first shot, so the enemy is killed while the ally is
    // engaged with it and not before.
    ASSERT_TRUE(run.h().StepUntil([&] { return game::NPCAttackProbe::shootStartTime(gun) > 0.0f; }, 60 * 6))
        << "it fires at the enemy";

    // A million points of damage exceed the enemy's 100000, so this one call kills it. The
    // following check that its AI is disabled makes sure of that before the rest is judged.
    run.Damage("Alien").ApplyDamage(1.0e6f, Vector3(0, 0, 1), Vector3(0, 1, 0), nullptr, false, false,
                                    nullptr, 0.0f);
    ASSERT_FALSE(run.Ai("Alien").enabled());
    const float killed = engine::Time::time();
    // Moves the player away, more than 10 units from where the ally was loaded, so that coming
    // close again takes a real walk.
    run.PlacePlayer({-6, 1, -6});
    // All within the 5 s before the body is put away: the attack under way may finish, no other
    // shot follows, and the ally comes after the player.
    run.h().Simulate(2.0f);
    // Sampled 2 s after the kill, when an attack under way has had time to finish, and compared
    // again 2.5 s later. The total of 4.5 s stays inside the 5 s for which the body lies there.
    const float lastShot = game::NPCAttackProbe::shootStartTime(gun);
    run.h().Simulate(2.5f);
    EXPECT_EQ(game::NPCAttackProbe::shootStartTime(gun), lastShot) << "no shots at the body";
    EXPECT_LT(lastShot, killed + 2.0f);
    EXPECT_FALSE(ally.Target());
    Vector3 gap = ally.transform()->position() - run.vitals().transform()->position();
    // Height is dropped because the two transforms need not have their origins at the same level;
    // the distances meant here are along the floor.
    gap.y = 0.0f;
    EXPECT_LT(glm::length(gap), 3.0f) << "it came after the player";
    // The limits 1.5 and 3.0 enclose the agent's "stoppingDistance" of 2.0, leaving room for
    // braking and for the destination being renewed in intervals.
    EXPECT_GT(glm::length(gap), 1.5f) << "and stopped short of the player, as its agent says";
}

}  // namespace

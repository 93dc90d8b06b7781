// Spawners and scripted triggers: a spawner's limit held under rapid kills and disappearances, a
// limited spawner stopping after its count, templates refused at load, a trigger waking its group
// once and a trap waking its group on use.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/scripted_triggers.h"
#include "game/register_types.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using nlohmann::json;
using test::NpcRun;

// The tests here load small scenes made from JSON and then check how spawners and triggers bring
// NPCs into play. The helper below adds a spawner object, whose extra fields overwrite the default
// soldier template, and the scene steps frame by frame while a test kills NPCs or moves the
// player. Spawner tests compare the live list, the pool of sleeping copies and the running spawn
// total after chosen frames. Refusal cases stop at the load and read its error text instead.
// Trigger tests look at which named NPCs are active before and after the player arrives.
json Spawner(const std::string& name, json fields) {
    json c = {{"type", "NPCSpawner"}, {"NPCTemplate", "prefabs/npc/NPCAlienSoldier.json"}};
    c.update(fields);
    return {{"name", name}, {"transform", {{"position", {0, 0, 12}}}}, {"components", {c}}};
}

// The spawner's NPCs that are still standing, counted from the world rather than from its list.
int Standing(const game::NPCSpawner& spawner) {
    int n = 0;
    std::vector<engine::Component*> found;
    // This search passes over sleeping objects, so ready copies in a spawner's pool are not
    // counted as standing.
    engine::World::Current().FindObjectsOfType(game::AI::StaticType(), found);
    for (engine::Component* c : found)
        if (auto* ai = static_cast<game::AI*>(c);
            ai->Spawner() == &spawner && ai->gameObject()->activeInHierarchy())
            if (auto* body = ai->GetComponent<game::CharacterDamage>(); body && body->HitPoints() > 0.0f) ++n;
    return n;
}

TEST(NPCSpawner, NeverHoldsMoreThanItsLimitUnderRapidKillsAndDisappearances) {
    NpcRun run;
    // With no delay and three places, a freed place can be filled on the very next frames, which
    // puts the limit under the most pressure.
    ASSERT_TRUE(run.Load({.extra = {Spawner("Spawner", {{"spawnDelay", 0}, {"maxActiveNpcs", 3}})}}));
    run.gm().levelTarget = 100000;  // the kills do not end the mission
    auto& spawner = *run.Find("Spawner")->GetComponent<game::NPCSpawner>();
    int kills = 0;
    for (int frame = 0; frame < 240; ++frame) {
        run.h().Step(1);
        // The spawner's own count and the count from the world are both checked: an NPC dropped
        // from the list while still on its feet would pass the first and fail the second.
        ASSERT_LE(spawner.LiveCount(), 3) << "frame " << frame;
        ASSERT_LE(Standing(spawner), 3) << "frame " << frame;
        // Frames 0, 3, 6 and so on to 237 give at most 80 removals, and a frame on which nobody is
        // alive is skipped.
        if (frame % 3 != 0 || spawner.Npcs.empty()) continue;
        // The upper end of the integer range must be exclusive: with three NPCs the index has to
        // stay within 0 to 2.
        game::AI* victim =
            spawner.Npcs[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(spawner.Npcs.size())))]
                .Get();
        // Every third removal, on frames 0, 9, 18 and so on, skips the damage path, so the spawner
        // has to notice by itself that the NPC is gone.
        if (frame % 9 == 0) {
            engine::Destroy(victim->gameObject());  // gone without a death report
        } else {
            victim->GetComponent<game::CharacterDamage>()->ApplyDamage(1000.0f, {0, 0, 1}, {0, 1, 0}, nullptr,
                                                                       false, false, nullptr, 0.0f);
        }
        // Both kinds of removal count here, up to 27 by destruction and 53 by damage.
        ++kills;
    }
    EXPECT_GT(kills, 40);
    // A spawner that never replaced anyone would stay at its first three spawns.
    EXPECT_GT(spawner.spawnedNpcAmt, 40) << "the dead were replaced";
}

TEST(NPCSpawner, WithDefaultsSpawnsAtOnceThenWaitsItsDelayAndALimitedOneStops) {
    NpcRun run;
    ASSERT_TRUE(run.Load(
        {.extra = {Spawner("Default", json::object()), Spawner("Limited", {{"spawnDelay", 0.5},
                                                                           {"maxActiveNpcs", 5},
                                                                           {"NpcsToSpawn", 2},
                                                                           {"unlimitedSpawning", false}})}}));
    // Ending the mission would disturb the long wait below, so the target is kept above the single
    // kill made here.
    run.gm().levelTarget = 5;  // one kill does not end the mission
    auto& def = *run.Find("Default")->GetComponent<game::NPCSpawner>();
    auto& limited = *run.Find("Limited")->GetComponent<game::NPCSpawner>();
    run.h().Step(1);
    EXPECT_EQ(def.spawnedNpcAmt, 1) << "the first NPC comes at once";
    game::AI& first = *def.Npcs.at(0).Get();
    EXPECT_TRUE(first.spawned);
    EXPECT_FALSE(first.pursuit.walkOnPatrol);
    EXPECT_EQ(first.Spawner(), &def);
    // The kill frees the default spawner's place, so from here on only its delay can hold back the
    // second spawn.
    first.GetComponent<game::CharacterDamage>()->ApplyDamage(1000.0f, {0, 0, 1}, {0, 1, 0}, nullptr, false,
                                                             false, nullptr, 0.0f);
    run.h().Simulate(10.0f);
    EXPECT_EQ(def.spawnedNpcAmt, 1) << "30 s between spawns";
    // Ten seconds at 0.5 s each is time for far more than two spawns, and five may live at once,
    // so it is the count of 2 that stops it.
    EXPECT_EQ(limited.spawnedNpcAmt, 2) << "a limited spawner stops at NpcsToSpawn";
    // 10 s and 21 s make 31 s, just past the 30 s delay.
    run.h().Simulate(21.0f);
    EXPECT_EQ(def.spawnedNpcAmt, 2);
}

TEST(NPCSpawner, SpawnsWakeReadyCopiesMadeAtLoadAndThePoolRefillsOneAFrame) {
    NpcRun run;
    ASSERT_TRUE(run.Load(
        {.extra = {Spawner("Spawner", {{"spawnDelay", 0}, {"maxActiveNpcs", 3}, {"pauseSpawning", true}}),
                   // The spawners' own variant of the soldier: its prefab placed, marked spawned.
                   Spawner("Other", {{"maxActiveNpcs", 2},
                                     {"pauseSpawning", true},
                                     {"NPCTemplate", "prefabs/npc/NPCAlienSoldierSpawned.json"}})}}));
    auto& spawner = *run.Find("Spawner")->GetComponent<game::NPCSpawner>();
    auto& other = *run.Find("Other")->GetComponent<game::NPCSpawner>();
    // Spawning is paused, so this step shows the pools as the load left them: already full, unlike
    // the later refill of one copy a frame.
    run.h().Step(1);
    EXPECT_EQ(spawner.PooledCount(), 3) << "one ready copy for each NPC it may hold";
    EXPECT_EQ(other.PooledCount(), 2);
    std::vector<engine::Component*> ais;
    engine::World::Current().FindObjectsOfType(game::AI::StaticType(), ais);
    // The search finds active components only, so five pooled copies give an empty result.
    EXPECT_TRUE(ais.empty()) << "ready copies are asleep";
    other.pauseSpawning = false;
    run.h().Step(1);
    ASSERT_EQ(other.LiveCount(), 1) << "the variant is an NPC template";
    EXPECT_TRUE(other.Npcs[0]->spawned);
    // Paused again so that this spawner adds nothing more while the first one is measured.
    other.pauseSpawning = true;

    spawner.pauseSpawning = false;
    run.h().Step(1);
    EXPECT_EQ(spawner.LiveCount(), 1) << "one spawn a frame";
    // Two more frames at one spawn each bring the live count from 1 to 3 and empty the pool of its
    // three copies.
    run.h().Step(2);
    ASSERT_EQ(spawner.LiveCount(), 3);
    EXPECT_EQ(spawner.PooledCount(), 0) << "every spawn woke a ready copy";
    for (const auto& ref : spawner.Npcs) {
        EXPECT_TRUE(ref->gameObject()->activeSelf());
        EXPECT_LT(engine::Math::Distance(ref->transform()->position(), {0, 0, 12}), 0.5f)
            << "woken at the spawner";
        // A copy that slept since the load must be back on the navigation mesh once woken, or it
        // could not walk.
        EXPECT_TRUE(ref->GetComponent<engine::NavMeshAgent>()->isOnNavMesh());
    }
    // Behind the spawns, the pool fills again one copy a frame, up to a copy for each NPC it may hold.
    run.h().Step(1);
    EXPECT_EQ(spawner.PooledCount(), 1);
    // Six frames would be enough for seven copies in all, so a count of 3 shows that the refill
    // stops at the limit even while three NPCs are alive.
    run.h().Step(6);
    EXPECT_EQ(spawner.PooledCount(), 3);
    // A death frees a place: the next spawn wakes a ready copy.
    spawner.Npcs.front()->GetComponent<game::CharacterDamage>()->ApplyDamage(
        1000.0f, {0, 0, 1}, {0, 1, 0}, nullptr, false, false, nullptr, 0.0f);
    run.h().Step(1);
    EXPECT_EQ(spawner.LiveCount(), 3);
    // The pool goes from 3 to 2, so the frame that woke a copy did not also make a new one.
    EXPECT_EQ(spawner.PooledCount(), 2);
    // While paused, no spawn can take a copy, so the pool count after the template change is
    // exact.
    spawner.pauseSpawning = true;
    // A new template (a wave's) replaces the old copies.
    spawner.NPCTemplate = {"prefabs/npc/NPCAlienBrute.json"};
    run.h().Step(1);
    // Three soldiers were not simply topped up: the count drops to the one new copy made in this
    // frame.
    ASSERT_EQ(spawner.PooledCount(), 1) << "the old copies are gone, the first new one is made";
    // All three places are taken by soldiers, so one has to die before a brute can come out.
    spawner.Npcs.front()->GetComponent<game::CharacterDamage>()->ApplyDamage(
        1000.0f, {0, 0, 1}, {0, 1, 0}, nullptr, false, false, nullptr, 0.0f);
    spawner.pauseSpawning = false;
    run.h().Step(1);
    EXPECT_NE(spawner.NPCInstance->name().find("Brute"), std::string::npos) << spawner.NPCInstance->name();
}

TEST(NPCSpawner, ATemplateThatIsMissingOrNotAnNpcIsRefusedAtLoad) {
    const std::pair<const char*, const char*> cases[] = {
        {"prefabs/npc/NoSuchAlien.json", "no asset"},
        {"prefabs/pickups/DropPistol.json", "is not an NPC"},
        {"", "must name the NPC prefab"},
    };
    for (const auto& [templ, says] : cases) {
        SCOPED_TRACE(templ);
        // A new harness for each case keeps the last error from being left over from the case
        // before.
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        // The field given here replaces the soldier template that the helper puts in by default.
        const json scene = {{"objects", {Spawner("Spawner", {{"NPCTemplate", templ}})}}};
        EXPECT_FALSE(h.LoadSceneText(scene.dump()));
        // The message has to name the object, the field and the reason, so that a designer can
        // find the bad entry in a scene.
        EXPECT_NE(h.lastError().find("Spawner"), std::string::npos) << h.lastError();
        EXPECT_NE(h.lastError().find("NPCTemplate"), std::string::npos) << h.lastError();
        EXPECT_NE(h.lastError().find(says), std::string::npos) << h.lastError();
    }
}

TEST(MonsterTrigger, WakesItsGroupOnceWhenThePlayerEntersAndTheTrapOnUse) {
    NpcRun run;
    json trigger = {{"name", "Trigger"},
                    {"transform", {{"position", {0, 1, 6}}}},
                    {"components",
                     {{{"type", "BoxCollider"}, {"size", {4, 2, 2}}, {"isTrigger", true}},
                      {{"type", "MonsterTrigger"}, {"npcsToTrigger", {"A", "B"}}}}}};
    json trap = {{"name", "Chest"},
                 {"transform", {{"position", {3, 0.5, 3}}}},
                 {"components", {{{"type", "MonsterItemTrap"}, {"npcsToTrigger", {"C"}}}}}};
    ASSERT_TRUE(run.Load({.npcs = {test::Npc({.name = "A", .position = {-3, 0, 15}}),
                                   test::Npc({.name = "B", .position = {3, 0, 15}}),
                                   test::Npc({.name = "C", .position = {8, 0, 15}})},
                          .extra = {trigger, trap}}));
    // The NPCs are placed active in no special way; being named in a trigger's or trap's list is
    // what has them asleep after the load.
    for (const char* npc : {"A", "B", "C"}) EXPECT_FALSE(run.Find(npc)->activeSelf()) << npc;
    run.PlacePlayer({0, 1, 6});
    run.h().Step(3);
    EXPECT_TRUE(run.Find("A")->activeSelf());
    EXPECT_TRUE(run.Find("B")->activeSelf());
    EXPECT_FALSE(run.Find("C")->activeSelf());
    // The lookup also finds inactive objects, as it did for the sleeping NPCs above, so null means
    // the trigger is gone and not just switched off.
    EXPECT_EQ(run.Find("Trigger"), nullptr) << "the trigger is spent";
    // Put back to sleep by hand, so that a second waking would show when the player leaves and
    // enters the same place again.
    run.Find("A")->SetActive(false);
    run.PlacePlayer({0, 1, 0});
    run.h().Step(3);
    run.PlacePlayer({0, 1, 6});
    run.h().Step(3);
    EXPECT_FALSE(run.Find("A")->activeSelf()) << "woken once only";
    // No step follows the message, so the trap has to wake its group within the call itself.
    run.Find("Chest")->SendMessage("ActivateObject");
    EXPECT_TRUE(run.Find("C")->activeSelf());
}

}  // namespace

// Waves: the warm-up, its texts and the spawners' release; a wave cleared by its own spawners' deaths
// only; the table starting again after the last wave; bad wave tables refused at load. Move triggers
// leading an ally along their chain.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/scripted_triggers.h"
#include "game/enemies/wave_manager.h"
#include "game/register_types.h"
#include "tests/game/enemies/npc_fixture.h"

namespace {

using nlohmann::json;
using test::NpcRun;

// The tests load a wave manager with its spawners, or a chain of move triggers with an ally, and
// step the game through each stage. A wave's table holds one entry for each spawner, in the order
// in which the manager names them. The manager holds its spawners during the warm-up, releases
// them, counts their deaths and then moves to the next wave, showing each stage on two text
// displays. Tests follow that cycle through the displayed text, the wave number and the spawners'
// own counters. The move triggers work the same way in small: one step has to finish before the
// next can send the ally on.
constexpr const char* kSoldier = "prefabs/npc/NPCAlienSoldier.json";

// No delay between spawns, so what the tests time is the manager's countdown and not the
// spawner's.
json SpawnerAt(const std::string& name, float x) {
    return {{"name", name},
            {"transform", {{"position", {x, 0, 14}}}},
            {"components", {{{"type", "NPCSpawner"}, {"NPCTemplate", kSoldier}, {"spawnDelay", 0}}}}};
}

// Builds the four lists of a wave with equal length, one place per spawner: {1, 0} gives the first
// spawner one NPC and the second none. A list of another length than the spawner list is refused
// at load.
json Wave(std::vector<int> counts) {
    const size_t n = counts.size();
    return {{"NpcCounts", counts},
            {"NpcLoads", std::vector<int>(n, 3)},
            {"NpcDelay", std::vector<float>(n, 0.0f)},
            {"NpcTypes", std::vector<std::string>(n, kSoldier)}};
}

// The order of the spawner names decides which entry of each wave list belongs to which spawner.
// The warm-up of 2 is the number that the countdown checks below rely on.
json Manager(json waves, json spawners = {"SpawnerA", "SpawnerB"}) {
    // Turned about, as in a level placed the other way round: the displays must not turn with it.
    json manager = {{"name", "Waves"},
                    {"transform", {{"rotation", {0, 180, 0}}}},
                    {"components",
                     {{{"type", "WaveManager"},
                       {"NpcSpawners", spawners},
                       {"waves", waves},
                       {"warmupTime", 2},
                       {"waveGuiObj", "prefabs/ui/WaveDisplay.json"},
                       {"warmupGuiObj", "prefabs/ui/WarmupDisplay.json"}}}}};
    return manager;
}

// What the player reads on the display's main text and its shadow copy.
std::string Shown(game::WaveManager& m, bool warmup) {
    // The two displays have different types, so both are cast to their shared base for the
    // conditional to compile.
    engine::Behaviour* display = warmup ? static_cast<engine::Behaviour*>(m.warmupText())
                                        : static_cast<engine::Behaviour*>(m.waveText());
    std::vector<engine::ScreenText*> labels;
    display->gameObject()->GetComponentsInChildren(labels);
    EXPECT_EQ(labels.size(), 2u) << "main text and shadow";
    // Indexing is guarded because a failed count above is reported without stopping the function.
    if (labels.size() == 2) {
        // The order of the labels matters: the main text must be found first and its shadow
        // second, and a larger z lies in front.
        EXPECT_EQ(labels[0]->text, labels[1]->text) << "the shadow repeats the text";
        EXPECT_GT(labels[0]->transform()->position().z, labels[1]->transform()->position().z)
            << "the text in front of its shadow";
    }
    return labels.empty() ? std::string() : labels[0]->text;
}

// Walks over a copy of the list, since a death may change the spawner's own list during the loop,
// and skips references whose NPC is already gone.
void KillAll(game::NPCSpawner& spawner) {
    for (const auto& ref : std::vector(spawner.Npcs))
        if (game::AI* ai = ref.Get())
            ai->GetComponent<game::CharacterDamage>()->ApplyDamage(1000.0f, {0, 0, 1}, {0, 1, 0}, nullptr,
                                                                   false, false, nullptr, 0.0f);
}

TEST(WaveManager, WavesAdvanceThroughWarmUpAndCompletionAndStartAgainAfterTheLast) {
    NpcRun run;
    json stray = SpawnerAt("Stray", 8);  // not the manager's: its deaths clear nothing
    // Wave 1 has one NPC from the first spawner only, wave 2 has one from each, so the remaining
    // counts are 1 and then 2.
    json manager = Manager({Wave({1, 0}), Wave({1, 1})});
    // The manager is the object's only component, so index 0 is where its sound fields belong.
    manager["components"][0]["waveStartFx"] = "audio/wave_start.wav";
    manager["components"][0]["waveEndFx"] = "audio/wave_end.wav";
    ASSERT_TRUE(run.Load({.extra = {SpawnerAt("SpawnerA", -3), SpawnerAt("SpawnerB", 3), stray, manager}}));
    // The kills must not end the mission while the waves are still being followed.
    run.gm().levelTarget = 100000;
    auto& waves = *run.Find("Waves")->GetComponent<game::WaveManager>();
    auto& a = *run.Find("SpawnerA")->GetComponent<game::NPCSpawner>();
    auto& b = *run.Find("SpawnerB")->GetComponent<game::NPCSpawner>();
    auto& strayer = *run.Find("Stray")->GetComponent<game::NPCSpawner>();
    run.h().Step(1);

    // Wave 1 counts down at once, its spawners held.
    EXPECT_EQ(waves.waveNumber(), 1);
    EXPECT_EQ(Shown(waves, false), "Wave 1 - Remaining : 1");
    EXPECT_EQ(Shown(waves, true), "Warmup Time : 2");
    EXPECT_TRUE(a.pauseSpawning);
    EXPECT_EQ(a.spawnedNpcAmt, 0);
    // About 0.6 s of the 2 s is left and the display still says 1, so the time is not cut down to
    // whole seconds.
    run.h().Simulate(1.4f);
    EXPECT_EQ(Shown(waves, true), "Warmup Time : 1");
    EXPECT_EQ(a.spawnedNpcAmt, 0);
    // Together 2.1 s have passed, just beyond the warm-up of 2 s.
    run.h().Simulate(0.7f);
    EXPECT_EQ(Shown(waves, true), "INCOMING WAVE");
    EXPECT_EQ(a.spawnedNpcAmt, 1) << "released at the end of the countdown";
    EXPECT_EQ(b.spawnedNpcAmt, 0) << "spawner B has nobody in wave 1";
    EXPECT_TRUE(a.huntPlayer);
    auto* incoming = waves.warmupText()->GetComponent<engine::ScreenText>();
    // The product is 48.6, so the size is rounded to the nearest whole number and not cut to 48.
    EXPECT_EQ(incoming->fontSize, 49) << "720 × the display's 0.045 × 1.5 for the announcement";

    // The announcement fades and rises once the countdown is 2.75 s past.
    const float riseFrom = waves.warmupText()->placement.verticalOffsetAmt;
    // The fade starts 2.75 s after the countdown ends, which leaves more than a second of these 4
    // s for it to finish.
    run.h().Simulate(4.0f);
    EXPECT_LE(incoming->color.a, 0.0f);
    // A smaller vertical offset places the text higher on the screen.
    EXPECT_LT(waves.warmupText()->placement.verticalOffsetAmt, riseFrom);

    // The stray spawner is not held by any warm-up, so it has had time to put out NPCs that can
    // die here.
    KillAll(strayer);
    run.h().Step(2);
    EXPECT_EQ(waves.waveNumber(), 1) << "a stray spawner's death clears nothing";
    KillAll(a);
    // Two steps give the death time to reach the manager and the displays time to follow.
    run.h().Step(2);
    EXPECT_EQ(waves.waveNumber(), 2);
    EXPECT_EQ(Shown(waves, false), "Wave 2 - Remaining : 2");
    EXPECT_EQ(Shown(waves, true), "WAVE COMPLETE");
    // The same label serves the countdown, the announcement and the completion text, so the alpha
    // that had faded to zero must be set back for each new message.
    EXPECT_GT(incoming->color.a, 0.9f) << "shown again";
    EXPECT_TRUE(a.pauseSpawning);
    // The wave's end slows time for a moment (bullet time): the 3 s are game seconds.
    const float completeAt = engine::Time::time();
    ASSERT_TRUE(run.h().StepUntil([&] { return Shown(waves, true) != "WAVE COMPLETE"; }));
    // Measured on the game clock, because a count of frames would come out longer while time is
    // slowed.
    EXPECT_NEAR(engine::Time::time() - completeAt, 3.0f, 0.05f);
    EXPECT_EQ(Shown(waves, true), "Warmup Time : 2");
    // Both spawners have an NPC in this wave, so the wait is for their sum and not for one of
    // them.
    ASSERT_TRUE(run.h().StepUntil([&] { return a.spawnedNpcAmt + b.spawnedNpcAmt == 2; }));
    EXPECT_LE(waves.countDown(), 0.0f);
    EXPECT_EQ(a.spawnedNpcAmt + b.spawnedNpcAmt, 2);
    KillAll(a);
    run.h().Step(2);
    // One of the wave's two NPCs is dead and one remains, so the wave is not yet cleared.
    EXPECT_EQ(Shown(waves, false), "Wave 2 - Remaining : 1");
    KillAll(b);
    run.h().Step(2);

    // After the last wave: wave 1 again, announced as complete first.
    EXPECT_EQ(waves.waveNumber(), 1);
    EXPECT_EQ(Shown(waves, true), "WAVE COMPLETE");
    EXPECT_EQ(Shown(waves, false), "Wave 1 - Remaining : 1");
}

TEST(WaveManager, AWaveClearedWhileItIsStillAnnouncedLetsTheNextOneOut) {
    NpcRun run;
    ASSERT_TRUE(run.Load({.extra = {SpawnerAt("SpawnerA", -3), SpawnerAt("SpawnerB", 3),
                                    Manager({Wave({1, 0}), Wave({1, 0})})}}));
    run.gm().levelTarget = 100000;
    auto& waves = *run.Find("Waves")->GetComponent<game::WaveManager>();
    auto& a = *run.Find("SpawnerA")->GetComponent<game::NPCSpawner>();
    // Stops as soon as the first NPC is out, so that the kill comes long before the announcement's
    // 2.75 s are over.
    ASSERT_TRUE(run.h().StepUntil([&] { return a.LiveCount() == 1; }));
    run.h().Step(1);
    ASSERT_EQ(Shown(waves, true), "INCOMING WAVE");
    KillAll(a);  // at once, before the announcement is over
    run.h().Step(2);
    ASSERT_EQ(waves.waveNumber(), 2);
    // The wait needs 3 s of completion text and 2 s of warm-up, 5 game seconds. The limit of 480
    // steps, 8 s at 60 steps a second, leaves room for the slowed time after a wave.
    EXPECT_TRUE(run.h().StepUntil([&] { return a.LiveCount() == 1; }, 60 * 8))
        << "wave 2 comes out after its 3 s of WAVE COMPLETE and its warm-up";
}

TEST(WaveManager, BadWaveTablesAreRefusedAtLoad) {
    // One rule is broken by each case. The counts 1 and -1 add up to zero, yet the message
    // expected is the one about negative numbers, so that check must come before the one on the
    // total.
    const std::pair<json, const char*> cases[] = {
        {json::array(), "\"waves\" must hold at least one wave"},
        {json::array({Wave({1})}), "\"NpcCounts\" has 1 entries for 2 spawners"},
        {json::array({Wave({0, 0})}), "must spawn at least one NPC"},
        {json::array({Wave({1, -1})}), "must not be negative"},
    };
    for (const auto& [waves, says] : cases) {
        SCOPED_TRACE(says);
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        const json scene = {
            {"objects", {SpawnerAt("SpawnerA", 0), SpawnerAt("SpawnerB", 2), Manager(waves)}}};
        EXPECT_FALSE(h.LoadSceneText(scene.dump()));
        // The error must name the object and the field as well as the reason.
        for (const char* part : {"Waves", "waves", says})
            EXPECT_NE(h.lastError().find(part), std::string::npos) << h.lastError();
    }
    test::Harness h({.registerTypes = game::RegisterGameTypes});
    json wave = Wave({1, 1});
    // The asset exists and only the second spawner's entry is changed, so the load has to check
    // the kind of each template and not just whether it can be found.
    wave["NpcTypes"][1] = "prefabs/pickups/DropPistol.json";
    const json scene = {{"objects", {SpawnerAt("SpawnerA", 0), SpawnerAt("SpawnerB", 2), Manager({wave})}}};
    EXPECT_FALSE(h.LoadSceneText(scene.dump()));
    EXPECT_NE(h.lastError().find("is not an NPC"), std::string::npos) << h.lastError();
}

// Builds one step of a chain with its goal as a child, named by the path from the trigger. The
// goal's offset of (8, -1, 6) cancels the trigger's height: a step at z 6 has its goal at (8, 0,
// 12), one at z 14 at (8, 0, 20). Without a next name the field is null, which ends the chain.
json MoveStep(const std::string& name, float z, bool starting, const char* next) {
    json trigger = {{"type", "MoveTrigger"},          {"npcToMove", "Ally"},
                    {"movePosition", name + "/Goal"}, {"runToGoal", true},
                    {"isStartingTrigger", starting},  {"nextMoveTrigger", next ? json(next) : json(nullptr)}};
    return {{"name", name},
            {"transform", {{"position", {0, 1, z}}}},
            {"components", {{{"type", "BoxCollider"}, {"size", {6, 2, 2}}, {"isTrigger", true}}, trigger}},
            {"children", {{{"name", "Goal"}, {"transform", {{"position", {8, -1, 6}}}}}}}};
}

TEST(MoveTrigger, LeadsAnAllyAlongItsChainAsThePlayerAdvances) {
    NpcRun run;
    ASSERT_TRUE(
        run.Load({.npcs = {test::Npc({.name = "Ally",
                                      .position = {4, 0, 2},
                                      .faction = 1,
                                      .ai = {{"standWatch", true}, {"followOnUse", true}}})},
                  .extra = {MoveStep("Move1", 6, true, "Move2"), MoveStep("Move2", 14, false, nullptr)},
                  .playerStart = {0, 1, -4}}));
    game::AI& ally = run.Ai("Ally");
    auto& first = *run.Find("Move1")->GetComponent<game::MoveTrigger>();
    EXPECT_TRUE(ally.pursuit.leadPlayer) << "a led NPC ignores the group's orders";
    // The ally was loaded with this set to true, so being led by a trigger is what turned it off.
    EXPECT_FALSE(ally.pursuit.followOnUse);
    EXPECT_TRUE(run.Find("Move1")->activeSelf());
    EXPECT_FALSE(run.Find("Move2")->activeSelf()) << "only the chain's start is on";

    run.PlacePlayer({0, 1, 6});
    run.h().Step(3);
    EXPECT_TRUE(first.moved);
    EXPECT_TRUE(ally.Followed());
    EXPECT_TRUE(run.Find("Move2")->activeSelf()) << "the next step of the chain is on";
    // Walking on into the next trigger while the ally is still on its way sends it nowhere new.
    run.PlacePlayer({0, 1, 14});
    // The player is now inside the second box, but the ally has not reached the first goal, so
    // this trigger must wait.
    run.h().Step(3);
    EXPECT_FALSE(run.Find("Move2")->GetComponent<game::MoveTrigger>()->moved);

    const engine::Vector3 goal1(8, 0, 12);
    // The first trigger switches itself off when the ally arrives, which serves as the sign of
    // arrival. The limit is 1200 steps.
    ASSERT_TRUE(run.h().StepUntil([&] { return !run.Find("Move1")->activeSelf(); }, 60 * 20))
        << "the ally reaches the first point";
    // Arrival means within the ally's own distance for picking its next destination, not exactly
    // on the point.
    EXPECT_LT(engine::Math::Distance(ally.transform()->position(), goal1), ally.pursuit.pickNextDestDist);
    EXPECT_FALSE(ally.Followed());
    EXPECT_TRUE(first.rotated);

    // Still standing in the next trigger: the ally goes on to its point.
    ASSERT_TRUE(run.h().StepUntil([&] { return !run.Find("Move2")->activeSelf(); }, 60 * 20));
    EXPECT_LT(engine::Math::Distance(ally.transform()->position(), engine::Vector3(8, 0, 20)),
              ally.pursuit.pickNextDestDist);
}

}  // namespace

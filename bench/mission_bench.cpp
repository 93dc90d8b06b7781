// A whole headless mission frame: mission 3 (the alien hive) loaded from the real content, its
// NPCs joined by more of the same prefabs until 15 fight, and every module a headless run of the
// game drives: input, widgets, touch controls, physics, navigation, animation, tweens, sound.
//   BM_MissionFrame15        one frame once the fight is under way, the player watching it;
//                            `engaged` is how many NPCs had a target when the measuring ended,
//                            `allocs_per_frame` the heap allocations a frame made on average (a
//                            steady frame makes none: a name turned into a string or a container
//                            grown every frame shows here)
//   BM_MissionFrame15Firing  the same with the player holding the fire button down (the left mouse
//                            button, as a desktop player fires); `rounds` is how many rounds the
//                            measured frames fired
// Nobody may die here: a death thins the fight and the fourth one ends the mission, so every NPC
// and the player get hit points no fight can spend.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/game_session.h"
#include "bench/set_field.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/player/fps_player.h"
#include "game/weapons/weapon_behavior.h"

namespace {

constexpr int kAmmunition = 1000000;

// Extra fighters around the hive's inner chamber, in the level's own frame (the player starts at
// the origin facing +z): faction 3 aliens against the level's faction 2, and two more allies.
constexpr bench::ExtraNpc kExtras[] = {
    {"npc/NPCAlienSoldier", {-16, 0, 16}, 3}, {"npc/NPCAlienSoldier", {16, 0, 20}, 3},
    {"npc/NPCAlienSoldier", {-4, 0, 34}, 3},  {"npc/NPCAlienBrute", {4, 0, 52}, 3},
    {"npc/NPCAlienSoldier", {-16, 0, 50}, 3}, {"npc/NPCAllyCommando", {6, 0, 8}, 1},
    {"npc/NPCAllyCommando", {-8, 0, 8}, 1},
};

void MissionFrame(benchmark::State& state, bool firing) {
    bench::GameSession session;
    if (!session.ok()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::Engine& e = session.engine();
    engine::InputSystem& input = session.input();
    std::string error;
    const int npcs = bench::StartHiveFight(session, kExtras, error);
    if (npcs == 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The player's weapons never run dry, so every measured frame can fire.
    std::vector<engine::Component*> weapons;
    e.world().FindObjectsOfType(game::WeaponBehavior::StaticType(), weapons, true);
    for (engine::Component* c : weapons) static_cast<game::WeaponBehavior*>(c)->SetAmmo(kAmmunition);
    const auto roundsLeft = [&] {
        int64_t left = 0;
        for (engine::Component* c : weapons) {
            const auto* w = static_cast<game::WeaponBehavior*>(c);
            left += w->MagazineFields().ammo + w->MagazineFields().bulletsLeft;
        }
        return left;
    };

    // Let the patrols meet and the fight start before measuring.
    if (firing) input.MouseButtonEvent(0, true);
    for (int warm = 0; warm < 600; ++warm) e.Frame();
    const int64_t roundsBefore = roundsLeft();
    const int64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) e.Frame();
    const int64_t allocations = bench::AllocationCount() - allocationsBefore;
    if (firing) state.counters["rounds"] = static_cast<double>(roundsBefore - roundsLeft());
    std::vector<engine::Component*> brains;
    e.world().FindObjectsOfType(game::AI::StaticType(), brains);
    int engaged = 0;
    for (engine::Component* c : brains) engaged += static_cast<game::AI*>(c)->Target() != nullptr;
    state.counters["npcs"] = npcs;
    state.counters["engaged"] = engaged;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    if (npcs != 15) state.SkipWithError("the fight needs 15 NPCs");
}

void BM_MissionFrame15(benchmark::State& state) {
    MissionFrame(state, false);
}
void BM_MissionFrame15Firing(benchmark::State& state) {
    MissionFrame(state, true);
}
BENCHMARK(BM_MissionFrame15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionFrame15Firing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

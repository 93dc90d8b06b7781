// The minimap's price in a rendered mission frame: mission 3 (the alien hive) on the real content
// with 15 NPCs fighting in front of the player, every module the game runs in a window (input,
// widgets, touch controls, physics, navigation, animation, tweens, sound, rendering at 1280x720),
// drawn into a window on the display when there is one (Xvfb and llvmpipe in CI) and offscreen
// otherwise.
//   BM_MinimapMissionFrame   blocks of frames with the minimap camera (its target texture, its
//                            markers, the HUD image) on and off in turn, side by side in one run:
//                            `fps_on` and `fps_off` are the rendered frames per second of each,
//                            `fps_lost_percent` what the minimap takes away (target: at most 15 %),
//                            `npcs_in_view` the NPCs the main camera drew in the last frame measured
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/game_session.h"
#include "bench/set_field.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/player/fps_player.h"

namespace {

// More fighters in front of the player (who starts at the origin facing +z): faction 3 aliens
// against the level's faction 2, and two allies.
constexpr bench::ExtraNpc kExtras[] = {
    {"npc/NPCAlienSoldier", {-10, 0, 16}, 3}, {"npc/NPCAlienSoldier", {10, 0, 20}, 3},
    {"npc/NPCAlienSoldier", {-4, 0, 26}, 3},  {"npc/NPCAlienBrute", {4, 0, 30}, 3},
    {"npc/NPCAlienSoldier", {-8, 0, 30}, 3},  {"npc/NPCAllyCommando", {4, 0, 8}, 1},
    {"npc/NPCAllyCommando", {-4, 0, 8}, 1},
};
constexpr int kWarmupFrames = 90;  // shaders, uploads, the merged level; the fight gets going
// Short blocks, many of them: on and off see the same load from the rest of the machine.
constexpr int kBlockFrames = 10;  // frames per block; blocks alternate on and off
constexpr int kBlocks = 30;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_MinimapMissionFrame(benchmark::State& state) {
    std::string error;
    auto window = engine::platform::Window::Create({.width = 1280,
                                                    .height = 720,
                                                    .resizable = false,
                                                    .vsync = false,
                                                    .highDpi = false,
                                                    .offscreen = std::getenv("DISPLAY") == nullptr},
                                                   &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    bench::GameSession session(window.get());
    if (!session.ok()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::Engine& e = session.engine();
    engine::RenderModule& render = *session.render();
    session.input().SetDeviceInUse(engine::InputDevice::Desktop);
    if (!render.ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    const int npcs = bench::StartHiveFight(session, kExtras, error);
    engine::GameObject* minimap = e.world().FindByPath("MiniMapCamera");
    if (npcs == 0 || !minimap) {
        state.SkipWithError(npcs == 0 ? error.c_str() : "the scene has no MiniMapCamera");
        return;
    }
    for (int i = 0; i < kWarmupFrames; ++i) e.Frame();

    double on = 0.0, off = 0.0;
    int onFrames = 0, offFrames = 0;
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            const bool withMap = block % 2 == 0;
            minimap->SetActive(withMap);
            e.Frame();  // the switch itself is not measured
            render.WaitForGpu();
            const auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < kBlockFrames; ++f) e.Frame();
            render.WaitForGpu();
            const double s = Seconds(std::chrono::steady_clock::now() - start);
            (withMap ? on : off) += s;
            (withMap ? onFrames : offFrames) += kBlockFrames;
        }
    }
    minimap->SetActive(true);
    const double fpsOn = onFrames / std::max(on, 1e-9), fpsOff = offFrames / std::max(off, 1e-9);
    state.counters["fps_on"] = fpsOn;
    state.counters["fps_off"] = fpsOff;
    state.counters["fps_lost_percent"] = std::max(0.0, 100.0 * (1.0 - fpsOn / fpsOff));
    state.counters["npcs"] = npcs;
    state.counters["npcs_in_view"] = render.stats().visibleRenderers;
}
BENCHMARK(BM_MinimapMissionFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

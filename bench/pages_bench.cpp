// The pages between missions, headless on the real content with every module a headless run of
// the game drives (input, widgets, touch controls, physics, navigation, animation, tweens, sound).
//   BM_LoadingPage   one whole load of mission 1's scene through the loading page: `max_frame_ms` is
//                    the longest frame the loading page showed while the progress moved, `frames`
//                    how many frames it showed, `switch_ms` the last frame, in which the loaded scene
//                    replaces the page (it wakes the whole mission, so it has no frame budget)
//   BM_MenuFrame     one frame of the main menu with its animations running (the play button's
//                    halo pulses, and the buttons enter again every second); `allocs_per_frame` is
//                    the heap allocations a frame made on average
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/alloc_counter.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_module.h"
#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/prefs/prefs.h"
#include "engine/touchkit/touchkit.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/menus/loading.h"
#include "game/menus/menu.h"
#include "game/register_types.h"

namespace {

// A headless game on the build's content, as the app assembles it.
struct Game {
    engine::Content content{
        std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot())};
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::PrefsStore> prefs = engine::PrefsStore::OpenInMemory();
    engine::InputSystem input;
    std::unique_ptr<engine::InputModule> inputModule;
    engine::UiModule ui;
    engine::TouchKitModule touchKit;
    engine::PhysicsModule physics;
    std::unique_ptr<engine::NavModule> nav;
    engine::AnimationModule animation;
    engine::TweenModule tweens;
    std::unique_ptr<engine::AudioModule> audio;
    std::vector<engine::EngineModule*> modules;

    bool Start(benchmark::State& state) {
        const auto table = content.assets().ReadText("input.json");
        if (!content.ok() || !table) {
            state.SkipWithError("no content next to the benchmark");
            return false;
        }
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine = std::make_unique<engine::Engine>(engine::EngineSettings{});
        engine::RegisterCoreTypes();
        game::RegisterGameTypes();
        engine->world().SetSceneSource(&content);
        engine::ContentLibrary::Bind(&content);
        engine::Prefs::Bind(prefs.get());
        std::string error;
        input.LoadTable(*table, error);
        inputModule = std::make_unique<engine::InputModule>(input);
        nav = std::make_unique<engine::NavModule>(
            engine::NavSettings{.geometry = engine::MakePhysicsNavGeometrySource()});
        audio = std::make_unique<engine::AudioModule>(true, content.sharedAssets());
        modules = {inputModule.get(), &ui, &touchKit, &physics, nav.get(), &animation, &tweens, audio.get()};
        for (engine::EngineModule* m : modules) engine->AddModule(m);
        return true;
    }
    ~Game() {
        if (engine)
            for (auto it = modules.rbegin(); it != modules.rend(); ++it) engine->RemoveModule(*it);
        engine::Prefs::Bind(nullptr);
        engine::ContentLibrary::Bind(nullptr);
        engine::Log::SetMinLevel(engine::LogLevel::Info);
    }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LoadingPage(benchmark::State& state) {
    Game g;
    if (!g.Start(state)) return;
    g.prefs->SetInt("SelectedLevel", 1);
    double worst = 0.0, lastSwitch = 0.0;
    int frames = 0, moving = 0;
    for (auto _ : state) {
        game::Loading::LevelToLoad = "Theme1";
        state.PauseTiming();
        g.engine->world().LoadSceneNow("Loading");
        state.ResumeTiming();
        frames = 0;
        float last = -1.0f;
        while (g.engine->world().ActiveScene().name == "Loading") {
            const auto start = std::chrono::steady_clock::now();
            g.engine->Frame();
            const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
            if (g.engine->world().ActiveScene().name != "Loading") {
                lastSwitch = ms;
                break;
            }
            ++frames;
            worst = std::max(worst, ms);
            const auto* page = g.engine->world().FindObjectOfType<game::Loading>();
            const float fill = page ? page->LoadingBar->fillAmount : 0.0f;
            moving += fill > 0.0f && fill < 1.0f && fill != last;
            last = fill;
        }
    }
    state.counters["max_frame_ms"] = worst;
    state.counters["frames"] = frames;
    state.counters["switch_ms"] = lastSwitch;
    if (moving == 0) state.SkipWithError("the loading page showed no progress on the way");
    game::Loading::LevelToLoad = "Menu";
}

void BM_MenuFrame(benchmark::State& state) {
    Game g;
    if (!g.Start(state)) return;
    if (!g.engine->world().LoadSceneNow("Menu")) {
        state.SkipWithError("Menu did not load");
        return;
    }
    auto* menu = g.engine->world().FindObjectOfType<game::Menu>();
    // One whole entrance first, so the lists that tweens finishing use have their size.
    menu->ButtonEntrance();
    for (int warm = 0; warm < 120; ++warm) g.engine->Frame();
    constexpr int kFramesPerEntrance = 60;
    int64_t frame = 0, steadyFrames = 0, steadyAllocations = 0;
    for (auto _ : state) {
        // Starting an entrance creates its tweens; the frames that run them must not allocate.
        const bool entrance = ++frame % kFramesPerEntrance == 0;
        if (entrance) menu->ButtonEntrance();
        const int64_t before = bench::AllocationCount();
        g.engine->Frame();
        if (entrance) continue;
        steadyAllocations += bench::AllocationCount() - before;
        ++steadyFrames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(steadyAllocations) / static_cast<double>(std::max<int64_t>(1, steadyFrames));
    state.counters["entrances"] = static_cast<double>(frame / kFramesPerEntrance);
}

BENCHMARK(BM_LoadingPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

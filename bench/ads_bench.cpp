// Ad benchmarks.
//  - BM_AdLayerIdleFrame: the ad layer's share of a frame while no ad shows, once the networks are
//    set up and their ads loaded: the desktop networks' input phase (clock, due events, the card
//    check) and the adapter's per-frame retry. Budget 2 µs and no heap allocation.
//  - BM_AdCardFirstFrame: from the show call of a loaded interstitial to its card's first frame drawn
//    (offscreen, 1280x720, the GPU waited for). Budget 16 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/alloc_counter.h"
#include "engine/ads/ads_module.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/paths.h"
#include "engine/platform/window.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_controller.h"
#include "game/ads/ad_manager.h"
#include "game/register_types.h"

namespace {

using clock_type = std::chrono::steady_clock;

engine::ads::AdEnvironment QuickFill() {
    engine::ads::AdEnvironment env;
    std::string error;
    engine::ads::AdEnvironment::Parse(R"({"networks": {
        "AdMob": {"interstitial": {"latency": 0}, "rewarded": {"latency": 0}},
        "ironSource": {"interstitial": {"latency": 0}, "rewarded": {"latency": 0}},
        "Facebook": {"interstitial": {"latency": 0}, "rewarded": {"latency": 0}},
        "Veyra": {"interstitial": {"latency": 0}, "rewarded": {"latency": 0}}},
        "card": {"closeAfter": 0}})",
                                      env, error);
    return env;
}

void BM_AdLayerIdleFrame(benchmark::State& state) {
    engine::Content content(std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot()));
    engine::ContentLibrary::Bind(&content);
    const auto prefs = engine::PrefsStore::OpenInMemory();  // the start counter's store
    engine::Prefs::Bind(prefs.get());
    {
        engine::Engine eng;
        game::RegisterGameTypes();
        eng.world().SetSceneSource(&content);
        engine::InputSystem input;
        engine::InputModule inputModule(input);
        engine::ads::AdsModule ads({.environment = QuickFill(), .seed = 1, .scriptedViewer = true});
        eng.AddModule(&inputModule);
        eng.AddModule(&ads);
        // The first scene's ad object, kept across the hand-over to the menu as the game keeps it.
        engine::GameObject* object = engine::GameObject::Create("AdManager");
        engine::DontDestroyOnLoad(object);
        object->AddComponent<game::AdController>();
        object->AddComponent<game::AdManager>();
        for (int i = 0; i < 240; ++i) eng.Frame();  // set up, every preload answered, the menu loaded
        game::AdController* controller = game::AdController::Instance.Get();
        if (!controller) {
            state.SkipWithError("the ad object did not set up");
            engine::Prefs::Bind(nullptr);
            engine::ContentLibrary::Bind(nullptr);
            return;
        }
        int64_t allocations = 0, frames = 0;
        for (auto _ : state) {
            eng.Frame();
            const int64_t before = bench::AllocationCount();
            const auto start = clock_type::now();
            ads.PollInput();
            benchmark::DoNotOptimize(ads.HoldsFrame());
            controller->Update();
            const auto stop = clock_type::now();
            allocations += bench::AllocationCount() - before;
            ++frames;
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        }
        state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    }
    engine::Prefs::Bind(nullptr);
    engine::ContentLibrary::Bind(nullptr);
}
BENCHMARK(BM_AdLayerIdleFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AdCardFirstFrame(benchmark::State& state) {
    engine::Content content(std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot()));
    engine::ContentLibrary::Bind(&content);
    {
        std::string error;
        auto window = engine::platform::Window::Create(
            {.width = 1280, .height = 720, .highDpi = false, .offscreen = true}, &error);
        if (!window) {
            state.SkipWithError("no GL context (SDL offscreen driver)");
            engine::ContentLibrary::Bind(nullptr);
            return;
        }
        engine::Engine eng({.headless = false});
        game::RegisterGameTypes();
        engine::InputSystem input;
        input.SetScreenSize(1280, 720);
        engine::InputModule inputModule(input);
        engine::ads::AdsModule ads({.environment = QuickFill(), .seed = 1, .scriptedViewer = false});
        engine::RenderModule render(*window);
        engine::UiModule ui;
        eng.AddModule(&inputModule);
        eng.AddModule(&ads);
        eng.AddModule(&ui);
        eng.AddModule(&render);
        // Something of a game under the card: a camera and a page canvas.
        engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
        engine::GameObject::Create("Page")->AddComponent<engine::Canvas>();
        for (auto _ : state) {
            state.PauseTiming();
            auto ad = ads.networks().admob().CreateInterstitial("unit");
            ad->Load();
            while (!ad->IsLoaded()) eng.Frame();
            state.ResumeTiming();
            const auto start = clock_type::now();
            ad->Show();
            eng.Frame();  // the card's first frame, drawn and shown
            render.WaitForGpu();
            const auto stop = clock_type::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            state.PauseTiming();
            ads.PressClose();
            eng.Frame();
            state.ResumeTiming();
        }
    }
    engine::ContentLibrary::Bind(nullptr);
}
BENCHMARK(BM_AdCardFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

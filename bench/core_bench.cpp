// Core benchmarks: frame dispatch, routine resumes, delayed calls, scene loading, and the heap
// traffic of a steady frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/core/reflect.h"
#include "engine/platform/paths.h"
#include "game/register_types.h"

namespace {

class Spinner : public engine::Behaviour {
    CS_TYPE(Spinner)
    float angle = 0.0f;
    int ticks = 0;
    void Update() override { angle += 1.0f; }
    void Tick() { ++ticks; }
};
CS_DEFINE_TYPE(Spinner, engine::Behaviour)
void Spinner::Reflect(engine::TypeBuilder<Spinner>& t) { t.Method("Tick", &Spinner::Tick); }

engine::Routine Forever(int& n) {
    while (true) {
        ++n;
        co_await engine::NextFrame();
    }
}

engine::Routine Pulse(int& n) {
    while (true) {
        ++n;
        co_await engine::Seconds(0.05f);
    }
}

// One frame's dispatch over 10,000 behaviours that each have a frame hook.
void BM_FrameDispatch10k(benchmark::State& state) {
    engine::Engine e;
    e.clock().fixedDeltaTime = 1000.0f;
    for (int i = 0; i < 10000; ++i) engine::GameObject::Create("S")->AddComponent<Spinner>();
    e.Frame();
    for (auto _ : state) e.Frame();
    state.counters["behaviours"] = 10000;
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

// Resuming 1,000 routines that wait for the next frame; the figure is per resume.
void BM_RoutineResume(benchmark::State& state) {
    engine::Engine e;
    e.clock().fixedDeltaTime = 1000.0f;
    auto* s = engine::GameObject::Create("R")->AddComponent<Spinner>();
    s->SetEnabled(false);  // only the routines run
    int n = 0;
    for (int i = 0; i < 1000; ++i) s->StartRoutine(Forever(n));
    e.Frame();
    for (auto _ : state) e.Frame();
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// Delayed calls falling due: 1,000 repeating calls due every frame; the figure is per call.
void BM_DelayedCallDue(benchmark::State& state) {
    engine::Engine e;
    e.clock().fixedDeltaTime = 1000.0f;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        auto* s = engine::GameObject::Create("D")->AddComponent<Spinner>();
        s->SetEnabled(false);
        s->InvokeRepeating("Tick", 0.0f, 1.0f / 120.0f);
    }
    e.Frame();
    for (auto _ : state) e.Frame();
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallDue)->Unit(benchmark::kMicrosecond);

// A steady frame with behaviours, routines and repeating delayed calls: heap allocations per frame.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    engine::Engine e;
    e.clock().fixedDeltaTime = 0.02f;
    int n = 0;
    for (int i = 0; i < 200; ++i) {
        auto* s = engine::GameObject::Create("A")->AddComponent<Spinner>();
        s->StartRoutine(Forever(n));
        s->StartRoutine(Pulse(n));
        s->InvokeRepeating("Tick", 0.0f, 0.1f);
    }
    for (int i = 0; i < 120; ++i) e.Frame();
    const int64_t before = bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        e.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// Loading the first mission scene from its file: parse, build, check, attach.
void BM_LoadTheme1(benchmark::State& state) {
    const auto root = engine::platform::FindContentRoot();
    engine::Content content(std::make_shared<engine::DirectoryAssetSource>(root));
    engine::Engine e;
    game::RegisterGameTypes();
    e.world().SetSceneSource(&content);
    engine::ContentLibrary::Bind(&content);
    auto prefs = engine::PrefsStore::OpenInMemory();
    engine::Prefs::Bind(prefs.get());
    prefs->SetInt("SelectedLevel", 1);
    engine::Log::SetMinLevel(engine::LogLevel::Error);
    for (auto _ : state) {
        if (!e.world().LoadSceneNow("Theme1")) state.SkipWithError("Theme1 did not load");
    }
    engine::Log::SetMinLevel(engine::LogLevel::Info);
    engine::Prefs::Bind(nullptr);
    engine::ContentLibrary::Bind(nullptr);
}
BENCHMARK(BM_LoadTheme1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

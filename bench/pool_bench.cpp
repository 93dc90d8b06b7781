// Pool benchmarks: one-shot sounds and pooled objects once the mission's pool is filled — the cost of
// PlayAudioAtPos::PlayClipAt (budget 2 µs) and of a spawn and recycle, and the heap allocations they
// make (budget none). The calls are timed one by one between engine frames, as the game makes them,
// so the frames' own work (mixing, routines) is not counted; `allocs_per_call` counts only the calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench/alloc_counter.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/paths.h"
#include "game/pool/mirr_object_pool.h"
#include "game/pool/play_audio_at_pos.h"
#include "game/register_types.h"

namespace {

// A mission's sound set-up: the build's content, the audio module on its loopback device, a listener
// and a pool whose entry 0 holds the content's temporary sound objects and entry 1 plain things.
class PoolScene {
public:
    PoolScene()
        : content_(std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot())),
          audio_(engine::AudioSettings{.headless = true, .assets = content_.sharedAssets()}) {
        engine::ContentLibrary::Bind(&content_);
        engine_.clock().fixedDeltaTime = 1000.0f;  // no physics steps
        game::RegisterGameTypes();
        engine_.AddModule(&audio_);
        engine::GameObject::Create("Ears")->AddComponent<engine::AudioListener>();
        auto* pool = engine::GameObject::Create("Pool")->AddComponent<game::MirrObjectPool>();
        game::MultiDimensionalPool sounds, things;
        sounds.template_ = {"prefabs/pool/PoolTempAudio.json"};
        sounds.poolSize = 16;
        things.template_ = {"prefabs/pool/PoolShell.json"};
        things.poolSize = 24;
        pool->objRegistry = {sounds, things};
        engine_.Frame();
        ok_ = pool->objRegistry[0].pooledObjs.size() == 16 && pool->objRegistry[1].pooledObjs.size() == 24;
        if (!ok_) std::fprintf(stderr, "pool_bench: the pool could not be filled from the build's content\n");
    }
    ~PoolScene() { engine::ContentLibrary::Bind(nullptr); }

    bool ok() const { return ok_; }
    engine::Engine& engine() { return engine_; }
    game::MirrObjectPool& pool() { return *game::MirrObjectPool::instance; }

private:
    engine::Content content_;
    engine::Engine engine_;
    engine::AudioModule audio_;
    bool ok_ = false;
};

// Runs `call` once per iteration, `perFrame` calls to an engine frame, timing and counting the
// heap allocations of the calls alone.
template <class Call>
void TimeCalls(benchmark::State& state, PoolScene& scene, int perFrame, Call call) {
    using clock = std::chrono::steady_clock;
    // Warm-up: every pooled object, voice and routine frame has been used once.
    for (int i = 0; i < 64; ++i) {
        call(i);
        if (i % perFrame == 0) scene.engine().Frame();
    }
    int64_t allocations = 0, calls = 0;
    for (auto _ : state) {
        if (calls % perFrame == 0) scene.engine().Frame();
        const int64_t before = bench::AllocationCount();
        const auto start = clock::now();
        call(static_cast<int>(calls));
        const auto stop = clock::now();
        allocations += bench::AllocationCount() - before;
        ++calls;
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["allocs_per_call"] =
        calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
}

// A one-shot sound at a position, one a frame: a footstep of a quarter second, so each call finds its
// sound object idle again and switches it on — the usual path.
void BM_PlayClipAt(benchmark::State& state) {
    PoolScene scene;
    if (!scene.ok()) return state.SkipWithError("no content");
    const engine::AssetPath clip{"audio/step_metal_1.wav"};
    TimeCalls(state, scene, 1, [&](int i) {
        const engine::Vector3 at(float(i % 7), 0.0f, 3.0f);
        benchmark::DoNotOptimize(game::PlayAudioAtPos::PlayClipAt(clip, at, 1.0f, 1.0f, 1.0f, 1.0f, 500.0f));
    });
}
BENCHMARK(BM_PlayClipAt)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The other path: every sound object is busy (two-second explosions, 64 a frame), so each call takes
// over the oldest and restarts it.
void BM_PlayClipAtTakeOver(benchmark::State& state) {
    PoolScene scene;
    if (!scene.ok()) return state.SkipWithError("no content");
    const engine::AssetPath clip{"audio/explosion_1.wav"};
    TimeCalls(state, scene, 64, [&](int) {
        benchmark::DoNotOptimize(
            game::PlayAudioAtPos::PlayClipAt(clip, {0, 0, 3}, 1.0f, 1.0f, 1.0f, 1.0f, 500.0f));
    });
}
BENCHMARK(BM_PlayClipAtTakeOver)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An ejected shell: spawned, and recycled by the next call, one pair a call.
void BM_SpawnAndRecycle(benchmark::State& state) {
    PoolScene scene;
    if (!scene.ok()) return state.SkipWithError("no content");
    engine::GameObject* last = nullptr;
    TimeCalls(state, scene, 4, [&](int i) {
        if (last) scene.pool().RecyclePooledObj(1, last);
        last = scene.pool().SpawnPooledObj(1, {float(i % 5), 1.0f, 0.0f}, engine::Quaternion(1, 0, 0, 0));
        benchmark::DoNotOptimize(last);
    });
}
BENCHMARK(BM_SpawnAndRecycle)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

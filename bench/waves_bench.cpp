// A wave of 30 NPCs let out in one frame, in the proving ground on the real content with every
// module a headless run of the game drives (input, widgets, touch controls, physics, navigation,
// animation, tweens, sound). Thirty spawners under one wave manager each hold one soldier for the
// wave; when the warm-up ends they all spawn in the same frame.
//   BM_Wave30SpawnFrame  the whole engine frame in which the 30 NPCs spawn: each spawner wakes a
//                        pooled copy of the soldier prefab at its place (its agent joins the crowd,
//                        its rag-doll bodies join the physics world, its routines start), together
//                        with everything else the frame runs. `spawned` is how many spawned in that
//                        frame (30 expected); `fresh_copies` how many spawns had no ready copy;
//                        `quiet_frame_ms` the average frame just after, the wave out and hunting.
// Between measurements the wave is killed through the NPCs' own death path, the bodies are removed
// and the manager warms the next wave up; the pools refill in those frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/game_session.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/enemies/ai.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/npc_spawner.h"
#include "game/enemies/wave_manager.h"
#include "game/mission/game_manager.h"
#include "game/player/fps_player.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 6, kRows = 5;  // 30 spawners
constexpr float kSpacing = 4.0f;
constexpr int kMaxWaitFrames = 60 * 20;
constexpr int kQuietFrames = 10;
const engine::AssetPath kSoldier{"prefabs/npc/NPCAlienSoldier.json"};

// Thirty spawners in a grid on the proving ground's open ground behind the start, and their manager.
game::WaveManager* BuildArena(engine::World& world, std::vector<game::NPCSpawner*>& spawners) {
    engine::GameObject* ground = world.FindByPath("Levels/Level20/ProvingGround");
    if (!ground) return nullptr;
    engine::GameObject* managerObj = world.CreateObject("Wave30");
    auto* manager = managerObj->AddComponent<game::WaveManager>();
    game::MultiDimensionalInt wave;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            engine::GameObject* go = world.CreateObject("Spawner" + std::to_string(spawners.size()));
            const engine::Vector3 local(-10.0f + kSpacing * static_cast<float>(col), 0.0f,
                                        -34.0f + kSpacing * static_cast<float>(row));
            go->transform()->SetPosition(ground->transform()->TransformPoint(local));
            auto* spawner = go->AddComponent<game::NPCSpawner>();
            spawner->NPCTemplate = kSoldier;
            spawner->pauseSpawning = true;
            spawner->maxActiveNpcs = 1;
            spawner->WaveManager = manager;
            spawners.push_back(spawner);
            manager->NpcSpawners.emplace_back(spawner);
            wave.NpcCounts.push_back(1);
            wave.NpcLoads.push_back(1);
            wave.NpcDelay.push_back(0.0f);
            wave.NpcTypes.push_back(kSoldier);
        }
    manager->waves = {wave};
    manager->warmupTime = 0.5f;
    manager->waveGuiObj = {"prefabs/ui/WaveDisplay.json"};
    manager->warmupGuiObj = {"prefabs/ui/WarmupDisplay.json"};
    return manager;
}

int LiveNpcs(const std::vector<game::NPCSpawner*>& spawners) {
    int n = 0;
    for (game::NPCSpawner* s : spawners) n += s->LiveCount();
    return n;
}

// Off the clock: the wave out now dies through the NPCs' own death path, and its bodies go.
void KillWave(engine::Engine& e, const std::vector<game::NPCSpawner*>& spawners) {
    std::vector<engine::Ref<engine::GameObject>> bodies;
    for (game::NPCSpawner* s : spawners)
        for (const auto& npc : std::vector(s->Npcs))
            if (game::AI* ai = npc.Get()) {
                bodies.emplace_back(ai->gameObject());
                ai->GetComponent<game::CharacterDamage>()->ApplyDamage(1.0e6f, {0, 0, 1}, {0, 1, 0}, nullptr,
                                                                       false, false, nullptr, 0.0f);
            }
    e.Frame();
    for (const auto& body : bodies) engine::Destroy(body.Get());
}

void BM_Wave30SpawnFrame(benchmark::State& state) {
    bench::GameSession session;
    if (!session.ok()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    engine::Engine& e = session.engine();

    std::vector<game::NPCSpawner*> spawners;
    game::WaveManager* manager = nullptr;
    if (e.world().LoadSceneNow("ProvingGround")) manager = BuildArena(e.world(), spawners);
    if (!manager) {
        state.SkipWithError("the proving ground did not load");
        return;
    }
    if (game::FPSPlayer* player = game::FPSPlayer::instance.Get()) player->vitals.invulnerable = true;
    // The killed waves must not win the scene's mission (a won mission pauses the game).
    if (game::GameManager* gm = game::GameManager::instance.Get()) gm->levelTarget = 1 << 30;
    // The scene settles and the pools fill (one copy a frame across all spawners).
    for (int i = 0; i < 120; ++i) e.Frame();

    int64_t spawnedTotal = 0, fresh = 0, measured = 0, quietFrames = 0;
    double quietSeconds = 0.0;
    for (auto _ : state) {
        KillWave(e, spawners);
        // Frames up to the one in which the wave comes out; only that one is timed.
        double seconds = 0.0;
        int frames = 0;
        bool out = false;
        while (!out && frames++ < kMaxWaitFrames) {
            int pooled = 0;
            for (game::NPCSpawner* s : spawners) pooled += s->PooledCount();
            const int before = LiveNpcs(spawners);
            const auto start = Clock::now();
            e.Frame();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const int spawned = LiveNpcs(spawners) - before;
            if (spawned > 0) {
                out = true;
                spawnedTotal += spawned;
                int pooledAfter = 0;
                for (game::NPCSpawner* s : spawners) pooledAfter += s->PooledCount();
                fresh += spawned - (pooled - pooledAfter);
            }
        }
        if (!out) {
            state.SkipWithError("the wave never came out");
            break;
        }
        state.SetIterationTime(seconds);
        ++measured;
        // For scale: frames with the wave out and hunting, none spawning.
        for (int i = 0; i < kQuietFrames; ++i) {
            const auto start = Clock::now();
            e.Frame();
            quietSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            ++quietFrames;
        }
    }
    state.counters["spawned"] =
        measured ? static_cast<double>(spawnedTotal) / static_cast<double>(measured) : 0.0;
    state.counters["fresh_copies"] =
        measured ? static_cast<double>(fresh) / static_cast<double>(measured) : 0.0;
    // For scale: the average frame with the wave out and no spawn.
    state.counters["quiet_frame_ms"] =
        quietFrames ? 1e3 * quietSeconds / static_cast<double>(quietFrames) : 0.0;
}
BENCHMARK(BM_Wave30SpawnFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// World benchmark: the origin shift of a live level. 200 objects — 140 static boxes, 50 loose crates
// on the physics and 10 particle emitters with live particles — and 30 NPCs walking their paths over
// a navigation mesh baked from a 240 × 240 ground, with physics and sound running.
//   BM_OriginShift200Objects30Npcs   one shift as WorldRecenter makes it when the player is too far
//                                    out: every root moved, the physics brought up to date, the
//                                    navigation mesh's placement, the sound voices and the particles
//                                    moved along, and the game's listeners told. Between shifts the
//                                    level plays a frame and the player is put back out beyond the
//                                    threshold (neither is timed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/npc_level.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "game/register_types.h"
#include "game/world/world_recenter.h"

namespace {

using bench::AddNpcLevelFixtures;
using bench::Box;
using bench::Npc;
using bench::Vec;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kStaticBoxes = 140;
constexpr int kCrates = 50;
constexpr int kEmitters = 10;
constexpr int kNpcs = 30;
constexpr float kThreshold = 60.0f;
// Where the player is put before each shift: just beyond the threshold.
constexpr float kOut = kThreshold + 5.0f;

std::string LevelJson() {
    json objects = json::array();
    objects.push_back(Box("Ground", Vec(0, -0.5f, 0), Vec(240, 1, 240)));
    engine::RandomGenerator rng(11);
    auto spot = [&] { return std::pair{rng.Range(-100.0f, 100.0f), rng.Range(-100.0f, 100.0f)}; };
    for (int i = 0; i < kStaticBoxes; ++i) {
        const auto [x, z] = spot();
        objects.push_back(Box("Wall" + std::to_string(i), Vec(x, 1, z),
                              Vec(rng.Range(1.0f, 4.0f), 2, rng.Range(1.0f, 4.0f))));
    }
    for (int i = 0; i < kCrates; ++i) {
        const auto [x, z] = spot();
        json crate = Box("Crate" + std::to_string(i), Vec(x, 0.4f, z), Vec(0.8f, 0.8f, 0.8f));
        crate["components"].push_back({{"type", "Rigidbody"}, {"mass", 5}});
        objects.push_back(crate);
    }
    for (int i = 0; i < kEmitters; ++i) {
        const auto [x, z] = spot();
        objects.push_back(
            {{"name", "Smoke" + std::to_string(i)},
             {"transform", {{"position", Vec(x, 1, z)}}},
             {"components", {{{"type", "ParticleSystem"}, {"emissionRate", 40}, {"startLifetime", 2}}}}});
    }
    AddNpcLevelFixtures(objects, Vec(0, 0, 0));
    objects.back()["components"].push_back({{"type", "AudioListener"}});
    for (int i = 0; i < kNpcs; ++i) {
        const float x = -45.0f + 3.0f * static_cast<float>(i);
        objects.push_back(Npc({.name = "Npc" + std::to_string(i),
                               .x = x,
                               .z = (i % 2 ? 20.0f : -20.0f),
                               .faction = 1 + i % 2}));
    }
    return json{{"objects", objects}}.dump();
}

void BM_OriginShift200Objects30Npcs(benchmark::State& state) {
    engine::Log::SetMinLevel(engine::LogLevel::Error);
    engine::Content content(
        std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot()));
    engine::ContentLibrary::Bind(&content);
    {
        engine::Engine eng;
        game::RegisterGameTypes();
        engine::Random::InitState(5);
        engine::PhysicsModule physics;
        engine::NavModule nav({.geometry = engine::MakePhysicsNavGeometrySource()});
        engine::AudioModule audio(engine::AudioSettings{.headless = true});
        eng.AddModule(&physics);
        eng.AddModule(&nav);
        eng.AddModule(&audio);
        if (!eng.world().LoadPreparedScene(content.BeginFromText(LevelJson(), "world_bench"), "Bench")) {
            state.SkipWithError("the benchmark level was refused");
            engine::ContentLibrary::Bind(nullptr);
            return;
        }
        engine::GameObject* player = eng.world().Find("Player");
        auto* recenter = player->AddComponent<game::WorldRecenter>();
        recenter->threshold = kThreshold;
        recenter->SetEnabled(false);  // shifts only when measured
        constexpr float kFrame = 1.0f / 60.0f;
        // Every NPC walks somewhere across the level.
        std::vector<engine::Component*> agents;
        eng.world().FindObjectsOfType(engine::NavMeshAgent::StaticType(), agents);
        for (size_t i = 0; i < agents.size(); ++i) {
            const float z = static_cast<float>(i) * 3.0f - 45.0f;
            static_cast<engine::NavMeshAgent*>(agents[i])->SetDestination({i % 2 ? -60.0f : 60.0f, 0.0f, z});
        }
        for (int i = 0; i < 60; ++i) eng.Frame(kFrame);

        int onMesh = 0;
        int64_t shifts = 0;
        for (auto _ : state) {
            // Out beyond the threshold, alternately on either side, so that the level stays in place.
            const float side = shifts % 2 ? -1.0f : 1.0f;
            player->transform()->SetPosition({side * kOut, 0.0f, 0.0f});
            const auto start = Clock::now();
            recenter->LateUpdate();
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            ++shifts;
            eng.Frame(kFrame);
        }
        for (engine::Component* c : agents)
            onMesh += static_cast<engine::NavMeshAgent*>(c)->isOnNavMesh() ? 1 : 0;
        state.counters["npcs_on_mesh"] = onMesh;
        state.counters["objects"] = static_cast<double>(eng.world().ObjectCount());
        eng.RemoveModule(&audio);
        eng.RemoveModule(&nav);
        eng.RemoveModule(&physics);
    }
    engine::ContentLibrary::Bind(nullptr);
}
BENCHMARK(BM_OriginShift200Objects30Npcs)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

// Blast benchmark: an explosive goes off in the middle of 50 loose crates (breakable, with physics
// bodies) and 20 NPCs (body and head parts on the character layer), with a few walls giving cover.
//   BM_Blast50Bodies20Npcs  one blast: the explosion effect and sound, the overlap query, the cover
//                           line of every target, the fall-off damage to crates, NPC bodies and
//                           parts, and the push of every body in reach. `allocs_per_blast` counts its
//                           heap allocations (none expected once the level is warm).
// Between blasts (untimed) the frames run on so the NPCs' hit routines finish, and the crates are put
// back, so every blast meets the same scene. Nobody dies: every target's hit points are given back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/npc_level.h"
#include "bench/set_field.h"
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
#include "game/enemies/character_damage.h"
#include "game/register_types.h"
#include "game/weapons/explosive_object.h"
#include "game/world/breakable_object.h"

namespace {

using bench::AddNpcLevelFixtures;
using bench::Box;
using bench::Npc;
using bench::Vec;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kCrates = 50;
constexpr int kNpcs = 20;
// Hit points of every target, given back after each blast.
constexpr float kToughness = 1.0e5f;

std::string LevelJson() {
    json objects = json::array();
    objects.push_back(Box("Ground", Vec(0, -0.5f, 0), Vec(80, 1, 80)));
    for (int i = 0; i < 4; ++i) {
        const float a = 1.57f * static_cast<float>(i) + 0.4f;
        objects.push_back(Box("Wall" + std::to_string(i), Vec(4.0f * std::cos(a), 1.0f, 4.0f * std::sin(a)),
                              Vec(1.5f, 2.0f, 0.3f)));
    }
    for (int i = 0; i < kCrates; ++i) {
        const float a = 6.283f * static_cast<float>(i) / kCrates;
        const float r = 1.5f + 5.0f * static_cast<float>(i % 5) / 5.0f;
        json crate = Box("Crate" + std::to_string(i), Vec(r * std::cos(a), 0.25f, r * std::sin(a)),
                         Vec(0.5f, 0.5f, 0.5f));
        crate["components"].push_back({{"type", "Rigidbody"}, {"mass", 5.0}});
        crate["components"].push_back({{"type", "BreakableObject"}, {"hitPoints", kToughness}});
        objects.push_back(crate);
    }
    for (int i = 0; i < kNpcs; ++i) {
        const float a = 6.283f * (static_cast<float>(i) + 0.5f) / kNpcs;
        const float r = 2.5f + 3.5f * static_cast<float>(i % 2);
        objects.push_back(Npc({.name = "Npc" + std::to_string(i),
                               .x = r * std::cos(a),
                               .z = r * std::sin(a),
                               .hitPoints = kToughness}));
    }
    AddNpcLevelFixtures(objects, Vec(-35, 1, -35));
    objects.push_back({{"name", "Bomb"},
                       {"transform", {{"position", Vec(0, 0.3f, 0)}}},
                       {"components",
                        {{{"type", "SphereCollider"}, {"radius", 0.1}},
                         {{"type", "AudioSource"}, {"playOnAwake", false}},
                         {{"type", "ExplosiveObject"},
                          {"radius", 7},
                          {"blastMask", {"World", "NpcPart"}},
                          {"obstructionMask", {"World"}}}}}});
    return json{{"objects", objects}}.dump();
}

void BM_Blast50Bodies20Npcs(benchmark::State& state) {
    engine::Log::SetMinLevel(engine::LogLevel::Warning);
    engine::Content content(
        std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot()));
    engine::ContentLibrary::Bind(&content);
    {
        engine::Engine eng;
        game::RegisterGameTypes();
        engine::Random::InitState(3);
        engine::PhysicsModule physics;
        engine::NavModule nav({.geometry = engine::MakePhysicsNavGeometrySource()});
        eng.AddModule(&physics);
        eng.AddModule(&nav);
        auto pending = content.BeginFromText(LevelJson(), "blast_bench");
        while (!pending->Ready() && !pending->Failed()) pending->Advance(1 << 30);
        const std::string error = pending->Error();
        if (!eng.world().LoadPreparedScene(std::move(pending), "Bench")) {
            state.SkipWithError(("the benchmark level was refused: " + error).c_str());
            engine::ContentLibrary::Bind(nullptr);
            return;
        }
        constexpr float kFrame = 1.0f / 60.0f;
        for (int i = 0; i < 60; ++i) eng.Frame(kFrame);
        auto* bomb = engine::GameObject::Find("Bomb")->GetComponent<game::ExplosiveObject>();
        struct Crate {
            engine::Rigidbody* body;
            engine::Vector3 home;
        };
        std::vector<Crate> crates;
        for (int i = 0; i < kCrates; ++i) {
            engine::GameObject* go = engine::GameObject::Find("Crate" + std::to_string(i));
            crates.push_back({go->GetComponent<engine::Rigidbody>(), go->transform()->position()});
        }
        std::vector<game::CharacterDamage*> npcs;
        for (int i = 0; i < kNpcs; ++i)
            npcs.push_back(
                engine::GameObject::Find("Npc" + std::to_string(i))->GetComponent<game::CharacterDamage>());
        auto settle = [&] {
            for (int i = 0; i < 3; ++i) eng.Frame(kFrame);
            for (game::CharacterDamage* npc : npcs) bench::SetField(*npc, "hitPoints", kToughness);
            for (const Crate& c : crates) {
                c.body->GetComponent<game::BreakableObject>()->hitPoints = kToughness;
                c.body->transform()->SetPosition(c.home);
                c.body->SetVelocity(engine::Vector3(0.0f));
                c.body->SetAngularVelocity(engine::Vector3(0.0f));
            }
            eng.Frame(kFrame);
        };
        // Warm: every buffer reaches its working size, every routine frame its pool.
        for (int i = 0; i < 20; ++i) {
            bomb->Explode();
            settle();
        }

        int64_t blasts = 0, allocs = 0;
        for (auto _ : state) {
            const int64_t before = bench::AllocationCount();
            const auto start = Clock::now();
            bomb->Explode();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            allocs += bench::AllocationCount() - before;
            state.SetIterationTime(seconds);
            ++blasts;
            settle();
        }
        state.counters["allocs_per_blast"] = static_cast<double>(allocs) / static_cast<double>(blasts);
        eng.RemoveModule(&nav);
        eng.RemoveModule(&physics);
    }
    engine::ContentLibrary::Bind(nullptr);
}
BENCHMARK(BM_Blast50Bodies20Npcs)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

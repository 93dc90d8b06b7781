// Enemies benchmark: 20 NPCs (ten of faction 2 against ten of faction 3) fighting across a level the
// size of a theme level — 120 × 120 units of ground with 40 box obstacles, baked into a navigation
// mesh — with the player standing in a far corner.
//   BM_Npc20Frame   one engine frame once the fight is under way, without its physics steps: the
//                   NPCs' updates, routines (perception, target search, pursuit, bursts, turning),
//                   the registry's indicator pass and the crowd update. `allocs_per_frame` counts
//                   the heap allocations of those frames (none expected); `engaged` is how many
//                   NPCs had a target when the measuring ended.
// Nobody dies: every NPC has hit points no fight can spend, so the fight stays the same size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/npc_level.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav.h"
#include "engine/nav/physics_geometry_source.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "game/enemies/ai.h"
#include "game/register_types.h"

namespace {

using bench::AddNpcLevelFixtures;
using bench::Box;
using bench::Npc;
using bench::Vec;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A fighter that no fight can kill, with a rag-doll head worth three times its body.
json Fighter(const std::string& name, float x, float z, float yaw, int faction) {
    return Npc({.name = name,
                .x = x,
                .z = z,
                .yaw = yaw,
                .faction = faction,
                .hitPoints = 1.0e5,  // the most content may give, and more than any fight here spends
                .headMultiplier = 3.0f,
                .bodyMultiplier = 1.0f,
                .headJoint = true,
                .aiFields = {{"shootRange", 12}},
                .attackFields = {{"burstShots", 2}, {"randomShots", 2}}});
}

std::string LevelJson() {
    json objects = json::array();
    objects.push_back(Box("Ground", Vec(0, -0.5f, 0), Vec(122, 1, 122)));
    engine::RandomGenerator rng(7);
    for (int i = 0; i < 40; ++i) {
        float x = rng.Range(-55.0f, 55.0f), z = rng.Range(-55.0f, 55.0f);
        if (std::abs(x) < 14.0f && std::abs(z) < 16.0f) x += x < 0 ? -16.0f : 16.0f;  // the arena stays open
        const float w = rng.Range(1.0f, 4.0f), h = rng.Range(1.0f, 3.0f), d = rng.Range(1.0f, 4.0f);
        objects.push_back(Box("Obstacle" + std::to_string(i), Vec(x, h * 0.5f, z), Vec(w, h, d)));
    }
    AddNpcLevelFixtures(objects, Vec(-55, 1, -55));
    for (int i = 0; i < 10; ++i) {
        const float x = -12.0f + 2.6f * static_cast<float>(i);
        objects.push_back(Fighter("Red" + std::to_string(i), x, -7.0f, 0.0f, 2));
        objects.push_back(Fighter("Blue" + std::to_string(i), x + 1.3f, 7.0f, 180.0f, 3));
    }
    return json{{"objects", objects}}.dump();
}

// Times each frame from the end of its physics steps (or its start, when it has none) to its end.
class FrameProbe final : public engine::EngineModule {
public:
    void PollInput() override { mark_ = Clock::now(); }
    void PhysicsStep(float) override { mark_ = Clock::now(); }
    void EndFrame() override { last_ = std::chrono::duration<double>(Clock::now() - mark_).count(); }
    double last() const { return last_; }

private:
    Clock::time_point mark_;
    double last_ = 0.0;
};

void BM_Npc20Frame(benchmark::State& state) {
    engine::Log::SetMinLevel(engine::LogLevel::Error);
    engine::Content content(
        std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot()));
    engine::ContentLibrary::Bind(&content);
    {
        engine::Engine eng;
        game::RegisterGameTypes();
        engine::Random::InitState(3);
        engine::PhysicsModule physics;
        engine::NavModule nav({.geometry = engine::MakePhysicsNavGeometrySource()});
        FrameProbe probe;
        eng.AddModule(&physics);  // the probe's physics mark follows the physics step
        eng.AddModule(&probe);
        eng.AddModule(&nav);
        if (!eng.world().LoadPreparedScene(content.BeginFromText(LevelJson(), "enemies_bench"), "Bench")) {
            state.SkipWithError("the benchmark level was refused");
            engine::ContentLibrary::Bind(nullptr);
            return;
        }
        constexpr float kFrame = 1.0f / 60.0f;
        // The fight gets under way and every buffer reaches its working size.
        for (int i = 0; i < 60 * 10; ++i) eng.Frame(kFrame);

        int64_t frames = 0;
        const int64_t allocsBefore = bench::AllocationCount();
        for (auto _ : state) {
            eng.Frame(kFrame);
            state.SetIterationTime(probe.last());
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames);
        int engaged = 0;
        std::vector<engine::Component*> ais;
        eng.world().FindObjectsOfType(game::AI::StaticType(), ais);
        for (engine::Component* c : ais) engaged += static_cast<game::AI*>(c)->Target() ? 1 : 0;
        state.counters["engaged"] = engaged;
        eng.RemoveModule(&nav);
        eng.RemoveModule(&probe);
        eng.RemoveModule(&physics);
    }
    engine::ContentLibrary::Bind(nullptr);
}
BENCHMARK(BM_Npc20Frame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

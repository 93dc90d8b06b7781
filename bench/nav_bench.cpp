// Navigation benchmarks on a level the size of a theme level: 120 × 120 units of ground inside a
// wall, 60 box obstacles, and a second floor 4 units up reached by two ramps.
//   BM_NavBake            baking the level (no cache)
//   BM_NavLoadFromCache   loading the same mesh from its cache file (hashing the level included)
//   BM_NavPathQuery       one path query between random points of the level; p95_us is the 95th
//                         percentile over the run
//   BM_NavCrowd20         one engine frame with 20 agents crossing the level, each given a new
//                         destination every 0.3 s as the game's characters are; allocs_per_frame
//                         counts the heap allocations of those frames (none expected)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav.h"

namespace {

using engine::Vector3;

// A small deterministic generator, so every run measures the same level.
struct Lcg {
    uint64_t state;
    float Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

engine::NavGeometry ThemeLevel() {
    engine::NavGeometry g;
    constexpr float kHalf = 60.0f;
    g.AddBox({0, -0.5f, 0}, {2 * kHalf + 2, 1, 2 * kHalf + 2});  // ground slab
    for (int side = 0; side < 4; ++side) {                       // the outer wall
        const bool alongX = side < 2;
        const float offset = (side % 2 ? 1.0f : -1.0f) * (kHalf + 0.5f);
        g.AddBox(alongX ? Vector3(0, 2, offset) : Vector3(offset, 2, 0),
                 alongX ? Vector3(2 * kHalf + 2, 4, 1) : Vector3(1, 4, 2 * kHalf + 2));
    }
    // The second floor: a 30 × 30 deck on four pillars over the level's north-east quarter.
    g.AddBox({30, 4.0f, 30}, {30, 0.4f, 30});
    for (float x : {17.0f, 43.0f})
        for (float z : {17.0f, 43.0f}) g.AddBox({x, 1.9f, z}, {1, 3.8f, 1});
    // Two ramps up to it, about 20 degrees.
    for (int r = 0; r < 2; ++r) {
        const float angle = r == 0 ? 20.0f : -20.0f;
        const engine::Matrix4 m =
            glm::translate(engine::Matrix4(1.0f),
                           r == 0 ? Vector3(30, 2.0f, 9.6f) : Vector3(9.6f, 2.0f, 30)) *
            glm::mat4_cast(engine::Math::Euler(r == 0 ? Vector3(-angle, 0, 0) : Vector3(0, 0, angle)));
        g.AddBox(m, {0, 0, 0}, r == 0 ? Vector3(4, 0.3f, 12) : Vector3(12, 0.3f, 4));
    }
    Lcg rng{7};
    int placed = 0;
    while (placed < 60) {
        const Vector3 c(rng.Range(-55, 55), 0, rng.Range(-55, 55));
        if (c.x > 5 && c.z > 5) continue;  // keep the deck's quarter and ramps clear
        const Vector3 size(rng.Range(1.0f, 4.0f), rng.Range(1.0f, 3.0f), rng.Range(1.0f, 4.0f));
        g.AddBox({c.x, size.y * 0.5f, c.z}, size);
        ++placed;
    }
    return g;
}

const engine::NavGeometry& Level() {
    static const engine::NavGeometry level = ThemeLevel();
    return level;
}

std::vector<Vector3> PointsOnMesh(const engine::NavMeshData& mesh, int count) {
    std::vector<Vector3> points;
    Lcg rng{11};
    while (static_cast<int>(points.size()) < count) {
        const bool deck = rng.Next() < 0.2f;
        const Vector3 p = deck ? Vector3(rng.Range(16, 44), 4.2f, rng.Range(16, 44))
                               : Vector3(rng.Range(-58, 58), 0.0f, rng.Range(-58, 58));
        engine::NavMeshHit hit;
        if (mesh.SamplePosition(p, hit, 1.0f)) points.push_back(hit.position);
    }
    return points;
}

void BM_NavBake(benchmark::State& state) {
    int polygons = 0;
    for (auto _ : state) {
        auto mesh = engine::NavMeshData::Bake(Level(), {});
        if (!mesh) state.SkipWithError("the level did not bake");
        polygons = mesh ? mesh->PolygonCount() : 0;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polygons;
    state.counters["triangles"] = Level().TriangleCount();
}
BENCHMARK(BM_NavBake)->Unit(benchmark::kMillisecond);

void BM_NavLoadFromCache(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "cellstrike-bench-nav";
    std::filesystem::remove_all(dir);
    engine::NavMeshCache cache(dir);
    cache.Get("Theme1", Level(), {});
    for (auto _ : state) {
        cache.ForgetMemory();
        engine::NavBakeReport report;
        auto mesh = cache.Get("Theme1", Level(), {}, &report);
        if (report.origin != engine::NavBakeOrigin::DiskCache)
            state.SkipWithError("the mesh was not read from the cache");
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["file_kb"] =
        static_cast<double>(std::filesystem::file_size(cache.FileFor("Theme1"))) / 1024.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavLoadFromCache)->Unit(benchmark::kMillisecond);

void BM_NavPathQuery(benchmark::State& state) {
    auto mesh = engine::NavMeshData::Bake(Level(), {});
    const std::vector<Vector3> points = PointsOnMesh(*mesh, 512);
    std::vector<double> micros;
    engine::NavMeshPath path;
    size_t i = 0;
    int64_t corners = 0;
    for (auto _ : state) {
        const Vector3& a = points[i % points.size()];
        const Vector3& b = points[(i * 7 + 3) % points.size()];
        ++i;
        const auto start = std::chrono::steady_clock::now();
        mesh->CalculatePath(a, b, path);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        corners += static_cast<int64_t>(path.corners.size());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p95_us"] = micros.empty() ? 0.0 : micros[micros.size() * 95 / 100];
    state.counters["corners"] = static_cast<double>(corners) / static_cast<double>(std::max<size_t>(i, 1));
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

void BM_NavCrowd20(benchmark::State& state) {
    engine::Engine e;
    e.clock().fixedDeltaTime = 1000.0f;  // no physics steps: the frame is dispatch and navigation only
    engine::NavModule nav;
    e.AddModule(&nav);
    nav.Bake(Level(), {});
    const std::vector<Vector3> points = PointsOnMesh(*nav.mesh(), 256);
    std::vector<engine::NavMeshAgent*> agents;
    for (int a = 0; a < 20; ++a) {
        engine::GameObject* go = engine::GameObject::Create("Agent");
        go->transform()->SetPosition(points[static_cast<size_t>(a)]);
        auto* agent = go->AddComponent<engine::NavMeshAgent>();
        agent->speed = 6.0f;
        agent->acceleration = 60.0f;
        agents.push_back(agent);
    }
    size_t next = 20;
    int64_t frame = 0;
    for (int warm = 0; warm < 30; ++warm) e.Frame();
    const int64_t allocsBefore = bench::AllocationCount();
    for (auto _ : state) {
        // Each agent is told where to go every 18 frames, staggered, as a 0.3 s behaviour tick does.
        for (size_t a = static_cast<size_t>(frame % 18); a < agents.size(); a += 18)
            agents[a]->SetDestination(points[next++ % points.size()]);
        e.Frame();
        ++frame;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocsBefore) /
                                         static_cast<double>(std::max<int64_t>(frame, 1));
    if (nav.AgentsOnMesh() != 20) state.SkipWithError("not every agent was on the mesh");
    e.RemoveModule(&nav);
}
BENCHMARK(BM_NavCrowd20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

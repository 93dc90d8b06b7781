// Physics benchmarks on a level of 500 static colliders: one ray query, one capsule cast, and one
// physics step of a player-like capsule body with the four casts the player's locomotion makes per
// step. Each also reports the heap allocations it makes per iteration (it should make none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/prop_level.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace {

using engine::Vector3;
namespace Physics = engine::Physics;

constexpr int kPlayerLayer = 11;
constexpr int kClipMask = ~(1 << kPlayerLayer);

using bench::Lcg;

void BuildLevel() { bench::BuildPropLevel(); }

// Rays and casts the game makes: eye-height rays in all directions, at most 100 units long.
std::vector<std::pair<Vector3, Vector3>> Rays(int count) {
    std::vector<std::pair<Vector3, Vector3>> rays;
    Lcg r;
    r.state = 777;
    for (int i = 0; i < count; ++i) {
        const float a = r.Range(0, 2 * engine::Math::PI);
        const float pitch = r.Range(-0.3f, 0.1f);
        rays.emplace_back(Vector3(r.Range(-45, 45), 1.6f, r.Range(-45, 45)),
                          engine::Math::Normalized(Vector3(std::cos(a), pitch, std::sin(a))));
    }
    return rays;
}

void BM_PhysicsRaycast500(benchmark::State& state) {
    engine::Engine e;
    engine::PhysicsModule physics;
    e.AddModule(&physics);
    BuildLevel();
    for (int i = 0; i < 10; ++i) physics.PhysicsStep(0.02f);  // a level that has been running
    physics.SetAutoSyncTransforms(state.range(0) != 0);
    const auto rays = Rays(256);
    engine::RaycastHit hit;
    size_t i = 0;
    int hits = 0;
    const int64_t before = bench::AllocationCount();
    for (auto _ : state) {
        const auto& ray = rays[i++ & 255];
        hits += Physics::Raycast(ray.first, ray.second, hit, 100.0f, kClipMask);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["allocs_per_query"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
// Arg 1: as the game runs, each query first checks all 500 transforms for moves (the core offers no
// world-wide change count yet). Arg 0: the transforms already in the simulation, as after a step.
BENCHMARK(BM_PhysicsRaycast500)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The player's ground check: a capsule of radius 0.45 swept 0.75 units down from standing height,
// and its forward check, 0.4 units ahead.
void BM_PhysicsCapsuleCast500(benchmark::State& state) {
    engine::Engine e;
    engine::PhysicsModule physics;
    e.AddModule(&physics);
    BuildLevel();
    for (int i = 0; i < 10; ++i) physics.PhysicsStep(0.02f);
    const auto rays = Rays(256);
    engine::RaycastHit hit;
    size_t i = 0;
    const int64_t before = bench::AllocationCount();
    for (auto _ : state) {
        const auto& ray = rays[i & 255];
        const Vector3 base(ray.first.x, 0.55f, ray.first.z);
        const bool down = (i++ & 1) == 0;
        const Vector3 dir = down ? Vector3(0, -1, 0) : Vector3(ray.second.x, 0, ray.second.z);
        benchmark::DoNotOptimize(Physics::CapsuleCast(base, base + Vector3(0, 0.9f, 0), 0.45f, dir, hit,
                                                      down ? 0.75f : 0.4f, kClipMask));
    }
    state.counters["allocs_per_query"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsCapsuleCast500)->Unit(benchmark::kMicrosecond);

// Listens for contacts as the locomotion does (it reads every contact point under the player).
class ContactReader : public engine::Behaviour {
    CS_TYPE(ContactReader)
public:
    float lowest = 0.0f;
    void OnCollisionStay(const engine::Collision& c) override {
        for (const engine::ContactPoint& p : c.contacts) lowest = std::min(lowest, p.point.y);
    }
};
CS_DEFINE_TYPE(ContactReader, engine::Behaviour)
void ContactReader::Reflect(engine::TypeBuilder<ContactReader>&) {}

// One physics step with a player: turn the body, cast down and ahead as the locomotion does (two
// capsule casts, two rays), change its velocity toward where it walks, then step.
void BM_PhysicsStepPlayer500(benchmark::State& state) {
    engine::Engine e;
    engine::PhysicsModule physics;
    e.AddModule(&physics);
    BuildLevel();
    engine::GameObject* player = engine::GameObject::Create("Player");
    player->SetLayer(kPlayerLayer);
    player->transform()->SetPosition(Vector3(1.5f, 1.0f, 1.5f));
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    auto* rb = player->AddComponent<engine::Rigidbody>();
    rb->SetMass(80.0f);
    rb->SetFreezeRotation(true);
    player->AddComponent<ContactReader>();
    for (int i = 0; i < 50; ++i) physics.PhysicsStep(0.02f);  // settle on the ground

    engine::RaycastHit capHit, forwardHit, rayHit, rayHit2;
    float yaw = 0.0f;
    const int64_t before = bench::AllocationCount();
    for (auto _ : state) {
        yaw += 0.5f;
        player->transform()->SetRotation(engine::Math::Euler(0, yaw, 0));
        const Vector3 p = rb->position();
        const Vector3 forward = player->transform()->forward();
        const Vector3 p1 = p + Vector3(0, -0.45f, 0);
        Physics::CapsuleCast(p1, p1 + Vector3(0, 0.36f, 0), 0.45f, Vector3(0, -1, 0), capHit, 0.9f, kClipMask,
                             engine::QueryTriggerInteraction::Ignore);
        Physics::CapsuleCast(p1 + Vector3(0, 0.3f, 0), p + Vector3(0, 0.5f, 0), 0.45f, forward, forwardHit,
                             0.4f, kClipMask, engine::QueryTriggerInteraction::Ignore);
        Physics::Raycast(p, Vector3(0, -1, 0), rayHit, 2.6f, kClipMask,
                         engine::QueryTriggerInteraction::Ignore);
        Physics::Raycast(p + forward * 0.45f, Vector3(0, -1, 0), rayHit2, 2.6f, kClipMask,
                         engine::QueryTriggerInteraction::Ignore);
        const Vector3 v = rb->velocity();
        const Vector3 want = forward * 4.0f;
        rb->AddForce(Vector3(want.x - v.x, 0, want.z - v.z), engine::ForceMode::VelocityChange);
        physics.PhysicsStep(0.02f);
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStepPlayer500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Weapons benchmark: the player's automatic gun fires 30-round bursts into a level of 500 static
// colliders with surface tags. Each round is one Fire(): its gates, the scheduled shot sound, the
// muzzle flash, the aim ray and the bullet ray, the hit on what it meets, the surface's impact effect
// and sound and a bullet mark from the pool. Budgets: 5 us per round (`us_per_round`) and no heap
// allocation once the pool has been filled and every mark has been used (`allocs_per_burst`).
//
// The rounds of a burst are timed together between engine frames, as the game fires them; the
// frames' own work (mixing, physics steps) is not counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/prop_level.h"
#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/render/render.h"
#include "game/pool/mirr_object_pool.h"
#include "game/register_types.h"
#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_effects.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kRounds = 30;
constexpr int kMarkEntry = 1;
const char* const kSurfaces[] = {"Dirt", "Metal", "Wood", "Stone", "Glass", "Untagged"};

// The props carry the surface tags in turn; the ground is dirt.
void BuildLevel() {
    bench::BuildPropLevel("Dirt", [](int i) { return kSurfaces[i % 6]; });
}

// The player's gun on a camera in the middle of the level: a weapon root with its three audio
// sources and WeaponEffects, a pool of sound objects and bullet marks from the build's content.
class Range {
public:
    Range()
        : content_(std::make_shared<engine::DirectoryAssetSource>(engine::platform::FindContentRoot())),
          audio_(engine::AudioSettings{.headless = true, .assets = content_.sharedAssets()}) {
        engine::ContentLibrary::Bind(&content_);
        game::RegisterGameTypes();
        engine_.AddModule(&physics_);
        engine_.AddModule(&audio_);
        BuildLevel();

        auto* pool = GameObject::Create("Pool")->AddComponent<game::MirrObjectPool>();
        game::MultiDimensionalPool sounds, marks;
        sounds.template_ = {"prefabs/pool/PoolTempAudio.json"};
        sounds.poolSize = 24;
        marks.template_ = {"prefabs/pool/PoolBulletMark.json"};
        marks.poolSize = 40;
        pool->objRegistry = {sounds, marks};

        camera_ = GameObject::Create("MainCamera");
        camera_->SetTag("MainCamera");
        camera_->transform()->SetPosition(Vector3(1.5f, 1.6f, 1.5f));
        camera_->AddComponent<engine::AudioListener>();
        GameObject* root = GameObject::Create("Weapons");
        root->transform()->SetParent(camera_->transform(), false);
        for (int i = 0; i < 3; ++i) root->AddComponent<engine::AudioSource>()->playOnAwake = false;
        auto* effects = root->AddComponent<game::WeaponEffects>();
        const engine::AssetPath impact{"audio/impact_metal_1.wav"};
        for (auto* list :
             {&effects->defaultImpactSounds, &effects->metalImpactSounds, &effects->woodImpactSounds,
              &effects->waterImpactSounds, &effects->glassImpactSounds, &effects->fleshImpactSounds,
              &effects->stoneImpactSounds})
            *list = {impact};
        for (auto* ids : {&effects->dirtMarksID, &effects->metalMarksID, &effects->woodMarksID,
                          &effects->glassMarksID, &effects->stoneMarksID})
            *ids = {kMarkEntry};
        for (auto* fx : {&effects->dirtImpact, &effects->metalImpact, &effects->woodImpact,
                         &effects->stoneImpact, &effects->glassImpact})
            *fx = GameObject::Create("Impact");

        GameObject* gunObj = GameObject::Create("Rifle");
        gunObj->SetActive(false);
        gunObj->transform()->SetParent(root->transform(), false);
        GameObject* flash = GameObject::Create("MuzzleFlash");
        flash->transform()->SetParent(gunObj->transform(), false);
        flash->transform()->SetLocalPosition(Vector3(0, 0, 0.6f));
        flash->AddComponent<engine::MeshRenderer>()->shape = engine::PrimitiveShape::Quad;
        gun_ = gunObj->AddComponent<game::WeaponBehavior>();
        game::WeaponProbe::identity(gun_).haveWeapon = true;
        game::WeaponProbe::cadence(gun_).fireRate = 0.097f;
        game::WeaponProbe::magazine(gun_).bulletsPerClip = kRounds;
        game::WeaponProbe::magazine(gun_).bulletsToReload = kRounds;
        game::WeaponProbe::magazine(gun_).bulletsLeft = kRounds;
        game::WeaponProbe::magazine(gun_).ammo = 999;
        game::WeaponProbe::recoil(gun_).shotSpread = 0.02f;
        game::WeaponProbe::sounds(gun_).fireSnd = {"audio/impact_metal_1.wav"};
        game::WeaponProbe::muzzle(gun_).muzzleFlash = flash->transform();
        gunObj->SetActive(true);
        gun_->InitializeWeapon();
        engine_.Frame();
        ok_ = pool->objRegistry[kMarkEntry].pooledObjs.size() == 40 &&
              engine::AudioClips::Get(impact) != nullptr;
        if (!ok_)
            std::fprintf(stderr,
                         "weapons_bench: the pool or the sounds could not be made from the content\n");
    }
    ~Range() { engine::ContentLibrary::Bind(nullptr); }

    bool ok() const { return ok_; }

    // One burst along `yaw`: every round released at once, as if each one's slot had come. The spread
    // and kicks of a direction repeat burst after burst (seeded), so once warmed up every prop a round
    // can hit has carried marks before.
    void Burst(int direction) {
        const float yaw = 45.0f * static_cast<float>(direction % 8);
        engine::Random::InitState(1000u + static_cast<uint64_t>(direction % 8));
        camera_->transform()->SetRotation(engine::Math::Euler(4.0f, yaw, 0.0f));
        game::WeaponBehavior& gun = *gun_;
        game::WeaponProbe::magazine(gun).bulletsLeft = kRounds;
        game::WeaponProbe::cadence(gun).startTime = game::WeaponProbe::cadence(gun).recoveryTime = -100.0f;
        for (int i = 0; i < kRounds; ++i) {
            game::WeaponProbe::cadence(gun).lastFireTime = -1.0;  // the slot of this round has come
            gun.Fire();
        }
    }
    int Fired() const { return kRounds - game::WeaponProbe::magazine(gun_).bulletsLeft; }
    void Frame() { engine_.Frame(); }

private:
    engine::Content content_;
    engine::Engine engine_;
    engine::PhysicsModule physics_;
    engine::AudioModule audio_;
    GameObject* camera_ = nullptr;
    engine::Ref<game::WeaponBehavior> gun_;
    bool ok_ = false;
};

void BM_WeaponBurst500(benchmark::State& state) {
    Range range;
    if (!range.ok()) return state.SkipWithError("no content");
    // Warm-up: every mark, sound object, voice and routine frame used, every hit prop holding marks.
    for (int i = 0; i < 160; ++i) {
        range.Burst(i);
        range.Frame();
    }
    using clock = std::chrono::steady_clock;
    int64_t allocations = 0, bursts = 0, rounds = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        range.Frame();
        const int64_t before = bench::AllocationCount();
        const auto start = clock::now();
        range.Burst(static_cast<int>(bursts));
        const auto stop = clock::now();
        allocations += bench::AllocationCount() - before;
        rounds += range.Fired();
        ++bursts;
        const double elapsed = std::chrono::duration<double>(stop - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["rounds_per_burst"] =
        bursts ? static_cast<double>(rounds) / static_cast<double>(bursts) : 0.0;
    state.counters["allocs_per_burst"] =
        bursts ? static_cast<double>(allocations) / static_cast<double>(bursts) : 0.0;
    state.counters["us_per_round"] = rounds ? seconds * 1e6 / static_cast<double>(rounds) : 0.0;
}
BENCHMARK(BM_WeaponBurst500)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

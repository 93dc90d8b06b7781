// A headless mission for the firing and reloading tests: the build's Player prefab (its inventory,
// camera and look) with a test gun in hand whose designer values each test sets, a WeaponEffects with
// an effect object and a silent sound per surface, and pool entries for bullet marks, shells and
// projectiles added to the mission's object pool.
//
//   test::WeaponRun run;
//   ASSERT_TRUE(run.Load({test::Target("Wall", {0, 1.8f, 10}, "Metal")}, [](game::WeaponBehavior& g) {
//       g.bulletsLeft = 30;
//   }));
//   run.HoldFire(true);
//   run.h().Simulate(1.0f);
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/weapons/weapon_behavior.h"
#include "game/weapons/weapon_effects.h"
#include "tests/game/player/player_fixture.h"

namespace test {

// Pool entries the fixture adds after the pool's own entry 0 (sound objects).
constexpr int kMarkEntry = 1;
constexpr int kShellEntry = 2;
constexpr int kProjectileEntry = 3;

// A static box `size` across at `position` with a surface tag, on `layer`.
nlohmann::json Target(const std::string& name, engine::Vector3 position, const std::string& tag = "",
                      int layer = 0, engine::Vector3 size = {4.0f, 4.0f, 0.5f});

class WeaponRun {
public:
    explicit WeaponRun(float frameTime = 1.0f / 60.0f);

    // Loads the mission with `geometry` (a floor is always there), puts the test gun in hand with
    // `configure` applied before the gun wakes, and runs past the first 2 s of the level.
    bool Load(const std::vector<nlohmann::json>& geometry = {},
              const std::function<void(game::WeaponBehavior&)>& configure = {});

    Harness& h() { return run_.h(); }
    PlayerRun& run() { return run_; }
    game::WeaponBehavior& gun() { return *gun_; }
    game::WeaponEffects& effects() { return *effects_; }
    game::InputControl& input() { return run_.input(); }
    game::GameManager& gm() { return run_.gm(); }
    engine::GameObject& Obj(const std::string& path) { return run_.Obj(path); }

    // The fire control, as the on-screen fire button sets it.
    void HoldFire(bool held);
    // The effect object of a surface ("Dirt", ..., "Explosion").
    engine::GameObject& Effect(const std::string& surface) { return *effectObjects_.at(surface).Get(); }
    // The silent clip of a surface's bullet (or melee) impacts.
    engine::AssetPath Sound(const std::string& surface, bool melee = false) const;
    // How many of the pool's sound objects were given `clip`.
    int PlayedAt(const engine::AssetPath& clip) { return run_.PlayedAt(clip); }
    // Active bullet marks (copies of the mark entry that are switched on).
    int ActiveMarks();

    // The gun's clips.
    static engine::AssetPath FireSound() { return {"audio/test/fire.wav"}; }
    static engine::AssetPath DryClick() { return {"audio/test/noammo.wav"}; }

private:
    void AddPoolEntries();
    void MakeEffects();
    void MakeGun(const std::function<void(game::WeaponBehavior&)>& configure);

    PlayerRun run_;
    engine::Ref<game::WeaponBehavior> gun_;
    engine::Ref<game::WeaponEffects> effects_;
    std::map<std::string, engine::Ref<engine::GameObject>> effectObjects_;
};

}  // namespace test

// A headless mission for the player's tests: the build's Player prefab and mission HUD, a mission
// manager with one level, the object pool's sound objects, the touch controls and whatever level
// geometry a test lays out, with input, physics, animation and loopback sound running.
//
//   test::PlayerRun run;
//   ASSERT_TRUE(run.Load({.geometry = {test::Box("Floor", {0, -0.5f, 0}, {40, 1, 40})}}));
//   run.Stick(0, 1);
//   run.h().Simulate(1.0f);
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/touchkit/touchkit.h"
#include "game/mission/game_manager.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/game/player/player_probe.h"
#include "tests/support/harness.h"

namespace test {

// A static box collider named `name`, centred at `position`, `size` across.
nlohmann::json Box(const std::string& name, engine::Vector3 position, engine::Vector3 size,
                   engine::Vector3 rotation = engine::Vector3(0.0f), const std::string& tag = "");
// A 200 by 200 floor whose top is at height `top`.
nlohmann::json Floor(float top = 0.0f);

struct PlayerScene {
    // Level objects (static colliders and the like), added to the scene as they are.
    nlohmann::json geometry = nlohmann::json::array();
    // Where the body starts: the position of its centre (its feet are 1 lower) and its yaw.
    engine::Vector3 start{0.0f, 1.0f, 0.0f};
    float yaw = 0.0f;
    // Prefab overrides, keyed by path and type ("Player/FPSPlayer": {"invulnerable": true}).
    nlohmann::json overrides = nlohmann::json::object();
};

class PlayerRun {
public:
    explicit PlayerRun(float frameTime = 1.0f / 60.0f);
    ~PlayerRun();
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    // Loads the scene as "Theme1" (mission 1 stored) and lets the body settle on its feet.
    bool Load(const PlayerScene& scene = {});

    Harness& h() { return *harness_; }
    engine::InputSystem& inputSystem() { return *input_; }
    game::FPSPlayer& player() { return *game::FPSPlayer::instance; }
    game::FPSRigidBodyWalker& walker() { return *player().Walker(); }
    game::InputControl& input() { return *player().Input(); }
    // The player's companions from the weapons, by their concrete types (the player sees them only
    // through their interfaces).
    game::Ironsights& aim() { return *player().GetComponent<game::Ironsights>(); }
    game::PlayerWeapons& inventory() { return *player().WeaponRoot()->GetComponent<game::PlayerWeapons>(); }
    game::WeaponBehavior* weapon() { return dynamic_cast<game::WeaponBehavior*>(player().CurrentWeapon()); }
    game::GameManager& gm() { return *game::GameManager::instance; }
    engine::Rigidbody& body() { return *walker().RigidbodyComponent; }
    engine::Transform& camera() { return *player().MainCamera(); }
    engine::Joystick& stick();
    engine::GameObject& Obj(const std::string& path);

    // The virtual joystick held at (x, y), as a finger on it would leave it.
    void Stick(float x, float y);
    // A named button of the input table, pressed for one frame and released the next.
    void Press(const std::string& button);
    engine::Vector3 Position() { return walker().transform()->position(); }
    engine::Vector3 Velocity() { return body().velocity(); }
    float HorizontalSpeed();
    // Steps until the body stands on the ground; false when it did not within `seconds`.
    bool Settle(float seconds = 2.0f);

    // Registers a silent clip of `seconds` under audio/test/NAME.wav.
    static engine::AssetPath Clip(const std::string& name, float seconds);
    // How many of the pool's sound objects were given `clip` (each one-shot at a position takes one).
    int PlayedAt(const engine::AssetPath& clip);
    int ErrorCount() const;

private:
    std::unique_ptr<engine::InputSystem> input_;
    std::unique_ptr<engine::InputModule> inputModule_;
    std::unique_ptr<engine::PhysicsModule> physics_;
    std::unique_ptr<engine::AnimationModule> animation_;
    std::unique_ptr<engine::AudioModule> audio_;
    std::unique_ptr<Harness> harness_;
};

}  // namespace test

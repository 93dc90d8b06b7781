// A small mission scene for the mission manager's tests: the manager with every designer field
// wired, a HUD of texts and images, a player with an inventory of five weapons (empty hands,
// primary, secondary, melee, grenade), and one level object and start point per mission.
#pragma once

#include <climits>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/touchkit/touchkit.h"
#include "engine/ui/ui.h"
#include "game/mission/game_manager.h"
#include "game/player/fps_player.h"
#include "game/shell/audio_manager.h"
#include "game/weapons/player_weapons.h"
#include "game/weapons/weapon_behavior.h"
#include "tests/support/harness.h"

namespace test {

struct MissionOptions {
    int missions = 20;  // level objects and start points
    bool testLevel = false;
    int designerLevel = 0;  // SelectedLevel set on the manager (used with testLevel)
    bool withAudio = true;  // a music and sound manager in the scene
    std::string omitField;  // a designer field left out, to see the scene refused
};

// The scene's JSON text. Level n sits at x = 10 n; start point n at (10 n, 1, -5) facing yaw 30 n.
std::string MissionSceneJson(const MissionOptions& options = {});

// A harness with the game's types, a mission scene loaded as "Theme1", and shortcuts into it.
class MissionRun {
public:
    MissionRun();
    // Stores "SelectedLevel" and "LevelsUnlocked" (when not given: the stored mission is unlocked),
    // then loads the scene.
    bool Load(int storedLevel, const MissionOptions& options = {}, int levelsUnlocked = -1);
    // Load's storedLevel for a store that holds no "SelectedLevel" at all.
    static constexpr int kNothingStored = INT_MIN;

    Harness& h() { return *harness_; }
    engine::LogCapture& log() { return harness_->log(); }
    game::GameManager& gm() { return *game::GameManager::instance; }
    game::PlayerWeapons& inventory() { return *game::PlayerWeapons::instance; }
    game::FPSPlayer& player() { return *game::FPSPlayer::instance; }

    engine::GameObject& Obj(const std::string& path);
    bool Shown(const std::string& path) { return Obj(path).activeSelf(); }
    engine::Text& TextAt(const std::string& path) { return *Obj(path).GetComponent<engine::Text>(); }
    engine::Image& ImageAt(const std::string& path) { return *Obj(path).GetComponent<engine::Image>(); }
    game::WeaponBehavior& Weapon(const std::string& name);

    // What an enemy's death reports.
    void Kill();
    // Puts the inventory on `slot` the way any caller does: by starting its selection routine.
    void Select(int slot);
    int ErrorCount() const;

private:
    std::unique_ptr<Harness> harness_;
};

}  // namespace test

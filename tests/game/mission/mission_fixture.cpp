// The mission test scene (see mission_fixture.h).
#include "tests/game/mission/mission_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/common/events.h"
#include "game/register_types.h"

namespace test {

using nlohmann::json;

namespace {

// Builds a whole mission scene as JSON text and runs tests against the harness that loads it. The
// scene function first makes the canvas, player, levels and start points as separate values, then
// a manager whose fields name those objects by path, so an object and its path must be renamed
// together. MissionRun::Load writes the stored progress into the harness's preferences and then
// loads that text. The lookups, Kill and Select work on the loaded scene, so they come after Load.
json Widget(const std::string& name, const std::string& type, bool active = true) {
    // json::array keeps the components a list although there is one entry. In a brace list,
    // entries that are all pairs led by a string make an object instead, which is what turns the
    // inner braces into a component with a type.
    return {{"name", name}, {"active", active}, {"components", json::array({{{"type", type}}})}};
}

}  // namespace

std::string MissionSceneJson(const MissionOptions& o) {
    // Charging starts inactive while its child ChargeStatus is active in itself, so switching the
    // parent on is enough to show both.
    json hud = {{"name", "HUD"},
                {"children",
                 {{{"name", "Joystick"}, {"components", {{{"type", "Joystick"}}}}},
                  Widget("Health", "Text"),
                  Widget("HealthBar", "Image"),
                  Widget("Ammo", "Text"),
                  Widget("WeaponIcon", "Image"),
                  Widget("SwitchIcon", "Image"),
                  Widget("Grenades", "Text"),
                  Widget("Target", "Text"),
                  Widget("Refill", "Image"),
                  Widget("CellOn", "Image"),
                  Widget("CellTake", "Image"),
                  {{"name", "Charging"}, {"active", false}, {"children", {Widget("ChargeStatus", "Image")}}},
                  Widget("Collect", "Text", false)}}};
    json canvas = {
        {"name", "Canvas"},
        {"children",
         {hud, Widget("Indicator", "Image", false), Widget("PopUp", "Text", false),
          Widget("HeadShot", "Text", false), Widget("GrenadeHelp", "Text", false),
          Widget("Complete", "Text", false), Widget("LevelHelp", "Text", false),
          Widget("Help1", "Text", false), Widget("Help2", "Text", false), Widget("Help3", "Text", false),
          Widget("Help4", "Text", false), Widget("Fade", "Image"), Widget("SavePopUp", "Text", false),
          Widget("Pause", "Text", false), Widget("GrenadeOffer", "Text", false)}}};

    // Both lists grow in the same loop, so an index means the same weapon in either: 0 is Hands, 1
    // is Rifle, 4 is Grenade. Reordering arms therefore also changes what firstWeapon 1 points at.
    json weapons = json::array();
    json order = json::array();
    const std::pair<const char*, int> arms[] = {
        {"Hands", 0}, {"Rifle", 90}, {"Pistol", 48}, {"Knife", 0}, {"Grenade", 3}};
    for (const auto& [name, ammo] : arms) {
        // The name is a plain character pointer, so it becomes a std::string before the
        // comparison; comparing two pointers would compare addresses. Hands thus gets haveWeapon
        // false and the other four true.
        weapons.push_back(
            {{"name", name},
             {"active", false},
             {"components",
              {{{"type", "WeaponBehavior"}, {"haveWeapon", std::string(name) != "Hands"}, {"ammo", ammo}}}}});
        order.push_back(std::string("Player/Weapons/") + name);
    }
    json player = {{"name", "Player"},
                   {"active", false},
                   {"components", {{{"type", "FPSPlayer"}}}},
                   {"children",
                    {{{"name", "Weapons"},
                      {"components",
                       {{{"type", "PlayerWeapons"},
                         {"playerObj", "Player"},
                         {"firstWeapon", 1},
                         {"weaponOrder", order},
                         {"grenadeOrder", {"Player/Weapons/Grenade"}}}}},
                      {"children", weapons}}}}};

    json levels = {{"name", "Levels"}, {"children", json::array()}};
    json starts = {{"name", "Starts"}, {"children", json::array()}};
    json levelRefs = json::array(), startRefs = json::array();
    for (int n = 1; n <= o.missions; ++n) {
        const std::string id = std::to_string(n);
        levels["children"].push_back({{"name", "L" + id}, {"transform", {{"position", {10 * n, 0, 0}}}}});
        // The yaw reaches a full turn at mission 12, and 13 gives 390 degrees, the same facing as
        // mission 1 at 30. A test that must tell start points apart should look at the position,
        // where x differs from mission to mission.
        starts["children"].push_back(
            {{"name", "S" + id},
             {"transform", {{"position", {10 * n, 1, -5}}, {"rotation", {0, 30 * n, 0}}}}});
        // Missions count from 1 but the lists from 0, so mission 3 is entry 2 of both.
        levelRefs.push_back("Levels/L" + id);
        startRefs.push_back("Starts/S" + id);
    }

    json gm = {{"type", "GameManager"},
               {"testLevel", o.testLevel},
               {"SelectedLevel", o.designerLevel},
               {"RefillCircle", "Canvas/HUD/Refill"},
               {"CellActivator", "Canvas/HUD/CellOn"},
               {"CellCollector", "Canvas/HUD/CellTake"},
               {"chargingHUD", "Canvas/HUD/Charging"},
               {"ChargeStatus", "Canvas/HUD/Charging/ChargeStatus"},
               {"CollectText", "Canvas/HUD/Collect"},
               {"EnemyIndicator", "Canvas/Indicator"},
               {"CanvasMain", "Canvas"},
               {"Player", "Player"},
               {"PlayerPos", startRefs},
               {"Levels", levelRefs},
               {"Level1Help", "Canvas/LevelHelp"},
               {"HUD", "Canvas/HUD"},
               {"PopUpTextRef", "Canvas/PopUp"},
               {"JoyStick", "Canvas/HUD/Joystick"},
               {"HealthText", "Canvas/HUD/Health"},
               {"HealthBarFill", "Canvas/HUD/HealthBar"},
               {"curwepIcon", "Canvas/HUD/WeaponIcon"},
               {"wepSprites", {nullptr, nullptr, nullptr}},
               {"nextwepIcon", "Canvas/HUD/SwitchIcon"},
               {"WepSrpites2", {nullptr, nullptr, nullptr}},
               {"AmmoText", "Canvas/HUD/Ammo"},
               {"FadeImage", "Canvas/Fade"},
               {"SavePopUp", "Canvas/SavePopUp"},
               {"PausePanel", "Canvas/Pause"},
               {"Help1", "Canvas/Help1"},
               {"Help2", "Canvas/Help2"},
               {"Help3", "Canvas/Help3"},
               {"Help4", "Canvas/Help4"},
               {"MissionCompleteObj", "Canvas/Complete"},
               {"grenadeCountText", "Canvas/HUD/Grenades"},
               {"targetText", "Canvas/HUD/Target"},
               {"headShotAnimObj", "Canvas/HeadShot"},
               {"grenedeHelpTextAnim", "Canvas/GrenadeHelp"},
               {"watchVideoForGrenadePopUp", "Canvas/GrenadeOffer"}};
    // This has to happen before gm is copied into the object list. A name that is no key removes
    // nothing, so a misspelt omitField leaves the scene complete.
    if (!o.omitField.empty()) gm.erase(o.omitField);

    json objects = json::array();
    if (o.withAudio)
        objects.push_back({{"name", "Audio"},
                           {"components",
                            {{{"type", "AudioManager"},
                              {"SoundClips", json::array({nullptr, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr})}}}}});
    objects.push_back({{"name", "Manager"}, {"components", {gm}}});
    for (json* part : {&canvas, &player, &levels, &starts}) objects.push_back(*part);
    return json{{"objects", objects}}.dump();
}

MissionRun::MissionRun() {
    harness_ = std::make_unique<Harness>(HarnessOptions{.registerTypes = game::RegisterGameTypes});
}

// An unlock count of -1 means not given: Load(5) stores 5 for both keys, while Load(1) leaves
// LevelsUnlocked unwritten. A count of 0 or more is stored as it is, even when it is lower than
// the stored mission.
bool MissionRun::Load(int storedLevel, const MissionOptions& options, int levelsUnlocked) {
    if (storedLevel != kNothingStored) harness_->prefs().SetInt("SelectedLevel", storedLevel);
    // A stored mission is played only once it is unlocked; unless a test asks otherwise, it is.
    if (levelsUnlocked < 0 && storedLevel != kNothingStored && storedLevel > 1) levelsUnlocked = storedLevel;
    if (levelsUnlocked >= 0) harness_->prefs().SetInt("LevelsUnlocked", levelsUnlocked);
    const bool ok = harness_->LoadSceneText(MissionSceneJson(options), "Theme1");
    // With a field left out either result passes here, so such a test has to check the returned
    // value itself.
    EXPECT_TRUE(ok || !options.omitField.empty()) << harness_->lastError();
    return ok;
}

engine::GameObject& MissionRun::Obj(const std::string& path) {
    engine::GameObject* o = harness_->world().FindByPath(path);
    EXPECT_TRUE(o) << "no object " << path;
    return *o;
}

game::WeaponBehavior& MissionRun::Weapon(const std::string& name) {
    return *Obj("Player/Weapons/" + name).GetComponent<game::WeaponBehavior>();
}

// Publishes on the game's event bus directly, so no enemy is needed in the scene; both stages go
// out within one call.
void MissionRun::Kill() {
    // As an enemy's death reports itself: once when it falls, once when its death has played out.
    game::Events().killReported.Publish({nullptr, game::KillReported::Stage::Fell});
    game::Events().killReported.Publish({nullptr, game::KillReported::Stage::Counted});
}

void MissionRun::Select(int slot) {
    inventory().StartRoutine(inventory().SelectWeapon(slot, false, false));
}

int MissionRun::ErrorCount() const {
    // rfind with position 0 matches at the very start of the text and nowhere else. The milestone
    // quoted below is skipped, while an error with dashes further in, such as "failed -----", is
    // counted.
    int n = 0;
    // The ad code writes its milestones ("---------- AdController Start") at error level on
    // purpose; they are no errors.
    for (const auto& line : harness_->log().Lines())
        if (line.level == engine::LogLevel::Error && line.message.rfind("-----", 0) != 0) ++n;
    return n;
}

}  // namespace test

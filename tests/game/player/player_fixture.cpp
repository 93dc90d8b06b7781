// The player's test mission (see player_fixture.h).
#include "tests/game/player/player_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/register_types.h"

namespace test {

using nlohmann::json;

namespace {

// Builds the player's test mission as JSON and runs it without a display. Small builders make the
// colliders and the wired mission manager; Load() joins them with the prefabs into one scene text,
// hands it to the harness and lets Settle() step until the body stands still. The constructor must
// have registered the engine modules by then, and the destructor takes them out again before
// anything is freed. The helpers that read or steer the player work on the loaded scene, so a test
// calls Load() first and stops if it returns false.
json Vec(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}

// The mission manager with every designer field wired to the build's mission HUD and one mission.
json Manager() {
    // Prefix for whatever sits under the HUD node: at("HealthBar") gives
    // "MissionCanvas/HUD/HealthBar". Panels directly under the canvas are written out in full.
    const char* hud = "MissionCanvas/HUD/";
    auto at = [&](const char* path) { return std::string(hud) + path; };
    // The values are scene paths, so they must agree with the names Load() gives its objects:
    // MissionCanvas, Player, Start and Level1. Renaming one there means changing it here too.
    return {{"type", "GameManager"},
            {"RefillCircle", at("RefillCircle")},
            {"CellActivator", "MissionCanvas/CellActivator"},
            {"CellCollector", "MissionCanvas/CellCollector"},
            {"chargingHUD", at("ChargingHUD")},
            {"ChargeStatus", at("ChargingHUD/ChargeStatus")},
            {"CollectText", at("CollectText")},
            {"EnemyIndicator", "MissionCanvas/EnemyIndicator"},
            {"CanvasMain", "MissionCanvas"},
            {"Player", "Player"},
            {"PlayerPos", {"Start"}},
            {"Levels", {"Level1"}},
            {"Level1Help", "MissionCanvas/Level1Help"},
            {"HUD", "MissionCanvas/HUD"},
            {"PopUpTextRef", "MissionCanvas/PopUpText"},
            {"JoyStick", at("Joystick")},
            {"HealthText", at("HealthText")},
            {"HealthBarFill", at("HealthBar")},
            {"curwepIcon", at("CurrentWeaponIcon")},
            {"wepSprites", {nullptr, nullptr, nullptr}},
            {"nextwepIcon", at("SwitchWeaponButton")},
            {"WepSrpites2", {nullptr, nullptr, nullptr}},
            {"AmmoText", at("AmmoText")},
            {"FadeImage", "MissionCanvas/FadeImage"},
            {"SavePopUp", "MissionCanvas/SavePopUp"},
            {"PausePanel", "MissionCanvas/PausePanel"},
            {"Help1", "MissionCanvas/Help1"},
            {"Help2", "MissionCanvas/Help2"},
            {"Help3", "MissionCanvas/Help3"},
            {"Help4", "MissionCanvas/Help4"},
            {"MissionCompleteObj", "MissionCanvas/MissionComplete"},
            {"grenadeCountText", at("GrenadeCount")},
            {"targetText", at("TargetText")},
            {"headShotAnimObj", "MissionCanvas/HeadShotBanner"},
            {"grenedeHelpTextAnim", "MissionCanvas/GrenadeHelpText"},
            {"watchVideoForGrenadePopUp", "MissionCanvas/WatchVideoForGrenade"}};
}

}  // namespace

json Box(const std::string& name, engine::Vector3 position, engine::Vector3 size, engine::Vector3 rotation,
         const std::string& tag) {
    // The extra pair of braces around the collider makes "components" an array of one object. No
    // rigid body is listed, which is what keeps the box fixed in place.
    json box = {{"name", name},
                {"transform", {{"position", Vec(position)}, {"rotation", Vec(rotation)}}},
                {"components", {{{"type", "BoxCollider"}, {"size", Vec(size)}}}}};
    // An untagged box gets no "tag" key at all instead of an empty one.
    if (!tag.empty()) box["tag"] = tag;
    return box;
}

json Floor(float top) {
    // The slab is 1 thick, so its centre lies half a unit under the requested top: top 0 gives
    // −0.5 and top −6 gives −6.5.
    return Box("Floor", {0.0f, top - 0.5f, 0.0f}, {200.0f, 1.0f, 200.0f}, engine::Vector3(0.0f), "Dirt");
}

PlayerRun::PlayerRun(float frameTime) {
    // The harness comes first, because the input table is read through its content below.
    harness_ = std::make_unique<Harness>(
        HarnessOptions{.frameTime = frameTime, .registerTypes = game::RegisterGameTypes});
    input_ = std::make_unique<engine::InputSystem>();
    std::string error;
    const auto table = harness_->content().assets().ReadText("input.json");
    // A missing table ends the condition before it is dereferenced. EXPECT is used because ASSERT
    // returns from the function, which a constructor does not allow.
    EXPECT_TRUE(table && input_->LoadTable(*table, error)) << error;
    // The module is built on the input system by reference, so input_ has to outlive it; the
    // header declares input_ earlier, and members are destroyed in reverse order.
    inputModule_ = std::make_unique<engine::InputModule>(*input_);
    physics_ = std::make_unique<engine::PhysicsModule>();
    animation_ = std::make_unique<engine::AnimationModule>();
    audio_ = std::make_unique<engine::AudioModule>(engine::AudioSettings{.headless = true});
    // The engine gets plain pointers while this object keeps ownership, which is why the
    // destructor has to remove each module itself.
    for (engine::EngineModule* m : std::initializer_list<engine::EngineModule*>{
             inputModule_.get(), physics_.get(), animation_.get(), audio_.get()})
        harness_->engine().AddModule(m);
}

PlayerRun::~PlayerRun() {
    // Done while engine and modules are both alive, so the engine is not left with pointers to
    // freed modules.
    for (engine::EngineModule* m : std::initializer_list<engine::EngineModule*>{
             inputModule_.get(), physics_.get(), animation_.get(), audio_.get()})
        harness_->engine().RemoveModule(m);
    // The harness goes before the modules and the input system. Member order would give the same
    // result, harness_ being declared last; the reset keeps it so if the members are ever
    // rearranged.
    harness_.reset();
}

bool PlayerRun::Load(const PlayerScene& scene) {
    json objects = json::array();
    objects.push_back({{"name", "GameManager"}, {"components", {Manager()}}});
    // PlayedAt() looks this object up by name and searches its children for clips, so the name is
    // part of the fixture's contract.
    objects.push_back(
        {{"name", "ObjectPool"},
         {"components",
          {{{"type", "MirrObjectPool"},
            {"objRegistry", {{{"template", "prefabs/pool/PoolTempAudio.json"}, {"poolSize", 16}}}}}}}});
    objects.push_back({{"prefab", "ui/MissionHUD"}, {"name", "MissionCanvas"}});
    objects.push_back({{"name", "Touchpad"}, {"components", {{{"type", "Touchpad"}}}}});
    json player = {{"prefab", "player/Player"}, {"name", "Player"}};
    if (!scene.overrides.empty()) player["overrides"] = scene.overrides;
    objects.push_back(player);
    // Starts inactive; the manager's Levels list refers to it by this name.
    objects.push_back({{"name", "Level1"}, {"active", false}});
    objects.push_back(
        {{"name", "Start"},
         {"transform", {{"position", Vec(scene.start)}, {"rotation", {0.0f, scene.yaw, 0.0f}}}}});
    for (const json& o : scene.geometry) objects.push_back(o);

    // Stored before the scene loads, so the mission number is already there when the scene's
    // objects start.
    harness_->prefs().SetInt("SelectedLevel", 1);
    if (!harness_->LoadSceneText(json{{"objects", objects}}.dump(), "Theme1")) {
        // Records the loader's message here, since the caller's ASSERT_TRUE sees only false.
        ADD_FAILURE() << harness_->lastError();
        return false;
    }
    return Settle();
}

engine::Joystick& PlayerRun::stick() {
    return *gm().JoyStick;
}

engine::GameObject& PlayerRun::Obj(const std::string& path) {
    engine::GameObject* o = harness_->world().FindByPath(path);
    EXPECT_TRUE(o) << "no object " << path;
    return *o;
}

void PlayerRun::Stick(float x, float y) {
    // The values stay until the next call, so a test lets go of the stick with Stick(0, 0).
    stick().horizontal = x;
    stick().vertical = y;
}

void PlayerRun::Press(const std::string& button) {
    input_->NamedButtonEvent(button, true);
    // A frame must pass between press and release, or no frame would find the button down. The
    // second step lets the release be seen before the caller goes on.
    harness_->Step(1);
    input_->NamedButtonEvent(button, false);
    harness_->Step(1);
}

float PlayerRun::HorizontalSpeed() {
    const engine::Vector3 v = Velocity();
    // Leaves y out, so falling or jumping does not count as walking speed.
    return std::sqrt(v.x * v.x + v.z * v.z);
}

bool PlayerRun::Settle(float seconds) {
    // A few frames first: the ground is only known after the first physics steps.
    harness_->Step(3);
    // Seconds become a frame limit at 60 a second: the default of 2 gives 120.
    const int frames = static_cast<int>(seconds * 60.0f);
    // Contact alone is not enough, as the body may touch the ground while still bouncing or
    // sinking; its vertical speed must also be under 0.05.
    return harness_->StepUntil([this] { return walker().ground.grounded && std::fabs(Velocity().y) < 0.05f; },
                               frames);
}

engine::AssetPath PlayerRun::Clip(const std::string& name, float seconds) {
    const engine::AssetPath path{"audio/test/" + name + ".wav"};
    constexpr int kRate = 48000;
    // Zero samples make silence of the wanted length: 0.5 s at 48000 a second is 24000 of them.
    // Adding the clip under its path means no sound file has to exist.
    engine::AudioClips::Add(
        path, std::make_shared<engine::AudioClip>(
                  name, 1, kRate, std::vector<int16_t>(static_cast<size_t>(seconds * kRate), 0)));
    return path;
}

int PlayerRun::PlayedAt(const engine::AssetPath& clip) {
    int count = 0;
    std::vector<engine::AudioSource*> sources;
    Obj("ObjectPool").GetComponentsInChildren(sources, true);
    // Counts the sources holding the clip, whether or not they are still sounding, so a test can
    // ask after the sound has ended.
    for (const engine::AudioSource* s : sources)
        if (s->clip == clip) ++count;
    return count;
}

int PlayerRun::ErrorCount() const {
    int n = 0;
    for (const auto& line : harness_->log().Lines())
        if (line.level == engine::LogLevel::Error) ++n;
    return n;
}

}  // namespace test

// The energy cell, the arrow to it and the ammunition refill point on the build's prefabs, mission
// HUD and Player: walked into, answered with the HUD's buttons and keys as a player answers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/mission/cell.h"
#include "game/mission/direction_manager.h"
#include "game/mission/panel_stack.h"
#include "game/mission/refill_ammo.h"
#include "game/register_types.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/weapons/weapon_probe.h"

namespace {

using engine::TouchPhase;
using game::Cell;
using game::CellState;
using nlohmann::json;

constexpr float kChargeTime = 3.0f;

// The arrow rig as the mission scene has it: following the player's view, its arrow ahead and below.
json ArrowRig() {
    return {{"name", "Rig"},
            {"components",
             {{{"type", "DirectionManager"},
               {"Player", "Player/CameraRig/MainCamera"},
               {"ArrowObj", "Rig/Arrow"}}}},
            {"children", {{{"name", "Arrow"}, {"transform", {{"position", {0, -0.4, 1.5}}}}}}}};
}

// The cell 5 m ahead of the player's start, charging in kChargeTime seconds.
json CellAhead() {
    return {{"prefab", "missions/EnergyCell"},
            {"name", "Cell"},
            {"transform", {{"position", {0, 0, 5}}}},
            {"overrides", {{"Cell", {{"ChargeTime", kChargeTime}}}}}};
}

class CellRun : public ::testing::Test {
protected:
    void SetUp() override {
        run.h().engine().AddModule(&ui);
        run.inputSystem().SetScreenSize(1280, 720);
    }
    bool Load(json geometry) {
        geometry.push_back(test::Floor());
        return run.Load({.geometry = geometry});
    }
    Cell& cell() { return *Cell::instance; }
    bool Shown(const std::string& path) { return run.Obj(path).activeInHierarchy(); }
    bool Paused() const { return engine::Time::timeScale() == 0.0f; }
    // A key down for one frame and up the next, as the keyboard sends it.
    void Key(const char* key) {
        run.inputSystem().KeyEvent(key, true);
        run.h().Step(1);
        run.inputSystem().KeyEvent(key, false);
        run.h().Step(1);
    }
    // A finger down and up on the centre of the widget at `path`, as on the phone.
    void Tap(const std::string& path) {
        engine::Vector2 c[4];
        ASSERT_TRUE(engine::UI::GetScreenCorners(&run.Obj(path), c)) << path;
        const float x = (c[0].x + c[2].x) * 0.5f / 1280.0f, y = 1.0f - (c[0].y + c[2].y) * 0.5f / 720.0f;
        run.inputSystem().TouchEvent(7, TouchPhase::Began, x, y);
        run.h().Step();
        run.inputSystem().TouchEvent(7, TouchPhase::Ended, x, y);
        run.h().Step();
    }
    // Walks forward on the keyboard until the cell's prompt stops play; false if it never does.
    bool WalkIntoThePrompt() {
        run.inputSystem().KeyEvent("W", true);
        const bool prompted = run.h().StepUntil([&] { return Paused(); }, 300);
        run.inputSystem().KeyEvent("W", false);
        run.h().Step(1);
        return prompted;
    }

    test::PlayerRun run;
    engine::UiModule ui;
};

TEST_F(CellRun, TheZonePausesOnTheActivatorThenEChargesAndTakesTheCellBelowTheKillTarget) {
    ASSERT_TRUE(Load(json::array({CellAhead(), ArrowRig()})));
    EXPECT_FALSE(Shown("MissionCanvas/CellActivator"));
    EXPECT_TRUE(Shown("Rig/Arrow"));
    ASSERT_TRUE(WalkIntoThePrompt()) << "walking into the zone stops play on the prompt";
    EXPECT_TRUE(Shown("MissionCanvas/CellActivator"));
    EXPECT_FALSE(Shown("MissionCanvas/HUD")) << "the HUD steps aside for the prompt";
    EXPECT_TRUE(game::PanelStack::PanelUp()) << "the desktop frees the pointer to click the button";
    run.h().Simulate(2.0f);
    EXPECT_EQ(cell().State, CellState::Static) << "the prompt waits for the player";

    Key("E");
    EXPECT_EQ(cell().State, CellState::Activated);
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Shown("MissionCanvas/CellActivator"));
    EXPECT_TRUE(Shown("MissionCanvas/HUD/ChargingHUD"));
    EXPECT_TRUE(Shown("Cell/ChargingSparks"));
    EXPECT_TRUE(Shown("Cell/CellObj"));
    EXPECT_FALSE(Shown("Rig/Arrow")) << "no arrow while the cell charges";

    run.h().Simulate(1.0f);
    const float left = cell().timeleft;
    EXPECT_NEAR(left, kChargeTime - 1.0f, 0.1f);
    EXPECT_NEAR(
        run.Obj("MissionCanvas/HUD/ChargingHUD/ChargeStatus").GetComponent<engine::Image>()->fillAmount,
        1.0f - left / kChargeTime, 0.02f);

    run.h().StepUntil([&] { return cell().State == CellState::Charged; }, 400);
    ASSERT_EQ(cell().State, CellState::Charged);
    EXPECT_TRUE(run.h().log().Contains("ActivateCell"));
    EXPECT_FALSE(Shown("MissionCanvas/HUD/ChargingHUD"));
    EXPECT_TRUE(Shown("Cell/ReadyGlow"));
    EXPECT_FALSE(Shown("Cell/ChargingSparks"));
    EXPECT_TRUE(Shown("Rig/Arrow")) << "the ready cell calls the player back";
    // Still in the zone: the next physics step offers the collector and pauses again.
    ASSERT_TRUE(run.h().StepUntil([&] { return Paused(); }, 10));
    EXPECT_TRUE(Shown("MissionCanvas/CellCollector"));

    ASSERT_LT(run.gm().Kills(), run.gm().levelTarget);
    Key("E");
    EXPECT_EQ(cell().State, CellState::Collected);
    EXPECT_TRUE(cell().collected);
    EXPECT_TRUE(run.h().log().Contains("CollectCell"));
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(Shown("Cell/CellObj"));
    EXPECT_FALSE(cell().GetComponent<engine::Collider>()->enabled()) << "the zone offers nothing more";
    EXPECT_TRUE(Shown("MissionCanvas/MissionComplete")) << "collecting wins at once, whatever the kills";
    EXPECT_FALSE(Shown("Rig/Arrow"));
    run.h().Simulate(2.1f);
    EXPECT_TRUE(run.h().log().Contains("Scene \"LevelComplete\" loaded"));
}

TEST_F(CellRun, ThePauseStopsTheChargeAndTheTouchButtonsWorkAsTheKeys) {
    ASSERT_TRUE(Load(json::array({CellAhead()})));
    ASSERT_TRUE(WalkIntoThePrompt());
    Tap("MissionCanvas/CellActivator");
    ASSERT_EQ(cell().State, CellState::Activated) << "a finger on the activator starts the charge";
    run.h().Simulate(0.5f);

    // The pause (P, as the pause button) holds the charge where it is for as long as it lasts.
    Key("P");
    ASSERT_TRUE(Paused());
    const float left = cell().timeleft;
    run.h().Simulate(5.0f);
    EXPECT_EQ(cell().timeleft, left);
    EXPECT_EQ(cell().State, CellState::Activated);
    Key("P");
    run.h().Simulate(0.5f);
    EXPECT_NEAR(cell().timeleft, left - 0.5f, 0.05f);

    run.h().StepUntil([&] { return Paused(); }, 400);
    ASSERT_EQ(cell().State, CellState::Charged);
    Tap("MissionCanvas/CellCollector");
    EXPECT_EQ(cell().State, CellState::Collected);
    EXPECT_TRUE(Shown("MissionCanvas/MissionComplete"));
}

TEST_F(CellRun, TheArrowPointsLevelAtTheCellHoweverThePlayerLooks) {
    // The cell off to the right and the view turned away and down: the arrow still points across the
    // ground to the cell.
    json site = CellAhead();
    site["transform"]["position"] = {12, 0, 9};
    ASSERT_TRUE(Load(json::array({site, ArrowRig()})));
    for (int i = 0; i < 10; ++i) {
        run.inputSystem().MouseMotionEvent({700, 300}, {-40, 15});
        run.h().Step(1);
    }
    run.h().Step(2);
    ASSERT_LT(run.camera().forward().y, -0.1f) << "the view looks down";
    const engine::Transform* arrow = run.Obj("Rig/Arrow").transform();
    const engine::Vector3 toCell = cell().transform()->position() - arrow->position();
    const engine::Vector3 level = engine::Math::Normalized(engine::Vector3(toCell.x, 0.0f, toCell.z));
    EXPECT_NEAR(arrow->forward().y, 0.0f, 1e-4f);
    EXPECT_GT(glm::dot(arrow->forward(), level), 0.9999f);
}

TEST(CellContent, BrokenCellsAndRefillPointsAreRefusedByTheirField) {
    struct Case {
        const char* prefab;
        json overrides;
        const char* says;
    };
    const Case cases[] = {
        {"missions/EnergyCell", {{"Cell", {{"ChargeTime", 0}}}}, "\"ChargeTime\" must be more than 0"},
        {"missions/EnergyCell", {{"Cell", {{"CellObj", nullptr}}}}, "\"CellObj\" is not set"},
        {"missions/RefillPoint", {{"AmmoLocker/GazeFocus", {{"range", 0}}}}, "\"range\" must be more than 0"},
        {"missions/RefillPoint",
         {{"AmmoLocker/GazeFocus", {{"focusMask", {"Player"}}}}},
         "\"focusMask\" names no layer"},
        {"missions/RefillPoint",
         {{"AmmoLocker/GazeFocus", {{"whileFocused", {{{"target", "Zone"}, {"method", "Focus"}}}}}}},
         "Focus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        test::Harness h({.registerTypes = game::RegisterGameTypes});
        const json scene = {{"objects", {{{"prefab", c.prefab}, {"overrides", c.overrides}}}}};
        EXPECT_FALSE(h.LoadSceneText(scene.dump()));
        EXPECT_NE(h.lastError().find(c.says), std::string::npos) << h.lastError();
    }
}

TEST_F(CellRun, WithoutACellTheArrowNeverShows) {
    ASSERT_TRUE(Load(json::array({ArrowRig()})));
    run.h().Step(2);
    EXPECT_FALSE(Shown("Rig/Arrow"));
    game::DirectionManager::instance->ShowArrow(true);
    EXPECT_FALSE(Shown("Rig/Arrow"));
}

// ---------------------------------------------------------------------------------------------
// The refill point: the build's prefab 3 m ahead, its locker at eye height where the crosshair
// rests, so standing in its zone facing the locker is focusing it.

constexpr engine::Vector3 kInZone{0.0f, 1.0f, 1.5f};
constexpr engine::Vector3 kOutside{0.0f, 1.0f, -6.0f};

struct RefillStep {
    enum Kind { Enter, Leave } kind;
    float seconds;  // spent where the step leaves the player, facing the locker
};

struct RefillCase {
    const char* name;
    std::vector<RefillStep> steps;
    int startAmmoOverMost;  // the weapon in hand's reserve, less (negative) or more than its most
    bool refilled;          // "Refill" was logged once
    float fill;             // the ring's progress at the end
    bool ringShown;
};

json RefillAhead() {
    return {{"prefab", "missions/RefillPoint"}, {"name", "Refill"}, {"transform", {{"position", {0, 0, 3}}}}};
}

class RefillRun : public CellRun {
protected:
    void Go(engine::Vector3 where, float seconds) {
        run.walker().transform()->SetPosition(where);
        run.h().Simulate(seconds);
    }
    game::RefillAmmo& point() { return *run.Obj("Refill/Zone").GetComponent<game::RefillAmmo>(); }
};

TEST_F(RefillRun, FocusFillsTheRingOnceAndLeavingEmptiesIt) {
    using K = RefillStep::Kind;
    const RefillCase cases[] = {
        {"a full ring tops the weapons up", {{K::Enter, 3.5f}}, -40, true, 1.0f, false},
        {"leaving before the ring is full starts it again from nothing",
         {{K::Enter, 2.0f}, {K::Leave, 0.5f}, {K::Enter, 2.0f}},
         -40,
         false,
         0.6f,
         true},
        {"a used point never works again",
         {{K::Enter, 3.5f}, {K::Leave, 0.5f}, {K::Enter, 4.0f}},
         -40,
         true,
         0.0f,
         false},
        {"a weapon over its most keeps what it carries", {{K::Enter, 3.5f}}, 25, true, 1.0f, false},
        {"standing outside focuses nothing", {{K::Leave, 4.0f}}, -40, false, 0.0f, false},
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(json::array({RefillAhead()})));
        run.h().log().Clear();
        game::WeaponBehavior& weapon = *run.weapon();
        const int start = game::WeaponProbe::magazine(weapon).maxAmmo + c.startAmmoOverMost;
        game::WeaponProbe::magazine(weapon).ammo = start;
        for (const RefillStep& step : c.steps) Go(step.kind == K::Enter ? kInZone : kOutside, step.seconds);
        EXPECT_EQ(run.h().log().Count("Refill"), c.refilled ? 1 : 0);
        EXPECT_EQ(game::WeaponProbe::magazine(weapon).ammo,
                  c.refilled ? std::max(start, game::WeaponProbe::magazine(weapon).maxAmmo) : start);
        EXPECT_NEAR(point().FillStatus, c.fill, 0.05f);
        EXPECT_EQ(Shown("MissionCanvas/HUD/RefillCircle"), c.ringShown);
        if (c.ringShown) {
            EXPECT_NEAR(run.Obj("MissionCanvas/HUD/RefillCircle").GetComponent<engine::Image>()->fillAmount,
                        c.fill, 0.05f);
        }
    }
}

}  // namespace
